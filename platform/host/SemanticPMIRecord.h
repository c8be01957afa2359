// SemanticPMIRecord: the extension data record in which host objects (bodies and annotation
// callouts) carry semantic PMI: the semantic objects by semantic id, and for each annotation
// callout the semantic data translated for it.
//
// The record is built with the Add functions and handed out as an ExtensionDataContent under
// kTypeId; SemanticExtensionDataCache reads it back from the objects that carry it.
//
//   PMI3DAExtensionData::SemanticPMIRecord pmi;
//   pmi.AddObject<DimensionalSize>("size-1", u"10 +/-0.1");
//   pmi.AddCalloutData("callout-1").AddDimensionalSizeId("size-1");
//   body.SetExtensionData(pmi.AsExtensionDataContent());
#pragma once

#include "platform/host/ExtensionDataContent.h"
#include "platform/host/PMIBase.h"
#include "platform/host/SemanticExtensionData.h"

#include <map>
#include <memory>

namespace ZYL
{

class IObject;

namespace PMI3DAExtensionData
{

class SemanticPMIRecord : public ExtensionDataRecord
{
public:
    // The extension type id of the record (ours).
    static constexpr const char* kTypeId = "5C0E9A41-7B2D-4F38-A6E1-93D2B7C4F0AE";

    using ObjectTable = std::map<UTF8String, std::shared_ptr<const PMIBase>>;
    using CalloutTable = std::map<UTF8String, SemanticExtensionData>;

    // Adds a semantic object of kind Kind under id; an id already present keeps its object.
    template <class Kind>
    SemanticPMIRecord& AddObject(const UTF8String& id, const UTF16String& description)
    {
        objects_.emplace(id, std::make_shared<const Kind>(id, description));
        return *this;
    }
    // The semantic data of calloutId, made empty on first use.
    SemanticExtensionData& AddCalloutData(const UTF8String& calloutId)
    {
        return callouts_[calloutId];
    }

    const ObjectTable& Objects() const { return objects_; }
    const CalloutTable& Callouts() const { return callouts_; }

    // A content sharing a copy of this record, under kTypeId.
    ExtensionDataContent AsExtensionDataContent() const;
    // The record inside content, or null when content holds none.
    static const SemanticPMIRecord* FromExtensionDataContent(const ExtensionDataContent& content);
    // The record object carries (copied out of its extension data), or null.
    static std::shared_ptr<const SemanticPMIRecord> Of(const IObject* object);

private:
    ObjectTable objects_;
    CalloutTable callouts_;
};

} // namespace PMI3DAExtensionData
} // namespace ZYL
