// MemoryBrep: an in-memory B-rep body: body and fallback types, styles of the body and of
// single faces (by face data id), and the topology, which the brep owns (MemoryBodyData.h).
// A new brep is a solid (body type 2, fallback 2) with empty topology. MemoryBrepShapes.h
// builds whole bodies into it. Semantic PMI is attached as extension data:
//   model.AddBrep("body").SetSemanticPMI(record);
//
// Switchboard: a switch on "IBrep::BodyData" under the brep's id makes BodyData() null.
#pragma once

#include "platform/host/IBrep.h"
#include "platform/host/SemanticPMIRecord.h"
#include "platform/host/memory/MemoryBodyData.h"
#include "platform/host/memory/MemoryObject.h"

#include <optional>

namespace ZYL
{

class MemoryBrep : public MemoryGeometry<MemoryBrep, IBrep>
{
public:
    explicit MemoryBrep(const UTF8String& id) : MemoryGeometry(id) {}

    IBodyData* BodyData() const override
    {
        if (HostSwitchboard::Forced("IBrep::BodyData", id()))
            return nullptr;
        return body_.get();
    }
    int BodyType() const override { return bodyType_; }
    int FallbackBodyType() const override { return fallbackType_; }
    const SubEntityStylesMap* StylesMap() const override
    {
        return stylesMap_ ? &*stylesMap_ : nullptr;
    }

    MemoryBodyData& Body() { return *body_; }
    MemoryBrep& SetBodyType(int bodyType, int fallbackType = 2)
    {
        bodyType_ = bodyType;
        fallbackType_ = fallbackType;
        return *this;
    }
    // Semantic PMI travels as extension data of the body.
    MemoryBrep& SetSemanticPMI(const PMI3DAExtensionData::SemanticPMIRecord& record)
    {
        return SetExtensionData(record.AsExtensionDataContent());
    }
    MemoryBrep& SetFaceStyles(const UTF8String& faceDataId, const IdSet& styles)
    {
        if (!stylesMap_)
            stylesMap_.emplace();
        (*stylesMap_)[faceDataId] = styles;
        return *this;
    }

private:
    std::unique_ptr<MemoryBodyData> body_ = std::make_unique<MemoryBodyData>();
    int bodyType_ = 2;
    int fallbackType_ = 2;
    std::optional<SubEntityStylesMap> stylesMap_;
};

} // namespace ZYL
