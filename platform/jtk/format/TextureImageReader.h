// TextureImageReader: the object data of a Texture Image attribute (after its base attribute
// data), as a scene texture.
//
// Version 1 carries one texel block; version 2 carries an empty version-1 block and then
// inline images (or names of image files, which this reader does not follow). The scene keeps
// 8-bit RGB and RGBA images of the top mip level; the texture transform's 2-D part becomes
// offset, scale and rotation.
#pragma once

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ReadBudget.h"

#include <string>

namespace jt
{

// Returns false when the bytes are malformed (recorded in in). A well-formed texture the scene
// cannot hold leaves a reason in problem and out without pixels.
bool ReadTextureImage(FieldReader& in, ReadBudget& budget, TextureImage& out, std::string& problem);

} // namespace jt
