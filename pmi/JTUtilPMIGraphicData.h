// JTUtilPMIGraphicData: the graphics of one host mesh or curve that draws part of a PMI
// annotation, kept in the array layout the toolkit's visual PMI data takes.
//
// The kinds are JTUtilPMIPolygonData (filled faces) and JTUtilPMIPolylineData (lines); the PMI
// exporter keeps them in its tables, owns them and deletes them through this base.
#pragma once

#include "pmi/JTUtilPMIBox.h"

class JtkPMIEntity;

namespace ZYL
{

class JTUtilPMIStyle;
class Transf;

class JTUtilPMIGraphicData
{
public:
    virtual ~JTUtilPMIGraphicData() = default;

    // Hands the arrays to entity as visual data (nothing when there is nothing to draw or the
    // entity cannot be drawn).
    virtual void ApplyTo(JtkPMIEntity* entity) = 0;
    // Colours (and, for lines, styles) the graphics from a PMI style.
    virtual void ApplyStyle(const JTUtilPMIStyle& style) = 0;
    // Adds every point, moved by transform, to box.
    virtual void ExtendBox(const Transf& transform, JTUtilPMIBox& box) const = 0;
};

} // namespace ZYL
