// TextureImageReader: the object data of a Texture Image attribute (after its base attribute
// data), as a scene texture.
//
// Version 1 carries one texel block; version 2 carries an empty version-1 block and then
// inline images (or names of image files, which this reader does not follow). The newer
// versions keep only the second kind of block (see ReadNewerTextureImage). The scene keeps
// 8-bit RGB and RGBA images of the top mip level; the texture transform's 2-D part becomes
// offset, scale and rotation.
#pragma once

#include "platform/jtk/format/FieldReader.h"
#include "platform/jtk/format/JtScene.h"
#include "platform/jtk/format/ReadBudget.h"
#include "platform/jtk/format/SegmentReader.h"

#include <string>

namespace jt
{

// Returns false when the bytes are malformed (recorded in in). A well-formed texture the scene
// cannot hold leaves a reason in problem and out without pixels.
bool ReadTextureImage(FieldReader& in, ReadBudget& budget, TextureImage& out, std::string& problem);

// The same for the 9.x and 10.x elements: one block of the fields 8.x keeps in its Vers-2
// block (texture type, environment, coordinate generation, channel, inline images) in 10.x,
// with a texture coordinate channel after the texture channel and a U8 inline flag; one to
// three such blocks in 9.5 (the element's version says how many, the third ends with the
// texture coordinate channel), with a U8 inline flag and a U8 shared image flag.
bool ReadNewerTextureImage(FieldReader& in, JtGeneration generation, ReadBudget& budget,
                           TextureImage& out, std::string& problem);

} // namespace jt
