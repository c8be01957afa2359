// The common state of the in-memory host objects, as base templates that each concrete
// memory class derives from (Derived names the concrete class, so that the setters can
// return it for chaining; Base is the host interface it implements):
//
//   MemoryObject     id, label and extension data (any IObject)
//   MemoryUnits      the three IUnit answers (bases that include IUnit)
//   MemoryPlacement  transform and visibility (bases with ITransformable and IVisible)
//   MemoryGeometry   styles, net visibility and styles, tolerances (IGeometry bases)
//
// Every query with a specified/not-specified answer first asks the HostSwitchboard under
// "Interface::Operation" with the object's id ("IObject::ExtensionDataByTypeId",
// "IUnit::LengthUnit", "IUnit::DisplayAngleUnit", "IUnit::DisplayLengthUnit"); a switch on
// "ITransformable::Transform" makes Transform() answer null.
#pragma once

#include "platform/host/ExtensionDataContent.h"
#include "platform/host/HostSwitchboard.h"
#include "platform/host/IdSet.h"
#include "platform/host/IsValueSpecifiedEnum.h"
#include "platform/host/Matrix3d.h"
#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"
#include "platform/host/UnitTypeEnum.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

namespace ZYL
{

// The forced answer of the switchboard, as the answer type of the query.
template <class Answer>
std::optional<Answer> ForcedAnswer(const char* query, const UTF8String& id,
                                   long index = HostSwitchboard::kAnyIndex)
{
    if (auto forced = HostSwitchboard::Forced(query, id, index))
        return static_cast<Answer>(*forced);
    return std::nullopt;
}

// Writes value into out and answers specified when value is set; the switchboard may decide
// otherwise.
template <class T, class Out>
IsValueSpecifiedEnum AnswerIfSet(const char* query, const UTF8String& id,
                                 const std::optional<T>& value, Out& out)
{
    if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>(query, id))
        return *forced;
    if (!value)
        return eValueNotSpecified;
    out = *value;
    return eValueSpecified;
}

inline IdSet MakeIdSet(std::initializer_list<UTF8String> ids)
{
    IdSet set;
    for (const UTF8String& id : ids)
        set.AddWithoutUniquenessCheck(id);
    return set;
}

template <class Derived, class Base> class MemoryObject : public Base
{
public:
    explicit MemoryObject(const UTF8String& id) : id_(id) {}

    UTF8String Id() const override { return id_; }
    UTF16String Label() const override { return label_; }
    IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                               ExtensionDataContent& content) const override
    {
        if (auto forced = ForcedAnswer<IsValueSpecifiedEnum>("IObject::ExtensionDataByTypeId", id_))
            return *forced;
        auto found = extensionData_.find(typeId);
        if (found == extensionData_.end())
            return eValueNotSpecified;
        content = found->second;
        return eValueSpecified;
    }

    Derived& SetLabel(const UTF16String& label)
    {
        label_ = label;
        return self();
    }
    Derived& SetExtensionData(const ExtensionDataContent& content)
    {
        extensionData_[content.TypeId()] = content;
        return self();
    }

protected:
    Derived& self() { return static_cast<Derived&>(*this); }
    const UTF8String& id() const { return id_; }

private:
    UTF8String id_;
    UTF16String label_;
    std::map<UTF8String, ExtensionDataContent> extensionData_;
};

template <class Derived, class Base> class MemoryUnits : public MemoryObject<Derived, Base>
{
public:
    using MemoryObject<Derived, Base>::MemoryObject;

    IsValueSpecifiedEnum LengthUnit(UnitTypeEnum& unit) const override
    {
        return AnswerIfSet("IUnit::LengthUnit", this->id(), lengthUnit_, unit);
    }
    IsValueSpecifiedEnum DisplayAngleUnit(UnitTypeEnum& unit) const override
    {
        return AnswerIfSet("IUnit::DisplayAngleUnit", this->id(), angleUnit_, unit);
    }
    IsValueSpecifiedEnum DisplayLengthUnit(UnitTypeEnum& unit) const override
    {
        return AnswerIfSet("IUnit::DisplayLengthUnit", this->id(),
                           displayLengthUnit_ ? displayLengthUnit_ : lengthUnit_, unit);
    }

    // The display length unit follows the length unit unless set on its own.
    Derived& SetLengthUnit(UnitTypeEnum unit)
    {
        lengthUnit_ = unit;
        return this->self();
    }
    Derived& SetDisplayAngleUnit(UnitTypeEnum unit)
    {
        angleUnit_ = unit;
        return this->self();
    }
    Derived& SetDisplayLengthUnit(UnitTypeEnum unit)
    {
        displayLengthUnit_ = unit;
        return this->self();
    }

private:
    std::optional<UnitTypeEnum> lengthUnit_;
    std::optional<UnitTypeEnum> angleUnit_;
    std::optional<UnitTypeEnum> displayLengthUnit_;
};

template <class Derived, class Base> class MemoryPlacement : public MemoryUnits<Derived, Base>
{
public:
    using MemoryUnits<Derived, Base>::MemoryUnits;

    const Matrix3d* Transform() const override
    {
        if (HostSwitchboard::Forced("ITransformable::Transform", this->id()))
            return nullptr;
        return transform_.get();
    }
    bool IsVisible() const override { return visible_; }

    Derived& SetTransformMatrix(const Matrix3d& transform)
    {
        transform_ = std::make_unique<Matrix3d>(transform);
        return this->self();
    }
    Derived& ClearTransform()
    {
        transform_.reset();
        return this->self();
    }
    Derived& SetVisibility(bool visible)
    {
        visible_ = visible;
        return this->self();
    }

private:
    std::unique_ptr<Matrix3d> transform_;
    bool visible_ = true;
};

template <class Derived, class Base> class MemoryGeometry : public MemoryPlacement<Derived, Base>
{
public:
    using MemoryPlacement<Derived, Base>::MemoryPlacement;

    IdSet Styles() const override { return styles_; }
    bool IsNetVisible() const override { return netVisible_ ? *netVisible_ : this->IsVisible(); }
    IdSet NetStyles() const override { return netStyles_ ? *netStyles_ : styles_; }
    double LinearTolerance() const override { return linearTolerance_; }

    Derived& SetStyles(const IdSet& styles)
    {
        styles_ = styles;
        return this->self();
    }
    Derived& AddStyle(const UTF8String& styleId)
    {
        styles_.AddWithoutUniquenessCheck(styleId);
        return this->self();
    }
    Derived& SetNetVisibility(bool visible)
    {
        netVisible_ = visible;
        return this->self();
    }
    Derived& SetNetStyles(const IdSet& styles)
    {
        netStyles_ = styles;
        return this->self();
    }
    Derived& SetLinearTolerance(double tolerance)
    {
        linearTolerance_ = tolerance;
        return this->self();
    }

private:
    IdSet styles_;
    std::optional<bool> netVisible_;
    std::optional<IdSet> netStyles_;
    double linearTolerance_ = -1.0;
};

} // namespace ZYL
