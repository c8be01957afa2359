// JTUtilUtility, import side: style ids of materials and colour texts, the creation of styles
// and textures once per id, and texture ids.
#include "appearance/JTUtilUtility.h"

#include "import/JTCacheHelper.h"
#include "import/JTStyle.h"
#include "import/JTTexture.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ObjectCollector.h"
#include "platform/host/StringUtil.h"
#include "platform/jtk/JtkEntityFactory.h"

#include <memory>

namespace ZYL
{
namespace
{

// Consumes rgb: the array is freed here once the id exists, so callers must not read or free it
// afterwards. Only the first three entries go into the id, so colours that differ only in a fourth
// entry share one. A null array gives an empty id.
UTF8String StyleIdOfColour(float* rgb, const UTF8String& textureId)
{
    if (rgb == nullptr)
        return UTF8String();
    const UTF8String id = JTUtilUtility::udoubles2str(rgb[0], rgb[1], rgb[2], textureId);
    JtkEntityFactory::deleteMemory(rgb);
    return id;
}

// Hands a new style to the collector and records its id in the cache.
void Keep(std::unique_ptr<JTStyle> style, JTCacheHelper* cache, ObjectCollector* collector)
{
    // Taken before release(), which leaves style null; the cache entry below still needs the id.
    const UTF8String id = style->Id();
    collector->AddObject(style.release());
    if (cache != nullptr)
        cache->StyleCollector()->Add(id);
}

} // namespace

UTF8String JTUtilUtility::GetStyleIdFromMaterial(JtkMaterial* material, const UTF8String& textureId)
{
    if (material == nullptr)
        return UTF8String();
    // Starts as null so that a getter that sets nothing leads to an empty id instead of a read
    // through an indeterminate pointer.
    float* rgba = nullptr;
    material->getDiffuseColor(rgba);
    return StyleIdOfColour(rgba, textureId);
}

UTF8String JTUtilUtility::GetStyleIdFromXTMaterial(JtkXTMaterial* material,
                                                   const UTF8String& textureId)
{
    if (material == nullptr)
        return UTF8String();
    float* rgba = nullptr;
    material->getColor(rgba);
    return StyleIdOfColour(rgba, textureId);
}

bool JTUtilUtility::AddStyle(const UTF8String& styleId, JtkMaterial* material, JTCacheHelper* cache,
                             ObjectCollector* collector, const UTF8String& textureId)
{
    return AddStyle2(styleId, material, cache, collector, textureId, false);
}

bool JTUtilUtility::AddStyle2(const UTF8String& styleId, JtkMaterial* material,
                              JTCacheHelper* cache, ObjectCollector* collector,
                              const UTF8String& textureId, bool useMaterialNames)
{
    // The first style under an id wins: a later call with the same id changes nothing, even if its
    // material or texture differs. False therefore means either a missing collector or an id
    // already present.
    if (collector == nullptr || collector->HasObject(styleId))
        return false;
    auto style = std::make_unique<JTStyle>(styleId, material);
    if (!textureId.IsEmpty())
        style->SetDiffuseTexture(textureId);
    if (useMaterialNames && material != nullptr)
    {
        const UTF8String name = JtkToAString(material->getName());
        if (!name.IsEmpty())
            style->SetLabelForXTBrep(name.ToUTF16());
    }
    // Texture and label have to be set before this call, because it gives the style away and
    // leaves the local pointer empty.
    Keep(std::move(style), cache, collector);
    return true;
}

UTF8String JTUtilUtility::JTKTextColorToStyle(const JtkString& colourText,
                                              ObjectCollector* collector, JTCacheHelper* cache)
{
    if (collector == nullptr || cache == nullptr)
        return UTF8String();
    unsigned long value = 0;
    // The text is read as hexadecimal. For example, FF8000 gives red 0x00 = 0, green 0x80 = 128
    // and blue 0xFF = 255, the reverse of the usual RRGGBB reading.
    StringUtil::ToUnsignedlong(JtkToAString(colourText).c_str(), value, 16);
    // Only the low 24 bits carry the colour: red first, blue last.
    const Color colour(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                       static_cast<int>((value >> 16) & 0xFFu));
    // Uses the same id builder as the material styles, with no texture, so a text colour whose id
    // matches an existing style reuses that style.
    const UTF8String id = udoubles2str(colour.FractionRed(), colour.FractionGreen(),
                                       colour.FractionBlue(), UTF8String());
    if (!collector->HasObject(id))
        Keep(std::make_unique<JTStyle>(id, colour), cache, collector);
    return id;
}

// The id rests on the image's allocation index, not on its pixels: index 7 gives "texture:7", and
// two images with equal content but different indices get different ids.
UTF8String JTUtilUtility::TextureId(JtkTexImage* image)
{
    if (image == nullptr)
        return UTF8String();
    return UTF8String("texture:") +
           StringUtil::FromUnsignedlong(NumericConverter::LongToULong(image->allocIndex()), "%lu");
}

UTF8String JTUtilUtility::CreateTexture(JtkTexImage* image, JTCacheHelper* cache,
                                        ObjectCollector* collector)
{
    const UTF8String id = TextureId(image);
    // The id is returned even when nothing is created, so the result does not tell whether a
    // texture was added.
    if (collector == nullptr || collector->HasObject(id))
        return id;
    collector->AddObject(new JTTexture(id, image));
    if (cache != nullptr)
        cache->TextureCollector()->Add(id);
    return id;
}

} // namespace ZYL
