#pragma once
// The 3 x 3 matrix of 2D drawing and the Transform builder that composes
// translations, rotations and scales, building the matrix only when asked.
namespace Vivra {

struct Vector2 {
    float x = 0;
    float y = 0;
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Nine floats in row order, m[row][column]; points are column vectors
// (x, y, 1). Translate, Rotate and Scale multiply from the left, so each new
// operation applies after those already in the matrix.
class Matrix3x3 {
public:
    float m[3][3];

    Matrix3x3() { SetIdentity(); }

    void SetIdentity();
    void Assign(float m00, float m01, float m02, float m10, float m11, float m12,
                float m20, float m21, float m22);

    // this × other, summed in double precision.
    Matrix3x3 Multiply(const Matrix3x3& other) const;
    Matrix3x3 operator*(const Matrix3x3& other) const { return Multiply(other); }

    Vector2 TransformPoint(float x, float y) const;
    Vector3 TransformVector(float x, float y, float z) const;

    void Translate(float tx, float ty);
    // Radians; positive angles turn the x axis toward negative y.
    void Rotate(float angle);
    void Scale(float sx, float sy);
};

class Transform {
public:
    Transform() { Reset(); }

    void Reset();
    void Translate(float x, float y);
    void RotateRad(float angle);
    void Scale(float sx, float sy);

    // Rebuilds the matrix from the simple fields when they changed.
    void CalcMatrix();
    const Matrix3x3& GetMatrix();

    // Once complex, every operation goes straight to the matrix until Reset.
    bool IsComplex() const { return m_complex; }

    // The simple fields, for drawing code that handles the common cases
    // without the matrix; meaningful only while the transform is not complex.
    bool HasRotation() const { return m_hasRotation; }
    bool HasScale() const { return m_hasScale; }
    Vector2 FirstTranslation() const { return {m_translateX1, m_translateY1}; }
    Vector2 SecondTranslation() const { return {m_translateX2, m_translateY2}; }
    Vector2 ScaleFactors() const { return {m_scaleX, m_scaleY}; }
    float Rotation() const { return m_rotation; }

private:
    Matrix3x3 m_matrix;
    bool m_needsCalculation = true;
    bool m_complex = false;
    bool m_hasRotation = false;
    bool m_hasScale = false;
    float m_translateX1 = 0;
    float m_translateY1 = 0;
    float m_translateX2 = 0;
    float m_translateY2 = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
};

} // namespace Vivra
