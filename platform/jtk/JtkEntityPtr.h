// JtkEntityPtr<T>: a holder of one toolkit reference.
//
// Holding a reference-counted entity (isOfSubType(2)) takes one reference and dropping it
// releases that reference; an entity that is not reference counted is held without one (the
// toolkit owns it). Copies take their own reference.
#pragma once

#include "platform/jtk/JtkEntity.h"

#include <type_traits>
#include <utility>

template <typename T> class JtkEntityPtr
{
public:
    JtkEntityPtr() = default;
    JtkEntityPtr(T* entity) : m_entity(entity) { JtkAcquireReference(asEntity()); }
    JtkEntityPtr(const JtkEntityPtr& other) : JtkEntityPtr(other.m_entity) {}
    JtkEntityPtr(JtkEntityPtr&& other) noexcept : m_entity(other.m_entity)
    {
        other.m_entity = nullptr;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    JtkEntityPtr(const JtkEntityPtr<U>& other) : JtkEntityPtr(other.get())
    {
    }
    ~JtkEntityPtr() { JtkReleaseReference(asEntity()); }

    JtkEntityPtr& operator=(const JtkEntityPtr& other)
    {
        JtkEntityPtr copy(other);
        swap(copy);
        return *this;
    }
    JtkEntityPtr& operator=(JtkEntityPtr&& other) noexcept
    {
        JtkEntityPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    JtkEntityPtr& operator=(T* entity)
    {
        JtkEntityPtr copy(entity);
        swap(copy);
        return *this;
    }

    T* get() const { return m_entity; }
    T* operator->() const { return m_entity; }
    T& operator*() const { return *m_entity; }
    explicit operator bool() const { return m_entity != nullptr; }
    bool operator==(const JtkEntityPtr& other) const { return m_entity == other.m_entity; }
    bool operator!=(const JtkEntityPtr& other) const { return m_entity != other.m_entity; }
    bool operator<(const JtkEntityPtr& other) const { return m_entity < other.m_entity; }

    void swap(JtkEntityPtr& other) noexcept { std::swap(m_entity, other.m_entity); }

private:
    JtkEntity* asEntity() const { return m_entity; }

    T* m_entity = nullptr;
};
