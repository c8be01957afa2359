// Helpers of the B-rep exporter suites: reading back what the registry holds for a brep, and
// walking the toolkit topology.
#pragma once

#include "GeometryTestFixture.h"
#include "export/JTUtilHelper.h"
#include "platform/jtk/JtkEntityFactory.h"

#include <set>
#include <vector>

// The entities registered under id, in order; empty when nothing is.
inline std::vector<JtkEntity*> Registered(const ZYL::JTUtilHelper& registry, const char* id)
{
    // The smart pointers in this list end with the function; the raw pointers returned hold no
    // reference, so use them only while the registry lives.
    std::vector<JtkEntityPtr<JtkEntity>> list;
    std::vector<JtkEntity*> entities;
    if (!registry.FindJTEntityList(ZYL::UTF8String(id), list))
        return entities;
    for (const JtkEntityPtr<JtkEntity>& entity : list)
        entities.push_back(entity.get());
    return entities;
}

// Keeps the shell's own order, which the suites index by: faces[3] of the block is checked as
// "face3".
inline std::vector<JtkFace*> FacesOf(const JtkShell* shell)
{
    std::vector<JtkFace*> faces;
    for (int f = 0; f < shell->numFaces(); ++f)
        faces.push_back(static_cast<JtkFace*>(shell->getFace(f)));
    return faces;
}

// Every face of every region in entities.
inline std::vector<JtkFace*> AllFaces(const std::vector<JtkEntity*>& entities)
{
    std::vector<JtkFace*> faces;
    for (JtkEntity* entity : entities)
    {
        // A wire body registers wires instead of regions; skipping them here also keeps the
        // downcast below valid.
        if (!entity->isOfType(JtkEntity::kRegion))
            continue;
        auto* region = static_cast<JtkRegion*>(entity);
        for (int s = 0; s < region->numShells(); ++s)
            for (JtkFace* face : FacesOf(region->getShell(s)))
                faces.push_back(face);
    }
    return faces;
}

// Loop order matters to callers: the cone's closing coedge is expected at index 2 of four.
inline std::vector<JtkCoedge*> CoedgesOf(const JtkLoop* loop)
{
    std::vector<JtkCoedge*> coedges;
    for (int c = 0; c < loop->numCoedges(); ++c)
        coedges.push_back(loop->getCoedge(c));
    return coedges;
}

// An edge shared by two faces is reached once through each: the block's 6 faces with 4 coedges
// each give 24 entries for 12 edges.
inline std::vector<JtkCoedge*> AllCoedges(const std::vector<JtkFace*>& faces)
{
    std::vector<JtkCoedge*> coedges;
    for (const JtkFace* face : faces)
        for (int l = 0; l < face->numLoops(); ++l)
            for (JtkCoedge* coedge : CoedgesOf(face->getLoop(l)))
                coedges.push_back(coedge);
    return coedges;
}

inline std::vector<double> PointOf(const JtkVertex* vertex)
{
    // The vertex must have a point, as it is read without a null check.
    const JtkPoint* p = vertex->getPoint();
    return {p->x(), p->y(), p->z()};
}
