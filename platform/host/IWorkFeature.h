// IWorkFeature: construction geometry of a part (work axes, planes and points): a geometry
// with a label, styles and visibility but no body of its own.
#pragma once

#include "platform/host/IGeometry.h"

namespace ZYL
{

class IWorkFeature : public IGeometry
{
};

} // namespace ZYL
