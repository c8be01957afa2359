/*
 * Turns a toolkit image into a file the host can open, then answers queries about it. The
 * constructor runs Init, whose steps depend on each other: the name gives the path, and the path
 * is where the pixels go. Size, image type and wrap modes are kept in fields during that run,
 * while centre, offset, scale and rotation are fetched from the toolkit image at each query.
 * Copies share one Folder object through a shared pointer, and the last one to go removes the
 * files.
 */
#include "import/JTTexture.h"

#include "appearance/JTUtilUtility.h"
#include "import/JTSgiImageFile.h"
#include "platform/host/FilePtr.h"
#include "platform/host/GeneralException.h"
#include "platform/host/IOUtil.h"
#include "platform/host/NumericConverter.h"
#include "platform/jtk/JtkEntityFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ZYL
{

// Copying is deleted because two owners of one path would remove the folder twice, the first time
// while the other still needs it.
class JTTexture::Folder
{
public:
    explicit Folder(const UTF8String& path) : m_path(path) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { IOUtil::RemoveAll(m_path); }

private:
    UTF8String m_path;
};

namespace
{

// Longest file-name stem we write: well below the usual 255-byte limit of a name.
constexpr size_t kMaxStemBytes = 200;

// Bytes from 0x80 up pass, so the UTF-8 sequences of a non-ASCII name survive. The test below 0x20
// also covers the zero byte.
bool IsUnsafeByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// The pixels of the description as interleaved channel bytes, or empty when the component type
// is not one the file can take.
std::vector<uint8_t> ChannelBytes(const void* pixels, int componentType, size_t count)
{
    std::vector<uint8_t> bytes;
    if (componentType == 1)
    {
        const auto* source = static_cast<const uint8_t*>(pixels);
        bytes.assign(source, source + count);
        return bytes;
    }
    if (componentType == 2)
    {
        const auto* source = static_cast<const float*>(pixels);
        bytes.resize(count);
        // Component type 2 holds floats that are scaled by 255 before conversion: 0.0 gives 0 and
        // 1.0 gives 255.
        for (size_t i = 0; i < count; ++i)
            bytes[i] = NumericConverter::FloatToUChar(static_cast<float>(source[i] * 255.0));
    }
    return bytes;
}

IMaterialTexture::TextureWrapEnum WrapFromToolkit(int mode)
{
    // Five toolkit modes fold into two host modes, so the difference between, say, modes 1 and 4
    // is lost to the host.
    switch (mode)
    {
    case 1:
    case 4:
    case 5:
        return IMaterialTexture::eWrapRepeat;
    case 2:
    case 3:
        return IMaterialTexture::eWrapClamp;
    default:
        return IMaterialTexture::eWrapNone;
    }
}

// Answers a pair of floats handed out by the toolkit, releasing them.
IsValueSpecifiedEnum AnswerPair(int found, float* pair, double& u, double& v)
{
    // The array is released on this path too, since one may have been handed out although found is
    // 0. u and v keep the caller's values.
    if (found == 0 || pair == nullptr)
    {
        JTUtilUtility::JtDelete(pair);
        return eValueNotSpecified;
    }
    u = pair[0];
    v = pair[1];
    JTUtilUtility::JtDelete(pair);
    return eValueSpecified;
}

} // namespace

JTTexture::JTTexture(const UTF8String& id, JtkTexImage* image) : m_image(image), m_id(id)
{
    if (image == nullptr)
        throw GeneralException("JtkTexImage object cannot be null!");
    Init();
}

JTTexture::~JTTexture() = default;

UTF8String JTTexture::TextureFileName(const UTF8String& imageName)
{
    std::string stem = imageName.IsEmpty() ? std::string("temp") : imageName.str();
    for (char& c : stem)
        if (IsUnsafeByte(static_cast<unsigned char>(c)))
            c = '_';
    // Single dots stay, but a pair is replaced as a whole: "a..b" becomes "a__b".
    for (size_t i = 0; i + 1 < stem.size(); ++i)
        if (stem[i] == '.' && stem[i + 1] == '.')
            stem[i] = stem[i + 1] = '_';
    if (stem.size() > kMaxStemBytes)
    {
        // stem[cut] is the first byte dropped, and it exists because the stem is longer than 200
        // bytes. If a two-byte character occupies bytes 199 and 200, byte 200 is a continuation
        // byte, so cut moves to 199 and the whole character goes.
        size_t cut = kMaxStemBytes;
        // Never cut inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut;
        stem.resize(cut);
    }
    return UTF8String(stem + ".rgb");
}

void JTTexture::Init()
{
    m_name = JTUtilUtility::JtkToAString(m_image->getName());
    GenerateTextureFileName();
    // The result is not used: a texture whose file could not be written is still constructed and
    // still answers queries.
    WriteTextureAsImageFile();
    QueryWrapMode();
}

void JTTexture::GenerateTextureFileName()
{
    m_folder = UTF8String(IOUtil::ZYLTempFolderPath());
    // Without a folder of our own there is nowhere safe to write: no path, no file.
    if (m_folder.IsEmpty())
        return;
    // The owner is created before any file is written, so whatever ends up in the folder is
    // removed with it.
    m_folderOwner = std::make_shared<const Folder>(m_folder);
    m_filePath = m_folder + UTF8String("/") + TextureFileName(m_name);
}

bool JTTexture::WriteTextureAsImageFile()
{
    int channels = 0;
    // The image's own channel format gives a first channel count and must be 1 or 2. The
    // description read below may override the count, and it alone sets m_imageType, which
    // otherwise stays unknown.
    const int channelFormat = m_image->getChannelFormat();
    if (channelFormat == 1)
        channels = 3;
    else if (channelFormat == 2)
        channels = 4;
    else
        return false;
    int componentType = m_image->getComponentType();

    JtkEntityPtr<JtkTexImageDescription> description(JtkEntityFactory::createTexImageDescription());
    if (!description)
        return false;
    m_image->getImageDescription(description.get());

    // The size goes straight into the fields, so the dimensions query reports it even when a later
    // check stops the write.
    description->getSize(m_width, m_height);
    int describedType = 0;
    int pixelFormat = 0;
    description->getFormat(describedType, pixelFormat);
    if (describedType == 1 || describedType == 2)
        componentType = describedType;
    if (pixelFormat == 1)
    {
        channels = 3;
        m_imageType = eImageTypeRGB;
    }
    else if (pixelFormat == 2)
    {
        channels = 4;
        m_imageType = eImageTypeRGBA;
    }
    if (m_width <= 0 || m_height <= 0)
        return false;
    // The header holds 16-bit extents; a larger image cannot be written truthfully, and the
    // limit also keeps width x height x channels far from overflowing.
    if (m_width > JTSgiImageFile::kMaxExtent || m_height > JTSgiImageFile::kMaxExtent)
        return false;
    if (m_filePath.IsEmpty())
        return false;

    // Pixels are loaded only after the format, size and path checks, so an image rejected by them
    // costs no load.
    m_image->loadImage(0);
    const void* pixels = description->getPixels(0);
    if (pixels == nullptr)
        return false;
    // Each factor is widened before multiplying, because the product can exceed an int: 40000 x
    // 40000 x 3 is 4.8 billion.
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) *
                         static_cast<size_t>(channels);
    const std::vector<uint8_t> bytes = ChannelBytes(pixels, componentType, count);
    // count is at least 3 here, so an empty result can only mean an unsupported component type.
    // The file is not open yet, so none is left behind.
    if (bytes.empty())
        return false;

    FilePtr file(m_filePath, "wb");
    if (static_cast<FILE*>(file) == nullptr)
        return false;
    const bool written =
        JTSgiImageFile::Write(file, m_filePath.c_str(), m_width, m_height, channels, bytes);
    // Close stands first so that it runs even after a failed write. Its result counts because
    // buffered bytes may reach the disk only then.
    return file.Close() == 0 && written;
}

void JTTexture::QueryWrapMode()
{
    int u = 0;
    int v = 0;
    m_image->getWrapModes(u, v);
    m_wrapU = WrapFromToolkit(u);
    m_wrapV = WrapFromToolkit(v);
}

IsValueSpecifiedEnum JTTexture::TextureType(MaterialTextureTypeEnum& type) const
{
    type = eTextureImage;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::TextureFileReference(UTF16String& path) const
{
    path = m_filePath.ToUTF16();
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::TextureImageType(ImageTypeEnum& type) const
{
    type = m_imageType;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::TextureImageDimensions(int& width, int& height) const
{
    width = m_width;
    height = m_height;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::TextureCenter(double& u, double& v) const
{
    float* pair = nullptr;
    const int found = m_image->getCenter(pair);
    return AnswerPair(found, pair, u, v);
}

IsValueSpecifiedEnum JTTexture::TextureOffset(double& u, double& v) const
{
    float* pair = nullptr;
    const int found = m_image->getOffset(pair);
    return AnswerPair(found, pair, u, v);
}

IsValueSpecifiedEnum JTTexture::TextureScale(double& u, double& v) const
{
    float* pair = nullptr;
    const int found = m_image->getScale(pair);
    return AnswerPair(found, pair, u, v);
}

IsValueSpecifiedEnum JTTexture::RotateAngle(double& angle) const
{
    angle = m_image->getRotation();
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::ProcedureU(TextureWrapEnum& wrap) const
{
    wrap = m_wrapU;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTTexture::ProcedureV(TextureWrapEnum& wrap) const
{
    wrap = m_wrapV;
    return eValueSpecified;
}

} // namespace ZYL
