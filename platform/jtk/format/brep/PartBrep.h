// PartBrep: what a part of a JtScene carries of its exact geometry. The JT B-rep element goes
// into a B-rep segment of its own, reached from the part by JT_LLPROP_BREP; reading gives it
// back here.
#pragma once

#include "platform/jtk/format/brep/BrepElement.h"

#include <optional>

namespace jt
{
namespace brep
{

struct PartBrep
{
    std::optional<BrepElement> element;
};

} // namespace brep
} // namespace jt
