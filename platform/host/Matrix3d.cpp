/*
 * Builds, composes, inverts and converts the matrix by loops over its 16 entries. The scaling and
 * translation setters start from the identity and so discard earlier contents, while Transform
 * accumulates. Composition and inversion work in local arrays and copy the result out last, so the
 * argument may be the matrix itself.
 */
#include "platform/host/Matrix3d.h"

#include <cmath>
#include <utility>

namespace ZYL
{

Matrix3d::Matrix3d()
{
    SetIdentity();
}

bool Matrix3d::IsIdentity() const
{
    // The comparison has no tolerance, so a product that differs from the identity by one rounding
    // error answers false.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_[r][c] != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

void Matrix3d::SetIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = r == c ? 1.0 : 0.0;
}

void Matrix3d::SetScalingTransf(double factor)
{
    SetIdentity();
    m_[0][0] = factor;
    m_[1][1] = factor;
    m_[2][2] = factor;
}

void Matrix3d::SetTranslationTransf(double x, double y, double z)
{
    SetIdentity();
    m_[0][3] = x;
    m_[1][3] = y;
    m_[2][3] = z;
}

Matrix3d& Matrix3d::Transform(const Matrix3d& next)
{
    // Column vectors: applying this first and next second is next * this.
    double product[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            // Scaling by 2, then translating by 5 along x, gives entry (0, 3) = 1 * 0 + 5 * 1 = 5;
            // the opposite order gives 2 * 5 = 10.
            for (int k = 0; k < 4; ++k)
                sum += next.m_[r][k] * m_[k][c];
            product[r][c] = sum;
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = product[r][c];
    return *this;
}

bool Matrix3d::Invert(Matrix3d& inverse) const
{
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m_[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }

    double scale = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            scale = std::fmax(scale, std::fabs(m_[r][c]));
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    // The threshold follows the largest entry: with a maximum of 1000, a pivot of at most 1e-11
    // counts as singular.
    const double tiny = scale * 1e-14;

    for (int col = 0; col < 4; ++col)
    {
        // Only rows from col downwards compete, because the rows above already hold finished
        // pivots.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (std::fabs(a[pivot][col]) <= tiny)
            return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Saved first, as f is below, because the loop overwrites the entry it is read from.
        const double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 4; ++r)
        {
            if (r == col || a[r][col] == 0.0)
                continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    // Each column had a usable pivot, so the left half is now the identity and the right half the
    // inverse.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse.m_[r][c] = a[r][c + 4];
    return true;
}

void Matrix3d::ToColumnMajor(double values[16]) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values[4 * c + r] = m_[r][c];
}

Matrix3d Matrix3d::FromColumnMajor(const double values[16])
{
    Matrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m_[r][c] = values[4 * c + r];
    return m;
}

Matrix3d Matrix3d::FromRows(const double values[4][4])
{
    Matrix3d m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m_[r][c] = values[r][c];
    return m;
}

bool operator==(const Matrix3d& a, const Matrix3d& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m_[r][c] != b.m_[r][c])
                return false;
    return true;
}

} // namespace ZYL
