/*
 * Gives a new reference geometry entity the look, name and visibility of its host feature and
 * records it in the component's children map. SetProperties resolves the feature's style ids
 * through the registry's render style cache and copies the values that the first style found
 * specifies. A derived exporter calls it with the entity it has created, because the map key is
 * built from that entity's CAD type and id.
 */
#include "pmi/JTUtilWorkFeatureExporter.h"

#include "appearance/JTUtilRenderStyleCache.h"
#include "export/JTUtilComponentChildrenMap.h"
#include "export/JTUtilHelper.h"
#include "platform/host/IRenderStyle.h"
#include "platform/host/IWorkFeature.h"
#include "platform/host/StringUtil.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"

namespace ZYL
{
namespace
{

struct FontDrawType
{
    int font;
    int drawType;
};

// Host curve fonts that have a draw type of their own.
constexpr FontDrawType kDrawTypes[] = {
    {1, 1}, {2, 1}, {3, 6}, {6, 2}, {9, 3}, {11, 4},
};
constexpr int kSolidDrawType = 0;

// The colour setters of reference geometry, fed with the colour's fractions.
using ColourSetter = int (JtkPMIReferenceGeometry::*)(double, double, double, double);
using ColourGetter = IsValueSpecifiedEnum (IRenderStyle::*)(Color&) const;

// The getter and setter are member pointers, so the four material colours share this one test; a
// colour the style does not specify leaves the entity's own value alone.
void SetColourIfSpecified(JtkPMIReferenceGeometry* entity, const IRenderStyle* style,
                          ColourGetter get, ColourSetter set)
{
    Color colour;
    if ((style->*get)(colour) != eValueSpecified)
        return;
    (entity->*set)(colour.FractionRed(), colour.FractionGreen(), colour.FractionBlue(),
                   colour.FractionAlpha());
}

} // namespace

JTUtilWorkFeatureExporter::JTUtilWorkFeatureExporter(JtkUnitHierarchy* node_,
                                                     JTUtilHelper& registry_,
                                                     JTUtilComponentChildrenMap& childrenMap_)
    : registry(&registry_), node(node_), childrenMap(&childrenMap_)
{
}

// These numbers are not the line styles of JTUtilPMIPolylineData: font 3 gives 6 here and 3 there,
// and font 4, with no row here, comes out solid.
int JTUtilWorkFeatureExporter::DrawTypeOfFont(int hostFont)
{
    for (const FontDrawType& entry : kDrawTypes)
    {
        if (entry.font == hostFont)
            return entry.drawType;
    }
    return kSolidDrawType;
}

void JTUtilWorkFeatureExporter::SetProperties(JtkPMIReferenceGeometry* entity,
                                              const IWorkFeature* feature)
{
    if (entity == nullptr || feature == nullptr)
        return;
    const IdSet styleIds = feature->Styles();
    const IRenderStyle* style = nullptr;
    // Styles are not merged: the first id the cache knows supplies everything, even where a later
    // one specifies more.
    for (const UTF8String& id : styleIds)
    {
        style = registry->RenderStyleCache().GetStyle(id);
        if (style != nullptr)
            break;
    }
    if (style != nullptr)
    {
        SetColourIfSpecified(entity, style, &IRenderStyle::DiffuseColor,
                             &JtkPMIReferenceGeometry::setMaterialDiffuseColour);
        SetColourIfSpecified(entity, style, &IRenderStyle::AmbientColor,
                             &JtkPMIReferenceGeometry::setMaterialAmbientColour);
        SetColourIfSpecified(entity, style, &IRenderStyle::EmissionColor,
                             &JtkPMIReferenceGeometry::setMaterialEmissionColour);
        SetColourIfSpecified(entity, style, &IRenderStyle::SpecularColor,
                             &JtkPMIReferenceGeometry::setMaterialSpecularColour);
        double shininess = 0.0;
        if (style->Shininess(shininess) == eValueSpecified)
            entity->setMaterialShininess(shininess);
        IRenderStyle::CurveStyleFontTypeEnum font = IRenderStyle::eCurveFontSolid;
        // Unlike the colours, the draw type is written even when the style gives no font, and is
        // then solid.
        const int drawType =
            style->CurveStyleFont(font) == eValueSpecified ? DrawTypeOfFont(font) : kSolidDrawType;
        entity->setDrawStyleType(drawType);
    }

    const UTF16String name = StringUtil::ExtractFileNameNoExtension(feature->Label());
    if (!name.IsEmpty())
        entity->setName(JtkString(name.c_str()));

    const bool visible = feature->IsVisible();
    entity->setVisibility(visible ? 1 : 0);
    entity->setDrawStyleWidth(0);

    // Carries the full set of style ids, not just the one used above, and the same visibility as
    // the entity.
    JTUtilComponentChildrenMap::Entry child;
    child.styleIds = styleIds;
    child.visible = visible;
    // The path is the feature's own id alone. The set is still empty here, so skipping the check
    // cannot let in a duplicate.
    child.occurrencePath.AddWithoutUniquenessCheck(feature->Id());
    childrenMap->Add(JTUtilComponentChildrenMap::Key(entity->getCadType(), entity->getId(),
                                                     JTUtilComponentChildrenMap::kSpare),
                     child);
}

} // namespace ZYL
