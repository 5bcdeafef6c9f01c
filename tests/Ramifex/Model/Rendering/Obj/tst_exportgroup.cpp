/*
 * Tests welding and merging of ExportGroup data and the text helpers that ObjTextWriter uses for
 * OBJ lines. The welding tests build a group from plain vectors, let it change its own arrays, and
 * turn the faces back into vectors for comparison. Corner indices count from 1, and the noNormal
 * mark must pass through unchanged. Vectors are compared by their bytes, because which of two
 * equal values survives is part of the result. Number formatting is judged against Qt's six-digit
 * text.
 */
#include "Ramifex/Model/Rendering/ExportGroup.h"
#include "Ramifex/Model/Rendering/ObjTextWriter.h"

#include <QtTest>

#include <cstring>
#include <limits>
#include <random>

using Ramifex::Model::Rendering::ExportGroup;
using Ramifex::Model::Rendering::FaceCorner;
using Ramifex::Model::Rendering::ObjTextWriter;
using VelmoraCore::Math::Vector3f;

using Vectors = QVector<Vector3f>;
using Corners = QVector<FaceCorner>;
using Entries = QVector<Corners>;

// The aliases are declared as metatypes so that they can serve as column types in the data tables
// below.
Q_DECLARE_METATYPE(Vectors)
Q_DECLARE_METATYPE(Entries)

namespace QTest {
// QCOMPARE calls this for its failure message and frees the result with delete[], which is why
// qstrdup makes the copy. Nine significant digits are enough to tell any two different floats
// apart, where fewer could print a mismatch as two equal vectors.
template <>
char* toString(const Vector3f& v)
{
    return qstrdup(QString("(%1, %2, %3)").arg(v.x, 0, 'g', 9).arg(v.y, 0, 'g', 9).arg(v.z, 0, 'g', 9).toLatin1());
}
template <>
char* toString(const FaceCorner& c)
{
    return qstrdup(QString("%1/%2").arg(c.vertexIndex).arg(c.normalIndex).toLatin1());
}
} // namespace QTest

namespace {

const int none = FaceCorner::noNormal;
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Faces are appended one entry at a time, in order, so entry i of the argument becomes faces[i] of
// the group.
ExportGroup groupOf(const Vectors& vertices, const Vectors& normals, const Entries& entries)
{
    ExportGroup group;
    group.vertices = vertices;
    group.normals = normals;
    for (const Corners& entry : entries)
        group.faces.append(entry);
    return group;
}

Entries entriesOf(const ExportGroup& group)
{
    Entries entries;
    for (int i = 0; i < group.faces.size(); i++)
        entries << group.faces[i].toVector();
    return entries;
}

// Comparing bytes separates -0 from 0 and lets a not-a-number match itself, neither of which
// operator== on floats does. The sizes are compared first so that memcmp never reads past the
// shorter array.
bool sameBits(const Vectors& a, const Vectors& b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(Vector3f)) == 0;
}

QByteArray qtText(float value)
{
    return QString::number(double(value), 'g', 6).toLatin1();
}

// Copying the bytes is the defined way to reinterpret them; reading through a cast pointer would
// break the aliasing rules.
float floatFromBits(quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

class TestExportGroup : public QObject {
    Q_OBJECT
private slots:
    void weldKeepsFirstOccurrences_data();
    void weldKeepsFirstOccurrences();
    void weldOfLargeGroupMatchesLinearSearch();
    void mergeShiftsIndices();
    void writesCoordinates_data();
    void writesCoordinates();
    void coordinatesMatchQtEverywhere();
    void namesCannotSplitLines_data();
    void namesCannotSplitLines();
};

void TestExportGroup::weldKeepsFirstOccurrences_data()
{
    QTest::addColumn<Vectors>("vertices");
    QTest::addColumn<Vectors>("normals");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Vectors>("weldedVertices");
    QTest::addColumn<Vectors>("weldedNormals");
    QTest::addColumn<Entries>("weldedEntries");

    const Vector3f a(1, 2, 3), b(4, 5, 6);
    // The old positions 1, 2, 3, 4 map to 1, 1, 2, 1, so the corners {1, 2} and {3, 4} become {1,
    // 1} and {2, 1}. An entry whose corners fall together is kept with its length unchanged.
    QTest::newRow("a a b a")
        << Vectors{a, a, b, a} << Vectors{} << Entries{{{1, none}, {2, none}}, {{3, none}, {4, none}}}
        << Vectors{a, b} << Vectors{} << Entries{{{1, none}, {1, none}}, {{2, none}, {1, none}}};
    // The normals b, b, a map 1, 2, 3 to 1, 1, 2 while the vertices a, b, a map to 1, 2, 1. The
    // corner 3/3 therefore becomes 1/2, which a single shared mapping could not give.
    QTest::newRow("normals weld apart from vertices")
        << Vectors{a, b, a} << Vectors{b, b, a} << Entries{{{1, 1}, {2, 2}, {3, 3}}}
        << Vectors{a, b} << Vectors{b, a} << Entries{{{1, 1}, {2, 1}, {1, 2}}};
    QTest::newRow("minus zero equals zero, first kept")
        << Vectors{Vector3f(-0.0f, 1, 0), Vector3f(0, 1, -0.0f)} << Vectors{} << Entries{{{2, none}}}
        << Vectors{Vector3f(-0.0f, 1, 0)} << Vectors{} << Entries{{{1, none}}};
    // A not-a-number differs even from itself, so both such vertices stay and the pair of a after
    // them welds to position 3.
    QTest::newRow("not-a-number equals nothing")
        << Vectors{Vector3f(notANumber, 0, 0), Vector3f(notANumber, 0, 0), a, a} << Vectors{}
        << Entries{{{1, none}, {2, none}, {3, none}, {4, none}}}
        << Vectors{Vector3f(notANumber, 0, 0), Vector3f(notANumber, 0, 0), a} << Vectors{}
        << Entries{{{1, none}, {2, none}, {3, none}, {3, none}}};
    // nextafter gives the closest float above 1, so this row fails if welding uses a tolerance.
    const float next = std::nextafter(1.0f, 2.0f);
    QTest::newRow("last bit apart stays apart")
        << Vectors{Vector3f(1, 1, 1), Vector3f(1, next, 1)} << Vectors{} << Entries{{{2, none}, {1, none}}}
        << Vectors{Vector3f(1, 1, 1), Vector3f(1, next, 1)} << Vectors{} << Entries{{{2, none}, {1, none}}};
}

void TestExportGroup::weldKeepsFirstOccurrences()
{
    QFETCH(Vectors, vertices);
    QFETCH(Vectors, normals);
    QFETCH(Entries, entries);
    QFETCH(Vectors, weldedVertices);
    QFETCH(Vectors, weldedNormals);
    QFETCH(Entries, weldedEntries);

    ExportGroup group = groupOf(vertices, normals, entries);
    group.name = "kept";
    group.weldDuplicates();
    QVERIFY2(sameBits(group.vertices, weldedVertices), QTest::toString(group.vertices));
    QVERIFY(sameBits(group.normals, weldedNormals));
    QCOMPARE(entriesOf(group), weldedEntries);
    QCOMPARE(group.name, QString("kept"));
}

// The weld must give what the plain first-occurrence search gives, also on
// groups large enough to fill its hash table and collide.
void TestExportGroup::weldOfLargeGroupMatchesLinearSearch()
{
    std::mt19937 random(7);
    // Seven values for x and seven for y give at most 49 distinct vertices among the 5000, so
    // nearly all of them are repeats that must be mapped back.
    std::uniform_int_distribution<int> coordinate(-3, 3);
    Vectors vertices;
    Entries entries;
    for (int i = 0; i < 5000; i++) {
        // Each 97th vertex, beginning with the first, has z = -0. It equals its +0 twin but
        // differs in its bytes, so the comparison below shows whether the earlier one was kept.
        vertices << Vector3f(coordinate(random) * 0.5f, coordinate(random) * 0.25f, i % 97 == 0 ? -0.0f : 0.0f);
        entries << Corners{{i + 1, none}};
    }

    Vectors expectedVertices;
    Entries expectedEntries;
    for (const Vector3f& v : vertices) {
        // indexOf counts from 0 and returns -1 when nothing is found, while corners count from 1;
        // hence the +1 below.
        int position = expectedVertices.indexOf(v);
        if (position < 0) {
            position = expectedVertices.size();
            expectedVertices << v;
        }
        expectedEntries << Corners{{position + 1, none}};
    }

    ExportGroup group = groupOf(vertices, Vectors{}, entries);
    group.weldDuplicates();
    QVERIFY(sameBits(group.vertices, expectedVertices));
    QCOMPARE(entriesOf(group), expectedEntries);
}

void TestExportGroup::mergeShiftsIndices()
{
    const Vector3f p(1, 0, 0), q(0, 1, 0), r(0, 0, 1);
    // The kept group has more vertices than normals, so the two shifts differ (8 and 6) and using
    // one for the other would be noticed.
    ExportGroup kept = groupOf(Vectors(8, p), Vectors(6, q), Entries{{{1, 1}, {2, 2}, {3, 3}}});
    kept.name = "default";
    const ExportGroup other =
        groupOf(Vectors{p, q, r}, Vectors{q, r}, Entries{{{1, 1}, {2, 2}, {3, 1}}, {{3, none}, {1, none}}, {{2, none}}});

    kept.merge(other);

    QCOMPARE(kept.name, QString("default"));
    QCOMPARE(kept.vertices.size(), 11);
    QCOMPARE(kept.normals.size(), 8);
    QVERIFY(sameBits(kept.vertices.mid(8), other.vertices));
    QVERIFY(sameBits(kept.normals.mid(6), other.normals));
    // Corner 1/1 of the merged group becomes 9/7, from 1 + 8 and 1 + 6. Corners without a normal
    // shift their vertex index alone: 3 becomes 11 and the noNormal mark stays.
    QCOMPARE(entriesOf(kept), (Entries{{{1, 1}, {2, 2}, {3, 3}},
                                       {{9, 7}, {10, 8}, {11, 7}},
                                       {{11, none}, {9, none}},
                                       {{10, none}}}));
}

void TestExportGroup::writesCoordinates_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("half") << 0.5f << QByteArray("0.5");
    QTest::newRow("one") << 1.0f << QByteArray("1");
    QTest::newRow("minus one") << -1.0f << QByteArray("-1");
    QTest::newRow("zero") << 0.0f << QByteArray("0");
    QTest::newRow("exponent below 1e-4") << 0.00001f << QByteArray("1e-05");
    QTest::newRow("smallest positional") << 0.0001f << QByteArray("0.0001");
    QTest::newRow("single 0.1 rounds back") << 0.1f << QByteArray("0.1");
    QTest::newRow("minus half") << -0.5f << QByteArray("-0.5");
    QTest::newRow("six digits rounded") << 123456.7f << QByteArray("123457");
    // Rounding to six digits gives 1000000, a seventh digit before the point, so the choice of
    // exponent form has to follow the rounding.
    QTest::newRow("rounds up into exponent form") << 999999.6f << QByteArray("1e+06");
    QTest::newRow("rounds up one place") << 9.999996f << QByteArray("10");
    QTest::newRow("large") << 3e7f << QByteArray("3e+07");
    QTest::newRow("fraction digits") << 2.25f << QByteArray("2.25");
    QTest::newRow("tiny fraction") << -0.000123457f << QByteArray("-0.000123457");
}

void TestExportGroup::writesCoordinates()
{
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    QCOMPARE(ObjTextWriter::formatCoordinate(value), text);
    QCOMPARE(ObjTextWriter::formatCoordinate(value), qtText(value));
}

// The coordinates are formatted without Qt for speed, so every kind of float
// is checked against Qt's own text: random bit patterns over all exponents,
// the floats around each power of ten, exact ties, and the special values.
void TestExportGroup::coordinatesMatchQtEverywhere()
{
    // A tie lies exactly between two six-digit results: 100000.5 is as far from 100000 as from
    // 100001.
    QVector<float> values{-0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          notANumber, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                          100000.5f, 12345.25f, 1234.125f, -100000.5f, 0.00048828125f};
    for (double power = 1e-6; power < 1e8; power *= 10) {
        float value = float(power);
        // Stepping down 3000 floats first puts the power of ten in the middle of the 6000 values
        // that follow, so both sides of the change in digit count are covered.
        for (int i = 0; i < 3000; i++)
            value = std::nextafter(value, 0.0f);
        for (int i = 0; i < 6000; i++) {
            values << value << -value;
            value = std::nextafter(value, 1e30f);
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 300000; i++)
        values << floatFromBits(random());
    // Random bit patterns spread evenly over the exponents and seldom give coordinates of everyday
    // size, so those get a run of their own.
    std::uniform_real_distribution<float> typical(-1000.0f, 1000.0f);
    for (int i = 0; i < 300000; i++)
        values << typical(random);

    int mismatches = 0;
    for (float value : values) {
        const QByteArray ours = ObjTextWriter::formatCoordinate(value);
        const QByteArray qt = qtText(value);
        // The right side runs only for a mismatch, so the counter counts them all while just the
        // first ten are printed.
        if (ours != qt && mismatches++ < 10)
            qWarning("%.9g: %s instead of %s", double(value), ours.constData(), qt.constData());
    }
    QCOMPARE(mismatches, 0);
}

void TestExportGroup::namesCannotSplitLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "metal#ff0000" << "metal#ff0000";
    QTest::newRow("blank") << "my class" << "my_class";
    QTest::newRow("line break") << "a\nusemtl b" << "a_usemtl_b";
    // Each control character gets its own underscore, even at the end of the name; nothing is
    // trimmed or joined.
    QTest::newRow("tab and return") << "a\tb\r" << "a_b_";
    QTest::newRow("other control") << QString("a") + QChar(0x7f) + QChar(0x1b) << "a__";
    QTest::newRow("unicode line separator") << QString("a") + QChar(0x2028) + "b" << "a_b";
    QTest::newRow("letters beyond ascii kept") << QString::fromUtf8("m\xc3\xa9tal") << QString::fromUtf8("m\xc3\xa9tal");
}

void TestExportGroup::namesCannotSplitLines()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(ObjTextWriter::lineSafeName(name), written);
}

QTEST_GUILESS_MAIN(TestExportGroup)
#include "tst_exportgroup.moc"
