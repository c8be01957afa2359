// FileProperties: what the host knows about the file a part or an assembly came from: the
// author, the title and the CAD system it came from, and a list of typed custom properties.
//
// The getters answer specified and write their argument only for values that were set. The
// class owns copies of everything it is given. Each getter consults the HostSwitchboard
// under "FileProperties::<getter>", with the object id given to the constructor.
#pragma once

#include "platform/host/CustomProperty.h"
#include "platform/host/IsValueSpecifiedEnum.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ZYL
{

class FileProperties
{
public:
    // ownerId names the part or assembly for the switchboard; it may be empty.
    explicit FileProperties(const UTF8String& ownerId = UTF8String()) : ownerId_(ownerId) {}

    IsValueSpecifiedEnum Author(UTF16String& author) const;
    IsValueSpecifiedEnum Title(UTF16String& title) const;
    IsValueSpecifiedEnum CADSource(UTF16String& source) const;
    size_t CustomPropertyCount() const { return custom_.size(); }
    // Copies custom property index into property and answers specified; not specified (0)
    // when there is no such property.
    IsValueSpecifiedEnum CustomPropertyAt(size_t index, CustomProperty& property) const;

    // Building.
    FileProperties& SetAuthor(const UTF16String& author);
    FileProperties& SetTitle(const UTF16String& title);
    FileProperties& SetCADSource(const UTF16String& source);
    FileProperties& AddCustomProperty(const CustomProperty& property);

private:
    IsValueSpecifiedEnum Give(const char* query, const std::optional<UTF16String>& value,
                              UTF16String& out) const;

    UTF8String ownerId_;
    std::optional<UTF16String> author_;
    std::optional<UTF16String> title_;
    std::optional<UTF16String> cadSource_;
    std::vector<CustomProperty> custom_;
};

} // namespace ZYL
