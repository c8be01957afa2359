#include "platform/host/EditablePolygon.h"

namespace ZYL
{
namespace
{

unsigned long gCreated = 0;
unsigned long gReleased = 0;

std::vector<uint32_t> Copy(unsigned count, const uint32_t* indices)
{
    if (indices == nullptr)
        return {};
    return std::vector<uint32_t>(indices, indices + count);
}

} // namespace

unsigned EditablePolygon::TextureSetCount() const
{
    return static_cast<unsigned>(textureSets_.size());
}

const uint32_t* EditablePolygon::TextureVertexIndices(unsigned setIndex) const
{
    for (const TextureList& list : textureSets_)
    {
        if (list.setIndex == setIndex)
            return Usable(list.indices);
    }
    return nullptr;
}

void EditablePolygon::SetVertexIndices(unsigned count, const uint32_t* indices)
{
    vertexCountGiven_ = count;
    vertexIndices_ = Copy(count, indices);
}

void EditablePolygon::SetNormalIndices(unsigned count, const uint32_t* indices)
{
    normalCountGiven_ = count;
    normalIndices_ = Copy(count, indices);
}

void EditablePolygon::SetTextureVertexIndices(unsigned setCount, unsigned listsPerSet,
                                              const uint32_t* setIndices, unsigned indexCount,
                                              const uint32_t* indices)
{
    textureListsPerSet_ = listsPerSet;
    textureSets_.clear();
    if (listsPerSet != 1 || setIndices == nullptr || indices == nullptr)
        return;
    for (unsigned k = 0; k < setCount; ++k)
    {
        const uint32_t* list = indices + static_cast<size_t>(k) * indexCount;
        textureSets_.push_back(TextureList{setIndices[k], Copy(indexCount, list)});
    }
}

void EditablePolygon::Release()
{
    ++gReleased;
    delete this;
}

EditablePolygon* PolygonFactory::Create(int vertexCount)
{
    ++gCreated;
    return new EditablePolygon(vertexCount < 0 ? 0u : static_cast<unsigned>(vertexCount));
}

unsigned long PolygonFactory::CreatedCount()
{
    return gCreated;
}

unsigned long PolygonFactory::ReleasedCount()
{
    return gReleased;
}

} // namespace ZYL
