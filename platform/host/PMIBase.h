// PMIBase and the kinds of semantic PMI objects: what an annotation means (a size, a
// location, a geometric tolerance, a datum, a datum target, a note, a shape aspect) apart from
// how it is drawn.
//
// Callers tell the kinds apart by run-time type tests. A datum target is a kind of datum, so
// a caller that wants to tell them apart tests for DatumTarget first. Every object has a
// description text (what a person reads, for example "10 +/-0.1").
#pragma once

#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{
namespace PMI3DAExtensionData
{

class PMIBase
{
public:
    PMIBase(const UTF8String& id, const UTF16String& description)
        : id_(id), description_(description)
    {
    }
    virtual ~PMIBase() = default;

    // The semantic id, as the id sets of the semantic data name it.
    const UTF8String& Id() const { return id_; }
    const UTF16String& Description() const { return description_; }

private:
    UTF8String id_;
    UTF16String description_;
};

// A size: a length, diameter, radius or angle of one feature.
class DimensionalSize : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

// A location: a distance or angle between two features.
class DimensionalLocation : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

// A geometric tolerance (flatness, position, runout...).
class GeometricTolerance : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

// A datum feature.
class Datum : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

// A datum target: a point, line or area that establishes a datum.
class DatumTarget : public Datum
{
public:
    using Datum::Datum;
};

// A note of free text.
class SimpleNote : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

// A shape aspect: the portion of a shape that other semantic objects refer to.
class ShapeAspect : public PMIBase
{
public:
    using PMIBase::PMIBase;
};

} // namespace PMI3DAExtensionData
} // namespace ZYL
