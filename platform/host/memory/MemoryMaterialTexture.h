// MemoryMaterialTexture: an in-memory texture. Every getter answers specified with the value
// set, or not specified when nothing was set; an embedded image is kept as bytes.
//
// Switchboard: "IMaterialTexture::<getter>" for every getter.
#pragma once

#include "platform/host/IMaterialTexture.h"
#include "platform/host/memory/MemoryObject.h"

#include <utility>
#include <vector>

namespace ZYL
{

// The inherited constructors set no property, so a new texture starts with each optional empty.
// Passing the class itself as the first template argument lets the base refer to the concrete
// type. Nothing ties the properties together: setting a file reference does not set the texture
// type, and a file and an embedded image may both be present.
class MemoryMaterialTexture : public MemoryObject<MemoryMaterialTexture, IMaterialTexture>
{
public:
    using MemoryObject::MemoryObject;
    using Pair = std::pair<double, double>;

    IsValueSpecifiedEnum TextureType(MaterialTextureTypeEnum& type) const override;
    IsValueSpecifiedEnum TextureFileReference(UTF16String& path) const override;
    // Answers 0 as specified for an image set without bytes, which differs from no image at all.
    IsValueSpecifiedEnum EmbeddedTextureImageSize(int& size) const override;
    // Copies the image when size is at least the image's size.
    IsValueSpecifiedEnum EmbeddedTextureImage(int size, char* buffer) const override;
    IsValueSpecifiedEnum TextureImageType(ImageTypeEnum& type) const override;
    // Reports the numbers given to SetTextureImageDimensions; they are not read from the embedded
    // bytes.
    IsValueSpecifiedEnum TextureImageDimensions(int& width, int& height) const override;
    IsValueSpecifiedEnum TextureCenter(double& u, double& v) const override;
    IsValueSpecifiedEnum TextureOffset(double& u, double& v) const override;
    IsValueSpecifiedEnum TextureScale(double& u, double& v) const override;
    IsValueSpecifiedEnum RotateAngle(double& angle) const override;
    IsValueSpecifiedEnum ProjectionType(TextureProjectionTypeEnum& type) const override;
    IsValueSpecifiedEnum ProcedureU(TextureWrapEnum& wrap) const override;
    IsValueSpecifiedEnum RepeatU(double& repeat) const override;
    IsValueSpecifiedEnum ProcedureV(TextureWrapEnum& wrap) const override;
    IsValueSpecifiedEnum RepeatV(double& repeat) const override;
    IsValueSpecifiedEnum ProceduralName(UTF16String& name) const override;
    IsValueSpecifiedEnum TextureSizeForScale(double& width, double& height) const override;

    MemoryMaterialTexture& SetTextureType(MaterialTextureTypeEnum type);
    MemoryMaterialTexture& SetTextureFileReference(const UTF16String& path);
    // Copies the bytes, so the caller's vector may change or go away afterwards.
    MemoryMaterialTexture& SetEmbeddedImage(const std::vector<char>& bytes);
    MemoryMaterialTexture& SetTextureImageType(ImageTypeEnum type);
    // Both numbers are set in one call, so a width without a height can't occur.
    MemoryMaterialTexture& SetTextureImageDimensions(int width, int height);
    MemoryMaterialTexture& SetTextureCenter(double u, double v);
    MemoryMaterialTexture& SetTextureOffset(double u, double v);
    MemoryMaterialTexture& SetTextureScale(double u, double v);
    MemoryMaterialTexture& SetRotateAngle(double angle);
    MemoryMaterialTexture& SetProjectionType(TextureProjectionTypeEnum type);
    MemoryMaterialTexture& SetProcedureU(TextureWrapEnum wrap);
    MemoryMaterialTexture& SetRepeatU(double repeat);
    MemoryMaterialTexture& SetProcedureV(TextureWrapEnum wrap);
    MemoryMaterialTexture& SetRepeatV(double repeat);
    MemoryMaterialTexture& SetProceduralName(const UTF16String& name);
    MemoryMaterialTexture& SetTextureSizeForScale(double width, double height);

private:
    // Writes a and b only when value is set and no answer is forced for query.
    IsValueSpecifiedEnum Give(const char* query, const std::optional<Pair>& value, double& a,
                              double& b) const;

    // Empty means never set, which keeps a deliberate zero or first enumerator distinct from no
    // value.
    std::optional<MaterialTextureTypeEnum> type_;
    std::optional<UTF16String> file_;
    // The bytes are held uninterpreted; the image type and dimensions are separate fields that the
    // setter of the bytes leaves untouched.
    std::optional<std::vector<char>> embedded_;
    std::optional<ImageTypeEnum> imageType_;
    std::optional<std::pair<int, int>> dimensions_;
    // Each pair has one presence flag for both of its numbers. An unset scale stays unset; no
    // default such as 1, 1 is filled in.
    std::optional<Pair> center_, offset_, scale_, sizeForScale_;
    std::optional<double> angle_, repeatU_, repeatV_;
    std::optional<TextureProjectionTypeEnum> projection_;
    // U and V are independent, so one direction can be specified while the other is not.
    std::optional<TextureWrapEnum> wrapU_, wrapV_;
    std::optional<UTF16String> procedural_;
};

} // namespace ZYL
