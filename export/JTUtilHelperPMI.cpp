// The registry's side of PMI collection: one pending PMI exporter, made by the first participant
// after the last export and deleted by the next export.
#include "export/JTUtilHelper.h"

#include "export/JTUtilHelperImpl.h"
#include "platform/host/IObject.h"
#include "pmi/JTUtilPMIExporter.h"

namespace ZYL
{

void JTUtilHelper::Impl::PMIExporterDeleter::operator()(JTUtilPMIExporter* exporter) const
{
    delete exporter;
}

void JTUtilHelper::AddPMIParticipant(IObject* object)
{
    if (object == nullptr)
        return;
    if (!impl_->pmiExporter)
        impl_->pmiExporter.reset(new JTUtilPMIExporter(this));
    object->AcceptVisitor(impl_->pmiExporter.get());
}

void JTUtilHelper::ExportPMI(JtkUnitHierarchy* node, JTUtilComponentChildrenMap& children)
{
    if (!impl_->pmiExporter)
        return;
    impl_->pmiExporter->Export(node, children);
    impl_->pmiExporter.reset();
}

void JTUtilHelper::DeletePMIExporter()
{
    impl_->pmiExporter.reset();
}

} // namespace ZYL
