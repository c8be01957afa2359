/*
 * Stores the index lists of a polygon and counts how many polygons are made and released. Vertex
 * and normal lists of up to three indices sit in the object; longer ones and texture lists go to a
 * block allocated on first need. The setters record the count they were given even when no list is
 * stored, and the readers use that count to find the right storage.
 */
#include "platform/host/EditablePolygon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ZYL
{
namespace
{

// The difference between the two counts is the number of polygons still alive, since the private
// destructor leaves Release as the way to free one.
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
    return extra_ ? static_cast<unsigned>(extra_->textureSets.size()) : 0u;
}

const uint32_t* EditablePolygon::TextureVertexIndices(unsigned setIndex) const
{
    if (!extra_)
        return nullptr;
    for (const TextureList& list : extra_->textureSets)
    {
        // The first list with a matching set index wins. A list shorter than the vertex count
        // still yields null, although TextureSetCount includes it.
        if (list.setIndex == setIndex)
            return Usable(list.indices.data(), list.indices.size());
    }
    return nullptr;
}

EditablePolygon::Extra& EditablePolygon::TakeExtra()
{
    if (!extra_)
        extra_ = std::make_unique<Extra>();
    return *extra_;
}

const EditablePolygon::TextureList& EditablePolygon::TextureAt(unsigned k) const
{
    if (!extra_)
        throw std::out_of_range("EditablePolygon: no texture list " + std::to_string(k));
    return extra_->textureSets.at(k);
}

void EditablePolygon::SetVertexIndices(unsigned count, const uint32_t* indices)
{
    vertexCountGiven_ = count;
    hasVertexList_ = indices != nullptr && count > 0;
    if (!hasVertexList_)
        return;
    // This test must match the one in VertexList: three indices go inline, four go to the extra
    // block, and the reader picks the place from the count alone.
    if (count <= kInline)
        std::copy(indices, indices + count, inline_);
    else
        TakeExtra().vertices = Copy(count, indices);
}

void EditablePolygon::SetNormalIndices(unsigned count, const uint32_t* indices)
{
    normalCountGiven_ = count;
    hasNormalList_ = indices != nullptr && count > 0;
    if (!hasNormalList_)
        return;
    // Normals take the second half of the inline array, entries 3 to 5, so they never overwrite
    // the vertices.
    if (count <= kInline)
        std::copy(indices, indices + count, inline_ + kInline);
    else
        TakeExtra().normals = Copy(count, indices);
}

std::vector<uint32_t> EditablePolygon::VertexIndexList() const
{
    return hasVertexList_ ? Copy(vertexCountGiven_, VertexList()) : std::vector<uint32_t>();
}

std::vector<uint32_t> EditablePolygon::NormalIndexList() const
{
    return hasNormalList_ ? Copy(normalCountGiven_, NormalList()) : std::vector<uint32_t>();
}

void EditablePolygon::SetTextureVertexIndices(unsigned setCount, unsigned listsPerSet,
                                              const uint32_t* setIndices, unsigned indexCount,
                                              const uint32_t* indices)
{
    Extra& extra = TakeExtra();
    extra.textureListsPerSet = listsPerSet;
    extra.textureSets.clear();
    // Earlier lists are already cleared here, so a call refused at this point leaves the polygon
    // without texture lists.
    if (listsPerSet != 1 || setIndices == nullptr || indices == nullptr)
        return;
    for (unsigned k = 0; k < setCount; ++k)
    {
        // With three indices per set, the list for k = 1 starts at entry 3. The cast widens the
        // product where size_t is larger than unsigned.
        const uint32_t* list = indices + static_cast<size_t>(k) * indexCount;
        extra.textureSets.push_back(TextureList{setIndices[k], Copy(indexCount, list)});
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
    // A negative count cast directly to unsigned would become a huge vertex count.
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
