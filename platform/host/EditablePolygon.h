// EditablePolygon: a polygon that its maker fills index list by index list, and
// PolygonFactory, which makes one.
//
// A polygon made by PolygonFactory::Create is freed with Release() (never with delete: the
// mesh that keeps it hands it back that way). Every setter copies what it is given and also
// keeps the arguments of its last call, so that tests can see exactly what the maker passed.
// Index lists longer or shorter than the vertex count are kept as given; readers use
// VertexCount() entries only when the list has at least that many (else the list reads as
// absent).
#pragma once

#include "platform/host/IPolygon.h"

#include <cstddef>

#include <cstdint>
#include <vector>

namespace ZYL
{

class EditablePolygon : public IPolygon
{
public:
    unsigned VertexCount() const override { return vertexCount_; }
    const uint32_t* VertexIndices() const override { return Usable(vertexIndices_); }
    const uint32_t* NormalIndices() const override { return Usable(normalIndices_); }
    unsigned TextureSetCount() const override;
    const uint32_t* TextureVertexIndices(unsigned setIndex) const override;

    // count indices from indices (nothing for a null array).
    void SetVertexIndices(unsigned count, const uint32_t* indices);
    void SetNormalIndices(unsigned count, const uint32_t* indices);
    // Texture vertex indices for setCount texture vertex sets: setIndices names the sets, and
    // indices holds indexCount indices for each named set, one list after another.
    // listsPerSet says how many index lists each set gets; only 1 is supported, other values
    // store nothing.
    void SetTextureVertexIndices(unsigned setCount, unsigned listsPerSet,
                                 const uint32_t* setIndices, unsigned indexCount,
                                 const uint32_t* indices);
    // Frees the polygon.
    void Release();

    // What the setters received (for tests).
    unsigned VertexIndexCountGiven() const { return vertexCountGiven_; }
    unsigned NormalIndexCountGiven() const { return normalCountGiven_; }
    const std::vector<uint32_t>& VertexIndexList() const { return vertexIndices_; }
    const std::vector<uint32_t>& NormalIndexList() const { return normalIndices_; }
    unsigned TextureListsPerSetGiven() const { return textureListsPerSet_; }
    // The set index of texture list k and list k itself.
    uint32_t TextureSetIndexAt(unsigned k) const { return textureSets_.at(k).setIndex; }
    const std::vector<uint32_t>& TextureIndexList(unsigned k) const
    {
        return textureSets_.at(k).indices;
    }

private:
    friend class PolygonFactory;
    explicit EditablePolygon(unsigned vertexCount) : vertexCount_(vertexCount) {}
    ~EditablePolygon() override = default;

    const uint32_t* Usable(const std::vector<uint32_t>& list) const
    {
        return list.empty() || list.size() < vertexCount_ ? nullptr : list.data();
    }

    struct TextureList
    {
        uint32_t setIndex;
        std::vector<uint32_t> indices;
    };

    unsigned vertexCount_;
    unsigned vertexCountGiven_ = 0;
    unsigned normalCountGiven_ = 0;
    unsigned textureListsPerSet_ = 0;
    std::vector<uint32_t> vertexIndices_;
    std::vector<uint32_t> normalIndices_;
    std::vector<TextureList> textureSets_;
};

class PolygonFactory
{
public:
    // A new polygon of vertexCount vertices (a negative count gives 0), freed with Release().
    static EditablePolygon* Create(int vertexCount);
    // How many polygons Create made and Release freed since the process started (for tests
    // that check ownership).
    static unsigned long CreatedCount();
    static unsigned long ReleasedCount();
};

} // namespace ZYL
