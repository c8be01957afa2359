// The registry's side of PMI collection: one pending PMI exporter, made by the first participant
// after the last export and deleted by the next export.
//
// The PMI exporter lives in its own folder and is built after the registry. Until its header is
// part of the build, participants cannot be collected: AddPMIParticipant calls the assertion
// hook and drops the object, and ExportPMI makes no PMI entity.
#include "export/JTUtilHelper.h"

#include "export/JTUtilHelperImpl.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IObject.h"

#if __has_include("pmi/JTUtilPMIExporter.h")
#include "pmi/JTUtilPMIExporter.h"
#define ZYL_HAVE_PMI_EXPORTER 1
#else
#define ZYL_HAVE_PMI_EXPORTER 0
#endif

namespace ZYL
{

#if ZYL_HAVE_PMI_EXPORTER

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

#else

void JTUtilHelper::Impl::PMIExporterDeleter::operator()(JTUtilPMIExporter*) const {}

void JTUtilHelper::AddPMIParticipant(IObject* object)
{
    if (object != nullptr)
        AssertOption::IsAssertEnabled();
}

void JTUtilHelper::ExportPMI(JtkUnitHierarchy*, JTUtilComponentChildrenMap&) {}

#endif

void JTUtilHelper::DeletePMIExporter()
{
    impl_->pmiExporter.reset();
}

} // namespace ZYL
