// PmiLayout: what the PMI Manager reader and writer agree on: the fields each PMI version and
// each element generation adds, the association type codes, the record sizes.
//
// The element is read and written field by field in one order (PmiReader.cpp and
// PmiWriter.cpp follow it step for step):
//
//   8.x:  I16 PMI version, I16 reserved
//   9.x:  I16 local version, I16 PMI version, I16 reserved
//   10.x: U8 local version, I16 empty (-1); no PMI version, no typed lists but design groups
//   the 13 typed entity lists (8.x/9.x), associations, user attributes, string table,
//   model views (version > 5; in 10.x each with its property list), generic entities
//   (version > 5), CAD tags flag (version > 7, or 9.x local version 2) and data, then in
//   9.x local version 2 a property list per model view, polygon data and fonts; in 10.x
//   polygon data, CAD tags, fonts and two more empty lists.
//
// Strings are 8-bit with a trailing NUL counted in 8.x/9.x, UTF-16 without one in 10.x.
#pragma once

#include "platform/jtk/format/pmi/PmiManager.h"

#include <cstddef>
#include <cstdint>

namespace jt
{
namespace pmi
{

// Association word: bits 0-23 an index, bits 24-30 the type, bit 31 a CAD tag reference.
inline constexpr uint32_t kAssociationIndexMask = 0x00FFFFFFu;
inline constexpr int kAssociationTypeShift = 24;
inline constexpr uint32_t kAssociationTypeMask = 0x7Fu;
inline constexpr uint32_t kAssociationCadTagBit = 0x80000000u;

// Association types beyond the typed lists.
inline constexpr int kAssocCoordinateSystem = 11;
inline constexpr int kAssocDesignGroup = 12;
inline constexpr int kAssocModelView = 17;
inline constexpr int kAssocGeneric = 18;

// Reasons: "shown by the view" as producers write it, and as the older reference names it.
inline constexpr int kReasonIncluded = 10;
inline constexpr int kReasonShownByView = 98;

inline constexpr int kModelViewRecordSize = 76;
inline constexpr int kMaxPolylineVertices = 32767; // I16 indices in 8.x/9.x

// Generic entity type codes and the parents they hang from.
inline constexpr uint16_t kGenericPmi = 0x0001;
inline constexpr uint16_t kGenericGdt = 0x0080;
inline constexpr uint16_t kGenericFeatureControlFrame = 0x0081;
inline constexpr uint16_t kGenericDimension = 0x0082;
inline constexpr uint16_t kGenericDatumFeatureSymbol = 0x0084;
inline constexpr uint16_t kGenericDatumTarget = 0x0088;
inline constexpr uint16_t kGenericNote = 0x0100;
inline constexpr uint16_t kGenericFaceNote = 0x0101;
inline constexpr uint16_t kGenericViewLabelNote = 0x0102;
inline constexpr uint16_t kGenericCoordinateSystem = 0x0104;
inline constexpr uint16_t kGenericReferenceGeometry = 0x0108;
inline constexpr uint16_t kGenericReferencePoint = 0x0110;
inline constexpr uint16_t kGenericReferenceAxis = 0x0111;
inline constexpr uint16_t kGenericReferencePlane = 0x0112;

// Frame flag 2: a frame that does not place anything (the polylines are 3D already).
inline constexpr uint8_t kDummyFrame = 2;

// The association type code of each typed list (they do not follow the list order).
inline int AssociationType(EntityKind kind)
{
    static const int kCodes[kTypedListCount + 1] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 12, 11, 18};
    return kCodes[static_cast<int>(kind)];
}

// Which fields a manager of one generation and version holds.
struct Gates
{
    int generation = 8; // 8, 9, 10
    int localVersion = 0;
    int version = 8;

    bool typedLists() const { return generation < 10; }
    bool designGroupAttributes() const { return generation >= 10 || version >= 3; }
    bool pointRecords() const { return version >= 4; }
    bool symbolValidFlag() const { return generation >= 10 || version > 4; }
    bool polylineTypes() const { return generation >= 10 || version > 4; }
    bool noteUrlFlag() const { return version > 5; }
    bool associationOwners() const { return generation >= 10 || version > 5; }
    bool modelViews() const { return generation >= 10 || version > 5; }
    bool genericEntities() const { return generation >= 10 || version > 5; }
    bool propertyHiddenFlags() const { return generation >= 10 || version > 6; }
    bool genericUserFlags() const { return generation >= 10 || version > 6; }
    bool cadTagsFlag() const
    {
        return generation >= 10 || version > 7 || (generation == 9 && localVersion >= 2);
    }
    // The one more word after spot weld and measurement point records.
    bool pointExtra() const { return generation == 9 && localVersion >= 2; }
    bool tail9() const { return generation == 9 && localVersion >= 2; }
    bool wideStrings() const { return generation >= 10; }
    bool wideIndices() const { return generation >= 10; }
};

inline Gates GatesOf(const Manager& m)
{
    return Gates{m.generation, m.localVersion, m.version};
}

} // namespace pmi
} // namespace jt
