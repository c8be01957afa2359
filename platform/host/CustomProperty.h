// CustomProperty: one typed, named property of a file (a text, an integer, a real, a flag or
// a date), as FileProperties hands it out.
//
// PropertyType() tells the type; the Property overload of that type writes the name and the
// value and answers specified. An overload of another type answers not specified and writes
// nothing. Dates are C tm records used as the C runtime defines them (tm_year is years since
// 1900, tm_mon runs 0-11).
#pragma once

#include "platform/host/IsValueSpecifiedEnum.h"
#include "platform/host/UTF16String.h"

#include <cstdint>
#include <ctime>

namespace ZYL
{

enum CustomPropertyTypeEnum : int32_t
{
    eCustomPropertyText = 0,
    eCustomPropertyInteger = 1,
    eCustomPropertyReal = 2,
    eCustomPropertyBoolean = 3,
    eCustomPropertyDate = 4,
};

class CustomProperty
{
public:
    // An empty text property.
    CustomProperty() = default;

    static CustomProperty Text(const UTF16String& name, const UTF16String& value);
    static CustomProperty Integer(const UTF16String& name, int value);
    static CustomProperty Real(const UTF16String& name, double value);
    static CustomProperty Boolean(const UTF16String& name, bool value);
    static CustomProperty Date(const UTF16String& name, const std::tm& value);
    // A property whose type code is type, whatever it is; such a property answers every
    // Property overload whose type it does not have with not specified.
    static CustomProperty OfType(CustomPropertyTypeEnum type, const UTF16String& name);

    CustomPropertyTypeEnum PropertyType() const { return type_; }
    IsValueSpecifiedEnum Property(UTF16String& name, UTF16String& value) const;
    IsValueSpecifiedEnum Property(UTF16String& name, int& value) const;
    IsValueSpecifiedEnum Property(UTF16String& name, double& value) const;
    IsValueSpecifiedEnum Property(UTF16String& name, bool& value) const;
    IsValueSpecifiedEnum Property(UTF16String& name, std::tm& value) const;

private:
    CustomPropertyTypeEnum type_ = eCustomPropertyText;
    UTF16String name_;
    UTF16String text_;
    int integer_ = 0;
    double real_ = 0.0;
    bool boolean_ = false;
    std::tm date_{};
};

} // namespace ZYL
