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
#include <memory>
#include <vector>

namespace ZYL
{

class EditablePolygon : public IPolygon
{
public:
    unsigned VertexCount() const override { return vertexCount_; }
    const uint32_t* VertexIndices() const override
    {
        return hasVertexList_ ? Usable(VertexList(), vertexCountGiven_) : nullptr;
    }
    const uint32_t* NormalIndices() const override
    {
        return hasNormalList_ ? Usable(NormalList(), normalCountGiven_) : nullptr;
    }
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
    std::vector<uint32_t> VertexIndexList() const;
    std::vector<uint32_t> NormalIndexList() const;
    unsigned TextureListsPerSetGiven() const { return extra_ ? extra_->textureListsPerSet : 0; }
    // The set index of texture list k and list k itself (std::out_of_range beyond the lists).
    uint32_t TextureSetIndexAt(unsigned k) const { return TextureAt(k).setIndex; }
    const std::vector<uint32_t>& TextureIndexList(unsigned k) const { return TextureAt(k).indices; }

private:
    friend class PolygonFactory;
    explicit EditablePolygon(unsigned vertexCount) : vertexCount_(vertexCount) {}
    ~EditablePolygon() override = default;

    // Lists of up to kInline indices are kept in the polygon itself: a mesh may hold millions
    // of triangles, and one allocation each is what they cost.
    static constexpr unsigned kInline = 3;

    struct TextureList
    {
        uint32_t setIndex;
        std::vector<uint32_t> indices;
    };
    // What few polygons have: longer lists and texture indices.
    struct Extra
    {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> normals;
        unsigned textureListsPerSet = 0;
        std::vector<TextureList> textureSets;
    };

    const uint32_t* Usable(const uint32_t* list, size_t size) const
    {
        return size == 0 || size < vertexCount_ ? nullptr : list;
    }
    // The lists as set, when set (hasVertexList_, hasNormalList_).
    const uint32_t* VertexList() const
    {
        return vertexCountGiven_ <= kInline ? inline_ : extra_->vertices.data();
    }
    const uint32_t* NormalList() const
    {
        return normalCountGiven_ <= kInline ? inline_ + kInline : extra_->normals.data();
    }
    Extra& TakeExtra();
    const TextureList& TextureAt(unsigned k) const;

    unsigned vertexCount_;
    unsigned vertexCountGiven_ = 0;
    unsigned normalCountGiven_ = 0;
    bool hasVertexList_ = false;
    bool hasNormalList_ = false;
    uint32_t inline_[2 * kInline] = {};
    std::unique_ptr<Extra> extra_;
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
