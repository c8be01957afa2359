// IBaseData: the root of the host's geometric data objects (B-rep topology, curve and
// surface data). A data object may name the data object it belongs to (its parent).
//
// Host defaults: no data id and no colour of its own.
#pragma once

#include "platform/host/Color.h"
#include "platform/host/DataReturnCodeEnum.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

namespace ZYL
{

class IBaseData
{
public:
    explicit IBaseData(const IBaseData* parent = nullptr) : parent_(parent) {}
    virtual ~IBaseData() = default;

    // The data id (the key of sub-entity style maps) and its name.
    virtual DataReturnCodeEnum DataId(UTF8String& /*id*/, UTF16String& /*name*/) const
    {
        return eDataNotAvailable;
    }
    // The colour of the entity itself.
    virtual DataReturnCodeEnum EntityColor(Color&) const { return eDataNotAvailable; }

    // The data object this one belongs to; not owned; may be null.
    const IBaseData* Parent() const { return parent_; }

private:
    const IBaseData* parent_;
};

} // namespace ZYL
