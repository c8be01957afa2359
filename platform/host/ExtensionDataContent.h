// ExtensionDataContent: the value a host object hands out for one kind of extension data.
//
// Extension data are records that other host libraries attach to objects (for example the
// primitive-shape record of JT imports). The content is a cheap, assignable value that
// shares one immutable record; the record's own class turns a content back into the record
// (see JTPrimData::FromExtensionDataContent). An empty content holds no record.
#pragma once

#include "platform/host/UTF8String.h"

#include <memory>

namespace ZYL
{

// Base of every record carried by an ExtensionDataContent.
class ExtensionDataRecord
{
public:
    virtual ~ExtensionDataRecord() = default;
};

class ExtensionDataContent
{
public:
    ExtensionDataContent() = default;
    ExtensionDataContent(const UTF8String& typeId,
                         std::shared_ptr<const ExtensionDataRecord> record)
        : typeId_(typeId), record_(std::move(record))
    {
    }

    bool IsEmpty() const { return record_ == nullptr; }
    // The extension type id the record was made for; empty for an empty content.
    const UTF8String& TypeId() const { return typeId_; }
    const ExtensionDataRecord* Record() const { return record_.get(); }

private:
    UTF8String typeId_;
    std::shared_ptr<const ExtensionDataRecord> record_;
};

} // namespace ZYL
