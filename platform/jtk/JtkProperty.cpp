/*
 * Copies a stored date out field by field, and compares two properties by the one value their
 * shared kind selects, so the value fields of the other kinds play no part.
 */
#include "platform/jtk/JtkProperty.h"

void JtkProperty::getDate(int16_t& year, int16_t& month, int16_t& day, int16_t& hour,
                          int16_t& minute, int16_t& second) const
{
    year = m_date[0];
    month = m_date[1];
    day = m_date[2];
    hour = m_date[3];
    minute = m_date[4];
    second = m_date[5];
}

bool JtkProperty::operator==(const JtkProperty& other) const
{
    if (m_key != other.m_key || m_kind != other.m_kind)
        return false;
    switch (m_kind)
    {
    case kText:
        return m_text == other.m_text;
    case kInt:
        return m_int == other.m_int;
    case kFloat:
        return m_float == other.m_float;
    case kDate:
        return m_date == other.m_date;
    }
    // A kind outside the four values compares unequal, even to itself.
    return false;
}
