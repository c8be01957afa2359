/*
 * Keeps a texture's properties and answers queries about them, each property independent of the
 * others. A setter fills one optional field and returns the texture for chaining, in whatever
 * order the caller likes; the matching getter later reads that field. Before a getter looks at its
 * field, the switchboard may force an answer, keyed by the query string and the object's id.
 * Single values pass through AnswerIfSet and pairs of doubles through Give, while the image bytes
 * and the image dimensions have bodies of their own.
 */
#include "platform/host/memory/MemoryMaterialTexture.h"

#include <cstring>

namespace ZYL
{

// Shared body of the getters that return two doubles. The caller passes its full query string
// because that string is the switchboard key; the field decides the rest. On eValueNotSpecified a
// and b keep what the caller had in them.
IsValueSpecifiedEnum MemoryMaterialTexture::Give(const char* query,
                                                 const std::optional<Pair>& value, double& a,
                                                 double& b) const
{
    // A forced answer returns before a and b are written, so even a forced eValueSpecified leaves
    // them as the caller passed them.
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>(query, id()))
        return *forced;
    if (!value)
        return eValueNotSpecified;
    a = value->first;
    b = value->second;
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureType(MaterialTextureTypeEnum& type) const
{
    return AnswerIfSet("IMaterialTexture::TextureType", id(), type_, type);
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureFileReference(UTF16String& path) const
{
    return AnswerIfSet("IMaterialTexture::TextureFileReference", id(), file_, path);
}

IsValueSpecifiedEnum MemoryMaterialTexture::EmbeddedTextureImageSize(int& size) const
{
    // The size is not stored but taken from the bytes, so it can't drift from the image. It is
    // wrapped in an optional because AnswerIfSet tells set from unset that way: an image set with
    // no bytes gives size 0, no image gives an empty optional.
    std::optional<int> value;
    if (embedded_)
        value = static_cast<int>(embedded_->size());
    return AnswerIfSet("IMaterialTexture::EmbeddedTextureImageSize", id(), value, size);
}

// Meant to follow EmbeddedTextureImageSize, which tells the caller how large a buffer to pass. A
// 12-byte image with size 10 copies nothing and answers not specified; with size 20 it copies 12
// bytes and leaves the last 8 alone.
IsValueSpecifiedEnum MemoryMaterialTexture::EmbeddedTextureImage(int size, char* buffer) const
{
    if (auto forced =
            ForcedAnswer<IsValueSpecifiedEnum>("IMaterialTexture::EmbeddedTextureImage", id()))
        return *forced;
    // The negative test must come before the cast: -1 as size_t would be a huge number and pass
    // the comparison. A null buffer is refused even for an image without bytes.
    if (!embedded_ || buffer == nullptr || size < 0 ||
        static_cast<size_t>(size) < embedded_->size())
        return eValueNotSpecified;
    // An empty vector may return null from data(), which memcpy must not be given even for zero
    // bytes.
    if (!embedded_->empty())
        std::memcpy(buffer, embedded_->data(), embedded_->size());
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureImageType(ImageTypeEnum& type) const
{
    return AnswerIfSet("IMaterialTexture::TextureImageType", id(), imageType_, type);
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureImageDimensions(int& width, int& height) const
{
    // Written out here because Give handles pairs of doubles and the dimensions are ints.
    if (auto forced =
            ForcedAnswer<IsValueSpecifiedEnum>("IMaterialTexture::TextureImageDimensions", id()))
        return *forced;
    if (!dimensions_)
        return eValueNotSpecified;
    width = dimensions_->first;
    height = dimensions_->second;
    return eValueSpecified;
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureCenter(double& u, double& v) const
{
    return Give("IMaterialTexture::TextureCenter", center_, u, v);
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureOffset(double& u, double& v) const
{
    return Give("IMaterialTexture::TextureOffset", offset_, u, v);
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureScale(double& u, double& v) const
{
    return Give("IMaterialTexture::TextureScale", scale_, u, v);
}

IsValueSpecifiedEnum MemoryMaterialTexture::RotateAngle(double& angle) const
{
    return AnswerIfSet("IMaterialTexture::RotateAngle", id(), angle_, angle);
}

IsValueSpecifiedEnum MemoryMaterialTexture::ProjectionType(TextureProjectionTypeEnum& type) const
{
    return AnswerIfSet("IMaterialTexture::ProjectionType", id(), projection_, type);
}

IsValueSpecifiedEnum MemoryMaterialTexture::ProcedureU(TextureWrapEnum& wrap) const
{
    return AnswerIfSet("IMaterialTexture::ProcedureU", id(), wrapU_, wrap);
}

IsValueSpecifiedEnum MemoryMaterialTexture::RepeatU(double& repeat) const
{
    return AnswerIfSet("IMaterialTexture::RepeatU", id(), repeatU_, repeat);
}

IsValueSpecifiedEnum MemoryMaterialTexture::ProcedureV(TextureWrapEnum& wrap) const
{
    return AnswerIfSet("IMaterialTexture::ProcedureV", id(), wrapV_, wrap);
}

IsValueSpecifiedEnum MemoryMaterialTexture::RepeatV(double& repeat) const
{
    return AnswerIfSet("IMaterialTexture::RepeatV", id(), repeatV_, repeat);
}

IsValueSpecifiedEnum MemoryMaterialTexture::ProceduralName(UTF16String& name) const
{
    return AnswerIfSet("IMaterialTexture::ProceduralName", id(), procedural_, name);
}

IsValueSpecifiedEnum MemoryMaterialTexture::TextureSizeForScale(double& width, double& height) const
{
    return Give("IMaterialTexture::TextureSizeForScale", sizeForScale_, width, height);
}

// Generates a setter that assigns the whole value, so a second call replaces the first. The
// assignment also marks the field as set: an empty string or an empty byte vector counts as a
// value, and no setter takes a field back to unset.
#define ZYL_SETTER(Name, Type, field)                                                              \
    MemoryMaterialTexture& MemoryMaterialTexture::Name(Type value)                                 \
    {                                                                                              \
        field = value;                                                                             \
        return *this;                                                                              \
    }
// The same for two doubles, stored together as one Pair so that they are set or unset as a unit.
#define ZYL_PAIR_SETTER(Name, field)                                                               \
    MemoryMaterialTexture& MemoryMaterialTexture::Name(double a, double b)                         \
    {                                                                                              \
        field = Pair(a, b);                                                                        \
        return *this;                                                                              \
    }

// Each use must agree with its declaration in the header, parameter type included; a getter's
// field and its setter's field must also be the same one.
ZYL_SETTER(SetTextureType, MaterialTextureTypeEnum, type_)
ZYL_SETTER(SetTextureFileReference, const UTF16String&, file_)
ZYL_SETTER(SetEmbeddedImage, const std::vector<char>&, embedded_)
ZYL_SETTER(SetTextureImageType, ImageTypeEnum, imageType_)
ZYL_SETTER(SetRotateAngle, double, angle_)
ZYL_SETTER(SetProjectionType, TextureProjectionTypeEnum, projection_)
ZYL_SETTER(SetProcedureU, TextureWrapEnum, wrapU_)
ZYL_SETTER(SetRepeatU, double, repeatU_)
ZYL_SETTER(SetProcedureV, TextureWrapEnum, wrapV_)
ZYL_SETTER(SetRepeatV, double, repeatV_)
ZYL_SETTER(SetProceduralName, const UTF16String&, procedural_)
ZYL_PAIR_SETTER(SetTextureCenter, center_)
ZYL_PAIR_SETTER(SetTextureOffset, offset_)
ZYL_PAIR_SETTER(SetTextureScale, scale_)
ZYL_PAIR_SETTER(SetTextureSizeForScale, sizeForScale_)

#undef ZYL_SETTER
#undef ZYL_PAIR_SETTER

MemoryMaterialTexture& MemoryMaterialTexture::SetTextureImageDimensions(int width, int height)
{
    // Not made by the pair macro, which would build a pair of doubles for this pair of ints.
    dimensions_ = std::make_pair(width, height);
    return *this;
}

} // namespace ZYL
