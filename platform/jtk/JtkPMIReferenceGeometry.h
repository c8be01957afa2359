// JtkPMIReferenceGeometry (type 129) and its kinds: construction geometry shown with a model:
// reference points (130), axes (131, from a first to a second point) and planes (132, a
// rectangle of four corner points in order).
//
// Reference geometry has its own small material (diffuse, ambient, emission and specular
// colours as RGBA 0-1, shininess as given), a draw style (type and width) and a visibility
// (1 shown, 0 hidden). Every value is kept as last set; a value never set reads as absent, and
// the toolkit's defaults then apply.
#pragma once

#include "platform/jtk/JtkPMIVisualEntity.h"

#include <array>
#include <optional>

// How reference geometry is drawn: 0 solid, 1 dashed, 2 dotted, 3 long dash and dot,
// 4 invisible, 5 centre line, 6 dash and dot.
using JtkPMIRefGeomDrawType = int;

class JtkPMIReferenceGeometry : public JtkPMIVisualEntity
{
public:
    using Rgba = std::array<double, 4>;

    TypeID typeID() const override { return kPMIReferenceGeometry; }

    int setMaterialDiffuseColour(double red, double green, double blue, double alpha);
    int setMaterialAmbientColour(double red, double green, double blue, double alpha);
    int setMaterialEmissionColour(double red, double green, double blue, double alpha);
    int setMaterialSpecularColour(double red, double green, double blue, double alpha);
    int setMaterialShininess(double shininess);
    int setDrawStyleType(JtkPMIRefGeomDrawType type);
    int setDrawStyleWidth(double width);
    int setVisibility(int visible);

    const std::optional<Rgba>& materialDiffuseColour() const { return m_diffuse; }
    const std::optional<Rgba>& materialAmbientColour() const { return m_ambient; }
    const std::optional<Rgba>& materialEmissionColour() const { return m_emission; }
    const std::optional<Rgba>& materialSpecularColour() const { return m_specular; }
    const std::optional<double>& materialShininess() const { return m_shininess; }
    const std::optional<JtkPMIRefGeomDrawType>& drawStyleType() const { return m_drawType; }
    const std::optional<double>& drawStyleWidth() const { return m_drawWidth; }
    const std::optional<int>& visibility() const { return m_visibility; }

protected:
    JtkPMIReferenceGeometry() = default;

private:
    std::optional<Rgba> m_diffuse;
    std::optional<Rgba> m_ambient;
    std::optional<Rgba> m_emission;
    std::optional<Rgba> m_specular;
    std::optional<double> m_shininess;
    std::optional<JtkPMIRefGeomDrawType> m_drawType;
    std::optional<double> m_drawWidth;
    std::optional<int> m_visibility;
};

class JtkPMIReferencePoint : public JtkPMIReferenceGeometry
{
public:
    TypeID typeID() const override { return kPMIReferencePoint; }

    int setPoint(double x, double y, double z);
    const std::optional<std::array<double, 3>>& getPoint() const { return m_point; }

private:
    friend class JtkPMIEntity;
    JtkPMIReferencePoint() = default;

    std::optional<std::array<double, 3>> m_point;
};

class JtkPMIReferenceAxis : public JtkPMIReferenceGeometry
{
public:
    TypeID typeID() const override { return kPMIReferenceAxis; }

    // The first point, then the second.
    int setAxis(double x1, double y1, double z1, double x2, double y2, double z2);
    const std::optional<std::array<double, 6>>& getAxis() const { return m_axis; }

private:
    friend class JtkPMIEntity;
    JtkPMIReferenceAxis() = default;

    std::optional<std::array<double, 6>> m_axis;
};

class JtkPMIReferencePlane : public JtkPMIReferenceGeometry
{
public:
    TypeID typeID() const override { return kPMIReferencePlane; }

    // Four corners, each x, y, z, in order round the rectangle.
    int setPlane(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                 double y3, double z3, double x4, double y4, double z4);
    const std::optional<std::array<double, 12>>& getPlane() const { return m_plane; }

private:
    friend class JtkPMIEntity;
    JtkPMIReferencePlane() = default;

    std::optional<std::array<double, 12>> m_plane;
};
