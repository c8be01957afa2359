// JTUtilRenderStyleCache: the run's render styles by id, and what is made from them once each.
//
// The host side registers every render style before the export (AddRenderStyle; the first
// style registered under an id wins). During the export, exporters ask by style id for the JT
// material (made on first request and the same material for every later request, so every JT
// node of one host style shares one material), for the host style itself, or for the reduced
// style that PMI graphics need. An id that was never registered calls the host assertion hook
// and answers null or false; the caller goes on without. A material the toolkit fails to make
// is remembered as null, with no second attempt. One default material each is made on request
// for work axes (green), work planes (cyan) and work points (blue).
//
// Ownership: the host styles are not owned and must outlive the run. The materials are toolkit
// entities handed to JT nodes, which keep them by reference counting; the cache holds one
// reference on each material it made as well, so that a material stays valid for later
// requesters even when the first node using it is dropped. Nothing is removed before the cache
// is destroyed, with the registry, at the end of the run.
#pragma once

#include "appearance/JTUtilPMIStyle.h"
#include "platform/host/IdSet.h"
#include "platform/host/UTF8String.h"
#include "platform/jtk/JtkMaterial.h"

#include <map>
#include <memory>

namespace ZYL
{

class IRenderStyle;

class JTUtilRenderStyleCache
{
public:
    JTUtilRenderStyleCache();
    ~JTUtilRenderStyleCache();
    JTUtilRenderStyleCache(const JTUtilRenderStyleCache&) = delete;
    JTUtilRenderStyleCache& operator=(const JTUtilRenderStyleCache&) = delete;

    // Registers style under its id; an id already registered keeps its first style.
    void AddRenderStyle(IRenderStyle* style);
    // The style registered under id, or null.
    const IRenderStyle* GetStyle(const UTF8String& id) const;

    // The material of style id, made on first request; null for an unregistered id (after the
    // assertion hook) or when the toolkit made none.
    JtkMaterial* GetMaterial(const UTF8String& id);
    // The material of the first id, in order, that yields one; the ids after it are not looked
    // at. Null for an empty set or when no id yields a material. Styles are never blended.
    JtkMaterial* GetMaterial(const IdSet& ids);

    // The PMI style of style id, made on first request; false (out untouched) for an
    // unregistered id, after the assertion hook.
    bool GetPMIStyle(const UTF8String& id, JTUtilPMIStyle& out);
    // Clears out, then merges the PMI styles of every id in order: each value comes from the
    // first id that supplies it. True when any id was found.
    bool GetPMIStyle(const IdSet& ids, JTUtilPMIStyle& out);

    // Default materials of the work features, made once each; null when the toolkit makes none.
    JtkMaterial* GetDefaultWorkAxisMaterial();
    JtkMaterial* GetDefaultWorkPlaneMaterial();
    JtkMaterial* GetDefaultWorkPointMaterial();

private:
    using StyleMap = std::map<UTF8String, const IRenderStyle*>;
    using MaterialMap = std::map<UTF8String, JtkEntityPtr<JtkMaterial>>;
    using PMIStyleMap = std::map<UTF8String, JTUtilPMIStyle>;

    static JtkMaterial* MakeDefaultMaterial(JtkEntityPtr<JtkMaterial>& slot, const float rgba[4]);

    std::unique_ptr<StyleMap> styles;
    std::unique_ptr<MaterialMap> materials;
    std::unique_ptr<PMIStyleMap> pmiStyles;
    JtkEntityPtr<JtkMaterial> defaultWorkPointMaterial;
    JtkEntityPtr<JtkMaterial> defaultWorkAxisMaterial;
    JtkEntityPtr<JtkMaterial> defaultWorkPlaneMaterial;
};

} // namespace ZYL
