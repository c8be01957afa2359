/*
 * Wraps a semantic PMI record as extension data and reads it back, checking the type id and then
 * the actual class.
 */
#include "platform/host/SemanticPMIRecord.h"

#include "platform/host/IObject.h"

namespace ZYL
{
namespace PMI3DAExtensionData
{

ExtensionDataContent SemanticPMIRecord::AsExtensionDataContent() const
{
    // The content gets its own copy of the tables, so later Add calls on this record do not reach
    // it.
    return ExtensionDataContent(kTypeId, std::make_shared<const SemanticPMIRecord>(*this));
}

const SemanticPMIRecord*
SemanticPMIRecord::FromExtensionDataContent(const ExtensionDataContent& content)
{
    if (content.TypeId() != UTF8String(kTypeId))
        return nullptr;
    return dynamic_cast<const SemanticPMIRecord*>(content.Record());
}

std::shared_ptr<const SemanticPMIRecord> SemanticPMIRecord::Of(const IObject* object)
{
    if (object == nullptr)
        return nullptr;
    ExtensionDataContent content;
    if (object->ExtensionDataByTypeId(kTypeId, content) != eValueSpecified)
        return nullptr;
    const SemanticPMIRecord* record = FromExtensionDataContent(content);
    if (record == nullptr)
        return nullptr;
    // The found record is reached through the local content, so it is copied for the result to
    // outlive this call.
    return std::make_shared<const SemanticPMIRecord>(*record);
}

} // namespace PMI3DAExtensionData
} // namespace ZYL
