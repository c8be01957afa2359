#include "platform/jtk/JtkPMIReferenceGeometry.h"

int JtkPMIReferenceGeometry::setMaterialDiffuseColour(double red, double green, double blue,
                                                      double alpha)
{
    m_diffuse = Rgba{red, green, blue, alpha};
    return 1;
}

int JtkPMIReferenceGeometry::setMaterialAmbientColour(double red, double green, double blue,
                                                      double alpha)
{
    m_ambient = Rgba{red, green, blue, alpha};
    return 1;
}

int JtkPMIReferenceGeometry::setMaterialEmissionColour(double red, double green, double blue,
                                                       double alpha)
{
    m_emission = Rgba{red, green, blue, alpha};
    return 1;
}

int JtkPMIReferenceGeometry::setMaterialSpecularColour(double red, double green, double blue,
                                                       double alpha)
{
    m_specular = Rgba{red, green, blue, alpha};
    return 1;
}

int JtkPMIReferenceGeometry::setMaterialShininess(double shininess)
{
    m_shininess = shininess;
    return 1;
}

int JtkPMIReferenceGeometry::setDrawStyleType(JtkPMIRefGeomDrawType type)
{
    m_drawType = type;
    return 1;
}

int JtkPMIReferenceGeometry::setDrawStyleWidth(double width)
{
    m_drawWidth = width;
    return 1;
}

int JtkPMIReferenceGeometry::setVisibility(int visible)
{
    m_visibility = visible;
    return 1;
}

int JtkPMIReferencePoint::setPoint(double x, double y, double z)
{
    m_point = std::array<double, 3>{x, y, z};
    return 1;
}

int JtkPMIReferenceAxis::setAxis(double x1, double y1, double z1, double x2, double y2, double z2)
{
    m_axis = std::array<double, 6>{x1, y1, z1, x2, y2, z2};
    return 1;
}

int JtkPMIReferencePlane::setPlane(double x1, double y1, double z1, double x2, double y2, double z2,
                                   double x3, double y3, double z3, double x4, double y4, double z4)
{
    m_plane = std::array<double, 12>{x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4};
    return 1;
}
