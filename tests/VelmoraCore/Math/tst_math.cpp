/*
 * Checks the matrix and vector conventions that geometry code depends on: column vectors,
 * column-major storage, right-handed axes and angles in radians. Results that pass through sines,
 * cosines or normalization are compared with near(), while whole-number results are compared with
 * QCOMPARE.
 */
#include "VelmoraCore/Math/Matrix4f.h"

#include <QtTest>

using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {
const float pi = 3.14159265358979f;

// Tolerance is needed because the float pi is inexact: the cosine of pi / 2 comes out near -4e-8
// instead of 0.
bool near(Vector3f a, Vector3f b)
{
    return (a - b).length() < 1e-6f;
}

bool near(const Matrix4f& a, const Matrix4f& b)
{
    for (int i = 0; i < 16; i++)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}
} // namespace

Q_DECLARE_METATYPE(Matrix4f)
Q_DECLARE_METATYPE(Vector3f)

class TestMath : public QObject {
    Q_OBJECT
private slots:
    void transformsPoints_data();
    void transformsPoints();
    void productAppliesRightFactorFirst();
    void rotationNormalizesItsAxis();
    void reflectionIsItsOwnInverse();
    void storesColumnMajor();
    void crossIsRightHanded();
};

void TestMath::transformsPoints_data()
{
    QTest::addColumn<Matrix4f>("matrix");
    QTest::addColumn<Vector3f>("point");
    QTest::addColumn<Vector3f>("expected");
    QTest::newRow("translation") << Matrix4f::Translation(1, 2, 3) << Vector3f() << Vector3f(1, 2, 3);
    QTest::newRow("scale") << Matrix4f::ScaleMatrix(2, 3, 4) << Vector3f(1, 1, 1) << Vector3f(2, 3, 4);
    QTest::newRow("x axis +90 turns y into z")
        << Matrix4f::Rotation(Vector3f(1, 0, 0), pi / 2) << Vector3f(0, 1, 0) << Vector3f(0, 0, 1);
    QTest::newRow("z axis +90 turns x into y")
        << Matrix4f::Rotation(Vector3f(0, 0, 1), pi / 2) << Vector3f(1, 0, 0) << Vector3f(0, 1, 0);
    // The normal has length 2 on purpose. Used without normalizing, it would give y = 1 - 2 * 2 *
    // 2 = -7 instead of -1.
    QTest::newRow("reflection in the xz plane")
        << Matrix4f::PlaneReflection(Vector3f(0, 2, 0)) << Vector3f(1, 1, 1) << Vector3f(1, -1, 1);
}

void TestMath::transformsPoints()
{
    QFETCH(Matrix4f, matrix);
    QFETCH(Vector3f, point);
    QFETCH(Vector3f, expected);
    QVERIFY(near(matrix * point, expected));
}

void TestMath::productAppliesRightFactorFirst()
{
    const Matrix4f a = Matrix4f::Translation(1, 0, 0);
    const Matrix4f b = Matrix4f::ScaleMatrix(2, 2, 2);
    // The scale acts first, giving (2, 2, 2), and the translation then gives (3, 2, 2). The
    // opposite order would give (4, 2, 2).
    QCOMPARE(a * b * Vector3f(1, 1, 1), Vector3f(3, 2, 2));
    QCOMPARE(Matrix4f::Identity() * a, a);
}

void TestMath::rotationNormalizesItsAxis()
{
    QVERIFY(near(Matrix4f::Rotation(Vector3f(0, 0, 2), pi / 2), Matrix4f::Rotation(Vector3f(0, 0, 1), pi / 2)));
}

void TestMath::reflectionIsItsOwnInverse()
{
    const Matrix4f r = Matrix4f::PlaneReflection(Vector3f(1, 2, 3));
    // A default-constructed matrix serves as the identity here.
    QVERIFY(near(r * r, Matrix4f()));
}

void TestMath::storesColumnMajor()
{
    const Matrix4f t = Matrix4f::Translation(4, 5, 6);
    // Column 3 starts at index 3 * 4 = 12. Row-major storage would put the translation at 3, 7 and
    // 11.
    QCOMPARE(t.getArray()[12], 4.0f);
    QCOMPARE(t[14], 6.0f);
    QCOMPARE(t[15], 1.0f);
}

void TestMath::crossIsRightHanded()
{
    QCOMPARE(Vector3f::cross(Vector3f(1, 0, 0), Vector3f(0, 1, 0)), Vector3f(0, 0, 1));
}

// Pure arithmetic needs no application object.
QTEST_APPLESS_MAIN(TestMath)
#include "tst_math.moc"
