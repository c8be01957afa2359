/*
 * Keeps each text property as an optional and asks the HostSwitchboard for a forced answer before
 * looking at what is stored. The three text getters share Give, which tells a value that was never
 * set from one set to an empty string. The setters return the object itself, so calls can be
 * chained.
 */
#include "platform/host/FileProperties.h"

#include "platform/host/HostSwitchboard.h"

namespace ZYL
{

IsValueSpecifiedEnum FileProperties::Give(const char* query,
                                          const std::optional<UTF16String>& value,
                                          UTF16String& out) const
{
    // A forced answer wins even over a value that was set, and out stays as the caller left it.
    if (auto forced = HostSwitchboard::Forced(query, ownerId_))
        return static_cast<IsValueSpecifiedEnum>(*forced);
    if (!value)
        return eValueNotSpecified;
    out = *value;
    return eValueSpecified;
}

IsValueSpecifiedEnum FileProperties::Author(UTF16String& author) const
{
    return Give("FileProperties::Author", author_, author);
}

IsValueSpecifiedEnum FileProperties::Title(UTF16String& title) const
{
    return Give("FileProperties::Title", title_, title);
}

IsValueSpecifiedEnum FileProperties::CADSource(UTF16String& source) const
{
    return Give("FileProperties::CADSource", cadSource_, source);
}

IsValueSpecifiedEnum FileProperties::CustomPropertyAt(size_t index, CustomProperty& property) const
{
    if (auto forced = HostSwitchboard::Forced("FileProperties::CustomPropertyAt", ownerId_,
                                              static_cast<long>(index)))
        return static_cast<IsValueSpecifiedEnum>(*forced);
    // With two properties stored, indexes 0 and 1 pass and 2 answers not specified; an empty list
    // refuses every index.
    if (index >= custom_.size())
        return eValueNotSpecified;
    property = custom_[index];
    return eValueSpecified;
}

FileProperties& FileProperties::SetAuthor(const UTF16String& author)
{
    author_ = author;
    return *this;
}

FileProperties& FileProperties::SetTitle(const UTF16String& title)
{
    title_ = title;
    return *this;
}

FileProperties& FileProperties::SetCADSource(const UTF16String& source)
{
    cadSource_ = source;
    return *this;
}

FileProperties& FileProperties::AddCustomProperty(const CustomProperty& property)
{
    // Appends without looking for duplicates, so adding an equal property twice gives two entries.
    custom_.push_back(property);
    return *this;
}

} // namespace ZYL
