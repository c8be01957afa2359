// JtkPMIVisualEntity (type 94): a PMI entity that can be drawn: visual polygons (filled text
// and symbols), visual polylines (leaders, frames, stroked text) and a visual frame (the
// annotation plane's origin, a point on its x axis and one on its y axis).
//
// The entity copies every array it is given and keeps the arguments of every call, in order,
// so that each value stays readable. The array lengths follow from the counts:
//
//   polygons: groups numGroupNumbers ints, faceOffsets numFaceOffsets ints, indices
//     faceOffsets[last] ints, vertices numVertices * dimension floats, normals (optional) as
//     many, colours (optional) numVertices * 3 floats. groups holds pairs (end position in
//     faceOffsets, face kind). The three flags are: normals given per vertex, colours given per
//     vertex, texture coordinates given; texture coordinates themselves are not kept.
//   polylines: offsets numOffsets ints (0, then the running point count), groups
//     numGroupNumbers ints, points offsets[last] * dimension doubles; auxiliary ints, styles and
//     colours (each optional) one per polyline, colours colorComponents doubles each.
//
// A call with inconsistent counts (negative, offsets that fall, an index outside the vertices)
// is refused: it answers 0, keeps nothing and is reported.
#pragma once

#include "platform/jtk/JtkPMIEntity.h"

#include <array>
#include <vector>

// The line style of a visual polyline.
enum JtkPMIPolylineStyle : int
{
    JtkPMIPolylineSolid = 0,
    JtkPMIPolylineDashed = 1,
    JtkPMIPolylineDotted = 2,
    JtkPMIPolylineDashDot = 3,
    JtkPMIPolylineDashDotDot = 4,
    JtkPMIPolylineCentre = 5,
    JtkPMIPolylinePhantom = 6,
    JtkPMIPolylineHidden = 7,
};

class JtkPMIVisualEntity : public JtkPMIEntity
{
public:
    struct PolygonData
    {
        int dimension = 0;
        int numFaceOffsets = 0;
        int numGroupNumbers = 0;
        int numVertices = 0;
        std::vector<int> groups;
        std::vector<int> faceOffsets;
        std::vector<int> indices;
        bool normalsPerVertex = false;
        bool colorsPerVertex = false;
        bool textured = false;
        std::vector<float> vertices;
        bool hasNormals = false;
        std::vector<float> normals;
        bool hasColors = false;
        std::vector<float> colors;
        bool hasTextureCoords = false;
    };
    struct Polylines
    {
        int dimension = 0;
        int numOffsets = 0;
        int numGroupNumbers = 0;
        std::vector<int> offsets;
        std::vector<int> groups;
        std::vector<double> points;
        bool hasAuxiliary = false;
        std::vector<int> auxiliary;
        bool hasStyles = false;
        std::vector<JtkPMIPolylineStyle> styles;
        int colorComponents = 0;
        bool hasColors = false;
        std::vector<double> colors;
    };
    using Frame = std::array<double, 9>; // origin, x point, y point

    TypeID typeID() const override { return kPMIVisualEntity; }

    int setVisualPolygonData(int dimension, int numFaceOffsets, int numGroupNumbers,
                             int numVertices, const int* groups, const int* faceOffsets,
                             const int* indices, bool normalsPerVertex, bool colorsPerVertex,
                             bool textured, const float* vertices, const float* normals,
                             const float* colors, const float* textureCoords);
    int setVisualPolylines(int dimension, int numOffsets, int numGroupNumbers, const int* offsets,
                           const int* groups, const double* points, const int* auxiliary,
                           const JtkPMIPolylineStyle* styles, int colorComponents,
                           const double* colors);
    int setVisualFrame(double originX, double originY, double originZ, double xPointX,
                       double xPointY, double xPointZ, double yPointX, double yPointY,
                       double yPointZ);

    // Every accepted call, in order.
    const std::vector<PolygonData>& visualPolygonData() const { return m_polygons; }
    const std::vector<Polylines>& visualPolylines() const { return m_polylines; }
    const std::vector<Frame>& visualFrames() const { return m_frames; }

protected:
    JtkPMIVisualEntity() = default;

private:
    std::vector<PolygonData> m_polygons;
    std::vector<Polylines> m_polylines;
    std::vector<Frame> m_frames;
};
