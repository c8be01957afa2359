/*
 * Copies the caller's float arrays into the record and hands out snapshots of it, which a run-time
 * cast turns back into the record.
 */
#include "platform/host/JTPrimData.h"

namespace ZYL
{
namespace JTPrimExtensionData
{
namespace
{

std::vector<float> Copy(const float* values, int count)
{
    if (values == nullptr || count <= 0)
        return {};
    return std::vector<float>(values, values + count);
}

} // namespace

void JTPrimData::AddSet(const float* first, int firstCount, const float* second, int secondCount,
                        const float* third, int thirdCount)
{
    sets_.push_back(
        Set{Copy(first, firstCount), Copy(second, secondCount), Copy(third, thirdCount)});
}

ExtensionDataContent JTPrimData::AsExtensionDataContent() const
{
    // The copy is made here, so sets added to this record later do not reach the content.
    return ExtensionDataContent(UTF8String(kTypeId), std::make_shared<JTPrimData>(*this));
}

const JTPrimData* JTPrimData::FromExtensionDataContent(const ExtensionDataContent& content)
{
    // Decided by the record's actual class; the type id is not consulted.
    return dynamic_cast<const JTPrimData*>(content.Record());
}

} // namespace JTPrimExtensionData
} // namespace ZYL
