#include "geometry/JTUtilPointSetExporter.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilHelper.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IPoint.h"
#include "platform/host/NumericConverter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPointSet.h"

namespace ZYL
{
namespace
{

// The toolkit's answer for a set it took.
constexpr int kAdded = 1;

} // namespace

JTUtilPointSetExporter::JTUtilPointSetExporter(JTUtilHelper& registry_, const IPoint* point_)
    : point(point_), registry(&registry_)
{
}

bool JTUtilPointSetExporter::Export()
{
    if (point == nullptr)
        return true;
    // Held until the registry has taken its own reference, so that a set that is not
    // registered goes away again.
    const JtkEntityPtr<JtkPointSet> pointSet(JtkEntityFactory::createPointSet());
    if (pointSet.get() == nullptr)
        return true;

    const float vertex[3] = {NumericConverter::DoubleToFloat(point->X()),
                             NumericConverter::DoubleToFloat(point->Y()),
                             NumericConverter::DoubleToFloat(point->Z())};
    if (pointSet->addPoints(vertex, 1, nullptr, 0, nullptr, 0, nullptr, 0, 0) != kAdded)
    {
        AssertOption::IsAssertEnabled();
        return true;
    }

    if (JtkMaterial* material = registry->RenderStyleCache().GetMaterial(point->Styles()))
        pointSet->setMaterial(material);

    registry->AddJTEntity(point->Id(), pointSet.get(), false);
    return true;
}

} // namespace ZYL
