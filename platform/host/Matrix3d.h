// Matrix3d: a 4 x 4 homogeneous matrix of the host (rotation, scaling and translation).
//
// Conventions: the matrix acts on column vectors, p' = M p, so the translation sits in
// column 3 (Element(0, 3), Element(1, 3), Element(2, 3)) and the last row of an affine
// matrix is (0, 0, 0, 1). A default matrix is the identity.
//
// a.Transform(b) turns a into the map "first a, then b" (the product b * a in matrix
// notation). With a scaling s and a placement m, s.Transform(m) scales in the local unit
// and then places, so the placement's translation is not scaled.
#pragma once

namespace ZYL
{

class Matrix3d
{
public:
    Matrix3d();

    double Element(int row, int column) const { return m_[row][column]; }
    void SetElement(int row, int column, double value) { m_[row][column] = value; }

    // Exactly the identity.
    bool IsIdentity() const;
    static bool IsIdentity(const Matrix3d& m) { return m.IsIdentity(); }

    void SetIdentity();
    // Replaces the matrix with a uniform scaling by factor.
    void SetScalingTransf(double factor);
    // Replaces the matrix with a translation by (x, y, z).
    void SetTranslationTransf(double x, double y, double z);
    // Makes this the map "first this, then next".
    Matrix3d& Transform(const Matrix3d& next);
    // Writes the inverse and answers true; answers false for a singular matrix and leaves
    // inverse untouched.
    bool Invert(Matrix3d& inverse) const;

    // The 16 values in column-major order (index 4 * column + row): translation at 12..14.
    void ToColumnMajor(double values[16]) const;
    static Matrix3d FromColumnMajor(const double values[16]);
    // From values[row][column].
    static Matrix3d FromRows(const double values[4][4]);

    friend bool operator==(const Matrix3d& a, const Matrix3d& b);
    friend bool operator!=(const Matrix3d& a, const Matrix3d& b) { return !(a == b); }

private:
    double m_[4][4];
};

} // namespace ZYL
