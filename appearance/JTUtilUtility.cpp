#include "appearance/JTUtilUtility.h"

#include "platform/host/Color.h"
#include "platform/host/EditableModelingServiceSettings.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/IdSet.h"
#include "platform/host/LocaleHelper.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ObjectIdUtil.h"
#include "platform/host/StringUtil.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

namespace
{

// Materials inherit their fields the way the toolkit's default does.
constexpr JtkAttrib::JtkFieldInheritanceType kMaterialInheritance = 1;
// Host shininess runs 0-1, the toolkit's 0-128.
constexpr double kShininessScale = 128.0;

struct Rgba
{
    float values[4];
};

Rgba ToRgba(const Color& color)
{
    return {{NumericConverter::DoubleToFloat(color.FractionRed()),
             NumericConverter::DoubleToFloat(color.FractionGreen()),
             NumericConverter::DoubleToFloat(color.FractionBlue()),
             NumericConverter::DoubleToFloat(color.FractionAlpha())}};
}

} // namespace

JtkMaterial* JTUtilUtility::RenderStyleToJtk(const IRenderStyle* style)
{
    JtkMaterial* material = JtkEntityFactory::createMaterial(kMaterialInheritance);
    if (material == nullptr || style == nullptr)
        return material;

    Color color;
    if (style->DiffuseColor(color) == eValueSpecified)
        material->setDiffuseColor(ToRgba(color).values, 0, 0);
    if (style->AmbientColor(color) == eValueSpecified)
        material->setAmbientColor(ToRgba(color).values, 0);
    if (style->EmissionColor(color) == eValueSpecified)
        material->setEmissionColor(ToRgba(color).values, 0);
    if (style->SpecularColor(color) == eValueSpecified)
        material->setSpecularColor(ToRgba(color).values, 0);

    double shininess = 0.0;
    if (style->Shininess(shininess) == eValueSpecified)
        material->setShininess(NumericConverter::DoubleToFloat(shininess * kShininessScale));

    const UTF16String label = style->Label();
    if (!label.IsEmpty())
        material->setName(JtkString(label.ToUTF8String().c_str()));
    return material;
}

JtkTransform* JTUtilUtility::TransformToJtk(const Matrix3d* matrix)
{
    double elements[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (matrix != nullptr)
    {
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
                elements[4 * c + r] = matrix->Element(r, c);
        }
    }
    return JtkEntityFactory::createTransform(elements);
}

UTF8String JTUtilUtility::udoubles2str(double a, double b, double c, const UTF8String& suffix)
{
    // Ids must not depend on the process locale: the empty name selects the host's fixed
    // numeric conventions for the length of the call.
    LocaleHelper locale{UTF8String()};
    IdSet parts;
    parts.AddWithoutUniquenessCheck(StringUtil::FromDouble(a, "%.3f"));
    parts.AddWithoutUniquenessCheck(StringUtil::FromDouble(b, "%.3f"));
    parts.AddWithoutUniquenessCheck(StringUtil::FromDouble(c, "%.3f"));
    if (!suffix.IsEmpty())
        parts.AddWithoutUniquenessCheck(suffix);
    return ObjectIdUtil::ComposeSingleSegmentId(parts);
}

UTF8String JTUtilUtility::JtkToAString(const JtkString& text)
{
    if (text.isEmpty())
        return UTF8String();
    char* buffer = nullptr;
    int length = 0;
    text.getString(buffer, length);
    if (buffer == nullptr)
        return UTF8String();
    UTF8String result(buffer);
    JtDelete(buffer);
    return result;
}

void JTUtilUtility::JtDelete(void* memory)
{
    if (memory == nullptr)
        return;
    JtkEntityFactory::deleteMemory(memory);
}

bool JTUtilUtility::FindProperty(const PropertyMap& properties, const UTF8String& key,
                                 JtkProperty* candidate)
{
    if (candidate == nullptr)
        return false;
    const auto range = properties.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second != nullptr && *candidate == *it->second)
            return true;
    }
    return false;
}

void JTUtilUtility::SetSettingsForBodyExports(EditableModelingServiceSettings* settings,
                                              bool approximateToSourceTolerance)
{
    if (settings == nullptr)
        return;
    settings->SetWantQVKApproximation(true);
    settings->ApproximationSettings().SetApproximateQVKBodyToSourceTolerance(
        approximateToSourceTolerance);
    settings->ApproximationSettings().SetSplitAllPeriodicSurfaces(true, false);
    settings->ApproximationSettings().SetSplitAllPeriodicCurves(true);
    settings->ApproximationSettings().SetUnzipNonmanifold(true);
    settings->ApproximationSettings().SetMakeTolerance(false);
    settings->ApproximationSettings().SetConvertAnalyticsToNurbs(true, true, true);
    settings->ApproximationSettings().SetConvertAnalyticICurveToNurbs(true);
    settings->ApproximationSettings().SetConvertStraightsToNurbs(true);
    settings->ApproximationSettings().SetConvertEllipsesToNurbs(true, false);

    EditableFlattenSettings* flatten = settings->GetEditableFlattenSettings();
    if (flatten == nullptr)
    {
        settings->SetFlattenSettings(EditableFlattenSettings());
        flatten = settings->GetEditableFlattenSettings();
    }
    if (flatten != nullptr)
        flatten->SetFlattenGeometryContainer(true);
}

} // namespace ZYL
