// JTPrimExtensionData::JTPrimData: the extension data record of a JT primitive shape (a
// shape given by primitives such as boxes and cylinders rather than by facets): the toolkit's
// type name, two bindings, the float arrays of each set and the index of the primitive LOD.
//
// The record is filled in the order SetTypeIdName, SetBindings, AddSet per set,
// SetPrimLODIndex, and handed out as an ExtensionDataContent under kTypeId. AddSet copies the
// arrays (the caller frees its own right after); each count is the number of floats in its
// array. FromExtensionDataContent gives the record back from a content.
#pragma once

#include "platform/host/ExtensionDataContent.h"
#include "platform/host/UTF8String.h"

#include <cstddef>
#include <vector>

namespace ZYL
{
namespace JTPrimExtensionData
{

class JTPrimData : public ExtensionDataRecord
{
public:
    // The extension type id of the record.
    static constexpr const char* kTypeId = "236E1DB2-08BE-48F6-8292-A8D08955DF23";

    // The float arrays of one set.
    struct Set
    {
        std::vector<float> first;
        std::vector<float> second;
        std::vector<float> third;
    };

    JTPrimData() = default;

    void SetTypeIdName(const UTF8String& name) { typeIdName_ = name; }
    void SetBindings(int first, int second)
    {
        firstBinding_ = first;
        secondBinding_ = second;
    }
    // Copies count floats of each array; a null array or a negative count gives an empty
    // list.
    void AddSet(const float* first, int firstCount, const float* second, int secondCount,
                const float* third, int thirdCount);
    void SetPrimLODIndex(size_t index) { lodIndex_ = index; }

    const UTF8String& TypeIdName() const { return typeIdName_; }
    int FirstBinding() const { return firstBinding_; }
    int SecondBinding() const { return secondBinding_; }
    size_t SetCount() const { return sets_.size(); }
    const Set& SetAt(size_t index) const { return sets_.at(index); }
    size_t PrimLODIndex() const { return lodIndex_; }

    // A content sharing a copy of this record, under kTypeId.
    ExtensionDataContent AsExtensionDataContent() const;
    // The record inside content, or null when content holds no JTPrimData.
    static const JTPrimData* FromExtensionDataContent(const ExtensionDataContent& content);

private:
    UTF8String typeIdName_;
    int firstBinding_ = 0;
    int secondBinding_ = 0;
    std::vector<Set> sets_;
    size_t lodIndex_ = 0;
};

} // namespace JTPrimExtensionData
} // namespace ZYL
