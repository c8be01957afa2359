// FormatGeneration: which of the two post-8.x layouts a JT file uses.
//
// JT 9.x and 10.x share the dual-mesh shape representation but differ in the width of many
// fields (local version numbers are I16 in 9.x and U8 in 10.x, file offsets 32 and 64 bits), in
// segment compression (zlib, LZMA) and in the integer packets. The version text of the file
// header decides.
#pragma once

namespace jt
{
namespace v9
{

enum class FormatGeneration
{
    V9,  // JT 9.0 - 9.5
    V10, // JT 10.0 and later
};

} // namespace v9
} // namespace jt
