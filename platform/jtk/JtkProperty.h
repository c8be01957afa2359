// JtkProperty: one key/value property of a node: text, integer, float or date.
//
// Date months count 0-11. The trailing integers the factory received are kept as they came.
// Two properties compare equal when key, kind and value are equal (trailing integers aside).
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <array>
#include <cstdint>

class JtkProperty : public JtkRefCounted
{
public:
    enum Kind : int
    {
        kText = 0,
        kInt = 1,
        kFloat = 2,
        kDate = 3
    };

    TypeID typeID() const override { return kProperty; }

    const JtkString& getKey() const { return m_key; }
    Kind getKind() const { return m_kind; }
    const JtkString& getText() const { return m_text; }
    int getInt() const { return m_int; }
    float getFloat() const { return m_float; }
    // year, month (0-11), day, hour, minute, second
    void getDate(int16_t& year, int16_t& month, int16_t& day, int16_t& hour, int16_t& minute,
                 int16_t& second) const;
    const std::array<int16_t, 6>& date() const { return m_date; }
    // The trailing integers of the factory call (two for most kinds, three for dates).
    const std::array<int, 3>& trailing() const { return m_trailing; }

    bool operator==(const JtkProperty& other) const;
    bool operator!=(const JtkProperty& other) const { return !(*this == other); }

private:
    friend class JtkEntityFactory;
    JtkProperty(const JtkString& key, Kind kind) : m_key(key), m_kind(kind) {}

    JtkString m_key;
    Kind m_kind;
    JtkString m_text;
    int m_int = 0;
    float m_float = 0.0f;
    std::array<int16_t, 6> m_date{};
    std::array<int, 3> m_trailing{};
};
