// JTTexture: a host texture made from a JT texture image.
//
// On construction it writes the toolkit image's pixels as an uncompressed SGI image file
// (JTSgiImageFile) into a temporary folder of its own and reads the wrap modes; afterwards it
// answers the host's texture queries from its fields and, for the placement (centre, offset,
// scale, rotation), by asking the toolkit image again.
//
// Ownership: the texture holds a toolkit reference on its image, so the image stays valid
// while the texture is queried; copies take their own. The folder and its file belong to the
// texture and are removed when the last copy of it is destroyed (copies share the file).
//
// The file is named after the image: the name made safe as one file-name component (path
// separators, "..", control and other unsafe characters become '_', and an overlong name is
// cut), "temp" when the image has no name, then ".rgb".
#pragma once

#include "platform/host/IMaterialTexture.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkTexImage.h"

#include <memory>

namespace ZYL
{

class JTTexture : public IMaterialTexture
{
public:
    // Throws GeneralException("JtkTexImage object cannot be null!") for a null image.
    JTTexture(const UTF8String& id, JtkTexImage* image);
    JTTexture(const JTTexture&) = default;
    JTTexture& operator=(const JTTexture&) = default;
    ~JTTexture() override;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_name.ToUTF16(); }
    IsValueSpecifiedEnum TextureType(MaterialTextureTypeEnum& type) const override;
    IsValueSpecifiedEnum TextureFileReference(UTF16String& path) const override;
    IsValueSpecifiedEnum EmbeddedTextureImageSize(int&) const override
    {
        return eValueNotSpecified;
    }
    IsValueSpecifiedEnum EmbeddedTextureImage(int, char*) const override
    {
        return eValueNotSpecified;
    }
    IsValueSpecifiedEnum TextureImageType(ImageTypeEnum& type) const override;
    IsValueSpecifiedEnum TextureImageDimensions(int& width, int& height) const override;
    IsValueSpecifiedEnum TextureCenter(double& u, double& v) const override;
    IsValueSpecifiedEnum TextureOffset(double& u, double& v) const override;
    IsValueSpecifiedEnum TextureScale(double& u, double& v) const override;
    IsValueSpecifiedEnum RotateAngle(double& angle) const override;
    IsValueSpecifiedEnum ProjectionType(TextureProjectionTypeEnum&) const override
    {
        return eValueNotSpecified;
    }
    IsValueSpecifiedEnum ProcedureU(TextureWrapEnum& wrap) const override;
    IsValueSpecifiedEnum RepeatU(double&) const override { return eValueNotSpecified; }
    IsValueSpecifiedEnum ProcedureV(TextureWrapEnum& wrap) const override;
    IsValueSpecifiedEnum RepeatV(double&) const override { return eValueNotSpecified; }
    IsValueSpecifiedEnum ProceduralName(UTF16String&) const override { return eValueNotSpecified; }

    // The file name made of an image name: one safe file-name component, "temp" for an empty
    // name, then ".rgb".
    static UTF8String TextureFileName(const UTF8String& imageName);

private:
    // Removes the folder when the last texture sharing it goes.
    class Folder;

    void Init();
    void GenerateTextureFileName();
    bool WriteTextureAsImageFile();
    void QueryWrapMode();

    JtkEntityPtr<JtkTexImage> m_image;
    UTF8String m_id;
    UTF8String m_name;
    UTF8String m_filePath;
    UTF8String m_folder;
    ImageTypeEnum m_imageType = eImageTypeUnknown;
    int m_width = 0;
    int m_height = 0;
    TextureWrapEnum m_wrapU = eWrapNone;
    TextureWrapEnum m_wrapV = eWrapNone;
    std::shared_ptr<const Folder> m_folderOwner;
};

} // namespace ZYL
