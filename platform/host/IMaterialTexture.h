// IMaterialTexture: a texture that render styles refer to by id: an image (a file or
// embedded bytes) and how it is laid onto the geometry.
//
// Slot order after the IObject slots: TextureType, TextureFileReference,
// EmbeddedTextureImageSize, EmbeddedTextureImage, TextureImageType, TextureImageDimensions,
// TextureCenter, TextureOffset, TextureScale, RotateAngle, ProjectionType, ProcedureU,
// RepeatU, ProcedureV, RepeatV, ProceduralName, TextureSizeForScale. Every getter writes its
// arguments and answers specified, or answers not specified and leaves them alone; the host
// default specifies nothing.
#pragma once

#include "platform/host/IObject.h"

#include <cstdint>

namespace ZYL
{

enum MaterialTextureTypeEnum : int32_t
{
    eTextureImage = 0,
    eTextureProcedural = 1,
};

enum TextureProjectionTypeEnum : int32_t
{
    eProjectionPlanar = 0,
    eProjectionCylindrical = 1,
    eProjectionSpherical = 2,
    eProjectionCubic = 3,
};

class IMaterialTexture : public IObject
{
public:
    enum ImageTypeEnum : int32_t
    {
        eImageTypeUnknown = 0,
        // Three channels: red, green, blue.
        eImageTypeRGB = 1,
        // Four channels: red, green, blue, alpha.
        eImageTypeRGBA = 2,
    };
    // What happens outside the texture's 0-1 range in one direction.
    enum TextureWrapEnum : int32_t
    {
        eWrapNone = 0,
        eWrapRepeat = 1,
        eWrapClamp = 2,
    };

    void AcceptVisitor(ObjectVisitor* visitor) override;

    virtual IsValueSpecifiedEnum TextureType(MaterialTextureTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    // The path of the image file.
    virtual IsValueSpecifiedEnum TextureFileReference(UTF16String&) const
    {
        return eValueNotSpecified;
    }
    // The size in bytes of an image embedded in the texture.
    virtual IsValueSpecifiedEnum EmbeddedTextureImageSize(int&) const { return eValueNotSpecified; }
    // Copies the embedded image into buffer, which holds size bytes.
    virtual IsValueSpecifiedEnum EmbeddedTextureImage(int /*size*/, char* /*buffer*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum TextureImageType(ImageTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum TextureImageDimensions(int& /*width*/, int& /*height*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum TextureCenter(double& /*u*/, double& /*v*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum TextureOffset(double& /*u*/, double& /*v*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum TextureScale(double& /*u*/, double& /*v*/) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum RotateAngle(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum ProjectionType(TextureProjectionTypeEnum&) const
    {
        return eValueNotSpecified;
    }
    virtual IsValueSpecifiedEnum ProcedureU(TextureWrapEnum&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum RepeatU(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum ProcedureV(TextureWrapEnum&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum RepeatV(double&) const { return eValueNotSpecified; }
    virtual IsValueSpecifiedEnum ProceduralName(UTF16String&) const { return eValueNotSpecified; }
    // The real-world size that texture coordinate 1 stands for.
    virtual IsValueSpecifiedEnum TextureSizeForScale(double& /*width*/, double& /*height*/) const
    {
        return eValueNotSpecified;
    }
};

} // namespace ZYL
