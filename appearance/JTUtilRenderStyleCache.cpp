#include "appearance/JTUtilRenderStyleCache.h"

#include "appearance/JTUtilUtility.h"
#include "platform/host/AssertOption.h"
#include "platform/host/IRenderStyle.h"
#include "platform/jtk/JtkEntityFactory.h"

namespace ZYL
{

namespace
{

// Diffuse colours (RGBA) of the work-feature default materials.
constexpr float kWorkAxisDiffuse[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kWorkPlaneDiffuse[4] = {0.0f, 1.0f, 1.0f, 1.0f};
constexpr float kWorkPointDiffuse[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The field-inheritance type every material is made with.
constexpr JtkAttrib::JtkFieldInheritanceType kMaterialInheritance = 1;

} // namespace

JTUtilRenderStyleCache::JTUtilRenderStyleCache()
    : styles(std::make_unique<StyleMap>()), materials(std::make_unique<MaterialMap>()),
      pmiStyles(std::make_unique<PMIStyleMap>())
{
}

JTUtilRenderStyleCache::~JTUtilRenderStyleCache()
{
    styles->clear();
    materials->clear();
    pmiStyles->clear();
}

void JTUtilRenderStyleCache::AddRenderStyle(IRenderStyle* style)
{
    if (style == nullptr)
        return;
    styles->emplace(style->Id(), style);
}

const IRenderStyle* JTUtilRenderStyleCache::GetStyle(const UTF8String& id) const
{
    auto it = styles->find(id);
    return it == styles->end() ? nullptr : it->second;
}

JtkMaterial* JTUtilRenderStyleCache::GetMaterial(const UTF8String& id)
{
    auto made = materials->find(id);
    if (made != materials->end())
        return made->second.get();
    const IRenderStyle* style = GetStyle(id);
    if (style == nullptr)
    {
        AssertOption::IsAssertEnabled();
        return nullptr;
    }
    // Stored even when null: a style the toolkit could not convert is not tried again.
    JtkMaterial* material = JTUtilUtility::RenderStyleToJtk(style);
    materials->emplace(id, JtkEntityPtr<JtkMaterial>(material));
    return material;
}

JtkMaterial* JTUtilRenderStyleCache::GetMaterial(const IdSet& ids)
{
    for (size_t i = 0; i < ids.Size(); ++i)
    {
        if (JtkMaterial* material = GetMaterial(ids[i]))
            return material;
    }
    return nullptr;
}

bool JTUtilRenderStyleCache::GetPMIStyle(const UTF8String& id, JTUtilPMIStyle& out)
{
    auto made = pmiStyles->find(id);
    if (made != pmiStyles->end())
    {
        out = made->second;
        return true;
    }
    const IRenderStyle* style = GetStyle(id);
    if (style == nullptr)
    {
        AssertOption::IsAssertEnabled();
        return false;
    }
    out.SetFrom(style);
    pmiStyles->emplace(id, out);
    return true;
}

bool JTUtilRenderStyleCache::GetPMIStyle(const IdSet& ids, JTUtilPMIStyle& out)
{
    out.Clear();
    bool found = false;
    JTUtilPMIStyle one;
    for (size_t i = 0; i < ids.Size(); ++i)
    {
        one.Clear();
        if (!GetPMIStyle(ids[i], one))
            continue;
        found = true;
        out.Merge(one);
    }
    return found;
}

JtkMaterial* JTUtilRenderStyleCache::GetDefaultWorkAxisMaterial()
{
    return MakeDefaultMaterial(defaultWorkAxisMaterial, kWorkAxisDiffuse);
}

JtkMaterial* JTUtilRenderStyleCache::GetDefaultWorkPlaneMaterial()
{
    return MakeDefaultMaterial(defaultWorkPlaneMaterial, kWorkPlaneDiffuse);
}

JtkMaterial* JTUtilRenderStyleCache::GetDefaultWorkPointMaterial()
{
    return MakeDefaultMaterial(defaultWorkPointMaterial, kWorkPointDiffuse);
}

JtkMaterial* JTUtilRenderStyleCache::MakeDefaultMaterial(JtkEntityPtr<JtkMaterial>& slot,
                                                         const float rgba[4])
{
    if (slot)
        return slot.get();
    JtkMaterial* material = JtkEntityFactory::createMaterial(kMaterialInheritance);
    if (material == nullptr)
        return nullptr;
    slot = material;
    material->setDiffuseColor(rgba, 0, 0);
    return material;
}

} // namespace ZYL
