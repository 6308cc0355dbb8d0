// The 3 x 3 matrix operations and the Transform builder.
#include "engine/util/Matrix.h"

#include <cmath>

namespace Vivra {

void Matrix3x3::SetIdentity()
{
    Assign(1, 0, 0, 0, 1, 0, 0, 0, 1);
}

void Matrix3x3::Assign(float m00, float m01, float m02, float m10, float m11, float m12,
                       float m20, float m21, float m22)
{
    m[0][0] = m00; m[0][1] = m01; m[0][2] = m02;
    m[1][0] = m10; m[1][1] = m11; m[1][2] = m12;
    m[2][0] = m20; m[2][1] = m21; m[2][2] = m22;
}

// Returns a new matrix and leaves both operands alone, which lets Translate, Rotate and Scale
// assign the product back to *this without overwriting values still being read.
Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& other) const
{
    Matrix3x3 result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += static_cast<double>(m[i][k]) * other.m[k][j];
            result.m[i][j] = static_cast<float>(sum);
        }
    }
    return result;
}

// Treats the point as (x, y, 1), so the third column is added as it stands. The bottom row is not
// used and there is no division by it.
Vector2 Matrix3x3::TransformPoint(float x, float y) const
{
    return {m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2]};
}

// Here z weighs the third column: z = 1 applies the translation, and z = 0 leaves it out, as suits
// a direction.
Vector3 Matrix3x3::TransformVector(float x, float y, float z) const
{
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z,
            m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

void Matrix3x3::Translate(float tx, float ty)
{
    Matrix3x3 t;
    t.Assign(1, 0, tx, 0, 1, ty, 0, 0, 1);
    *this = t.Multiply(*this);
}

// A quarter turn takes the point (1, 0) to (0, -1).
void Matrix3x3::Rotate(float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    Matrix3x3 r;
    r.Assign(c, s, 0, -s, c, 0, 0, 0, 1);
    *this = r.Multiply(*this);
}

void Matrix3x3::Scale(float sx, float sy)
{
    Matrix3x3 s;
    s.Assign(sx, 0, 0, 0, sy, 0, 0, 0, 1);
    *this = s.Multiply(*this);
}

// m_matrix keeps its old content here. Setting m_needsCalculation is what makes the next
// CalcMatrix replace it.
void Transform::Reset()
{
    m_needsCalculation = true;
    m_complex = false;
    m_hasRotation = false;
    m_hasScale = false;
    m_translateX1 = m_translateY1 = 0;
    m_translateX2 = m_translateY2 = 0;
    m_scaleX = m_scaleY = 1;
    m_rotation = 0;
}

void Transform::Translate(float x, float y)
{
    if (m_complex) {
        m_matrix.Translate(x, y);
        return;
    }
    m_needsCalculation = true;
    // Translations made before a rotation or scale go into the first pair, later ones into the
    // second, because CalcMatrix applies the pairs on either side of that operation.
    if (!m_hasRotation && !m_hasScale) {
        m_translateX1 += x;
        m_translateY1 += y;
    } else {
        m_translateX2 += x;
        m_translateY2 += y;
    }
}

void Transform::RotateRad(float angle)
{
    if (m_complex) {
        m_matrix.Rotate(angle);
    } else if (!m_hasScale) {
        m_rotation += angle;
        m_needsCalculation = true;
        m_hasRotation = true;
    } else {
        m_complex = true;
        // The operations held in the fields must reach the matrix before the new one is applied.
        // The call also clears m_needsCalculation, so a later GetMatrix does not rebuild from the
        // fields and lose what was applied directly.
        CalcMatrix();
        m_matrix.Rotate(angle);
    }
}

void Transform::Scale(float sx, float sy)
{
    if (m_complex) {
        m_matrix.Scale(sx, sy);
        return;
    }
    // A plain scale, or a mirror of the current scale, stays in the fields.
    bool simple = !m_hasRotation && m_translateX1 == 0 && m_translateY1 == 0 &&
                  (sx >= 0 || sx * m_scaleX == -1) && sy >= 0;
    if (simple) {
        m_needsCalculation = true;
        m_hasScale = true;
        m_scaleX *= sx;
        m_scaleY *= sy;
    } else {
        m_complex = true;
        CalcMatrix();
        m_matrix.Scale(sx, sy);
    }
}

void Transform::CalcMatrix()
{
    if (!m_needsCalculation)
        return;
    m_needsCalculation = false;
    m_matrix.Assign(1, 0, m_translateX1, 0, 1, m_translateY1, 0, 0, 1);
    // Scale and rotation are never both set: RotateRad turns complex when a scale is set, and
    // Scale does so when a rotation is. Writing the factors into the diagonal leaves the first
    // translation unscaled, which is harmless because Scale uses the fields only while that pair
    // is zero.
    if (m_hasScale) {
        m_matrix.m[0][0] = m_scaleX;
        m_matrix.m[1][1] = m_scaleY;
    } else if (m_hasRotation) {
        // Multiplying from the left turns the first translation as well.
        m_matrix.Rotate(m_rotation);
    }
    if (m_translateX2 != 0 || m_translateY2 != 0)
        m_matrix.Translate(m_translateX2, m_translateY2);
}

const Matrix3x3& Transform::GetMatrix()
{
    CalcMatrix();
    return m_matrix;
}

} // namespace Vivra
