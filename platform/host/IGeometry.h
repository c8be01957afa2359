// IGeometry: a host object with shape: it can be placed, has units, can be hidden and has
// render styles.
//
// Bases in this order: IObject, ITransformable, IUnit, IVisible. After the IObject slots it
// adds three tolerance queries, then IsNetVisible, Styles and NetStyles. Host defaults: the
// tolerances are unknown (-1.0), the object has no styles of its own, and its net
// visibility and net styles (what results after the structure above it is taken into
// account) are its own.
#pragma once

#include "platform/host/IObject.h"
#include "platform/host/ITransformable.h"
#include "platform/host/IUnit.h"
#include "platform/host/IVisible.h"

namespace ZYL
{

class IGeometry : public IObject, public ITransformable, public IUnit, public IVisible
{
public:
    // The distance within which the geometry was made; negative when unknown.
    virtual double LinearTolerance() const { return -1.0; }
    // The angle (radians) within which the geometry was made; negative when unknown.
    virtual double AngularTolerance() const { return -1.0; }
    // The parameter-space tolerance of the geometry; negative when unknown.
    virtual double ParametricTolerance() const { return -1.0; }
    // Whether the object is shown once the structure above it is taken into account.
    virtual bool IsNetVisible() const { return IsVisible(); }
    // The render style ids of the object, in order of preference.
    virtual IdSet Styles() const { return IdSet(); }
    // The style ids in force once the structure above is taken into account.
    virtual IdSet NetStyles() const { return Styles(); }
};

} // namespace ZYL
