/*
 * Builds typed properties and reads them back strictly by type. Each typed factory gets its type
 * and name from OfType and then fills the one value field belonging to that type, while the other
 * fields keep their defaults. A Property overload tests the type code before it writes anything,
 * so on a mismatch the caller's name and value stay as they were. No conversion takes place: an
 * integer property does not read as a real.
 */
#include "platform/host/CustomProperty.h"

namespace ZYL
{

CustomProperty CustomProperty::Text(const UTF16String& name, const UTF16String& value)
{
    CustomProperty p = OfType(eCustomPropertyText, name);
    p.text_ = value;
    return p;
}

CustomProperty CustomProperty::Integer(const UTF16String& name, int value)
{
    CustomProperty p = OfType(eCustomPropertyInteger, name);
    p.integer_ = value;
    return p;
}

CustomProperty CustomProperty::Real(const UTF16String& name, double value)
{
    CustomProperty p = OfType(eCustomPropertyReal, name);
    p.real_ = value;
    return p;
}

CustomProperty CustomProperty::Boolean(const UTF16String& name, bool value)
{
    CustomProperty p = OfType(eCustomPropertyBoolean, name);
    p.boolean_ = value;
    return p;
}

CustomProperty CustomProperty::Date(const UTF16String& name, const std::tm& value)
{
    CustomProperty p = OfType(eCustomPropertyDate, name);
    p.date_ = value;
    return p;
}

// The code is not checked against the enum: one outside it makes a property that no overload
// answers. With a known type, the value reads as that type's default, such as 0 for an integer.
CustomProperty CustomProperty::OfType(CustomPropertyTypeEnum type, const UTF16String& name)
{
    CustomProperty p;
    p.type_ = type;
    p.name_ = name;
    return p;
}

IsValueSpecifiedEnum CustomProperty::Property(UTF16String& name, UTF16String& value) const
{
    if (type_ != eCustomPropertyText)
        return eValueNotSpecified;
    name = name_;
    value = text_;
    return eValueSpecified;
}

IsValueSpecifiedEnum CustomProperty::Property(UTF16String& name, int& value) const
{
    if (type_ != eCustomPropertyInteger)
        return eValueNotSpecified;
    name = name_;
    value = integer_;
    return eValueSpecified;
}

IsValueSpecifiedEnum CustomProperty::Property(UTF16String& name, double& value) const
{
    if (type_ != eCustomPropertyReal)
        return eValueNotSpecified;
    name = name_;
    value = real_;
    return eValueSpecified;
}

// The reference parameter keeps the choice of overload exact: an int variable cannot bind to
// bool&, so it reaches the integer overload instead.
IsValueSpecifiedEnum CustomProperty::Property(UTF16String& name, bool& value) const
{
    if (type_ != eCustomPropertyBoolean)
        return eValueNotSpecified;
    name = name_;
    value = boolean_;
    return eValueSpecified;
}

IsValueSpecifiedEnum CustomProperty::Property(UTF16String& name, std::tm& value) const
{
    if (type_ != eCustomPropertyDate)
        return eValueNotSpecified;
    name = name_;
    value = date_;
    return eValueSpecified;
}

} // namespace ZYL
