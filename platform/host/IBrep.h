// IBrep: a boundary-represented body (solid, sheet or wire) as host geometry.
//
// Bases: IGeometry, ISubEntityStyles (styles of single faces, keyed by the face's data id).
// Its topology comes as data objects (IBodyData.h) that the brep owns.
//
// Body types: BodyType() answers 2 solid, 3 and 4 sheet, 5 and 6 wire; 0 and 1 leave the kind
// to FallbackBodyType(), which answers 2 solid, 3 sheet, 4 wire. Any other value is a kind of
// its own (for example a general, non-manifold body).
#pragma once

#include "platform/host/IBodyData.h"
#include "platform/host/IGeometry.h"
#include "platform/host/ISubEntityStyles.h"

namespace ZYL
{

class IBrep : public IGeometry, public ISubEntityStyles
{
public:
    void AcceptVisitor(ObjectVisitor* visitor) override;

    // The topology of the body, owned by the brep; null when the host has none.
    virtual IBodyData* BodyData() const = 0;
    virtual int BodyType() const = 0;
    virtual int FallbackBodyType() const = 0;
};

} // namespace ZYL
