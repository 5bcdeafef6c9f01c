/*
 * Sends primitives straight to a TemplateRenderer, without a script or builder, and compares the
 * text it writes character by character. Most tests turn a map of texts into an in-memory
 * Template, build a renderer on it, feed it through one of the draw helpers and read getOutput.
 * Where a test covers a whole render, the order is camera and background, begin, primitives, end.
 * The capturing logger is created before the renderer, so a test can also check which warnings
 * came out or that there were none.
 */
#include <QtTest>

#include <limits>

#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/Rendering/Template.h"
#include "Ramifex/Model/Rendering/TemplateRenderer.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/CapturingLogger.h"

using Ramifex::Model::PrimitiveClass;
using Ramifex::Model::Rendering::Template;
using Ramifex::Model::Rendering::TemplateRenderer;
using RamifexTest::CapturingLogger;
using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {

using Texts = QMap<QString, QString>;

// A template holding the given texts, each as a CDATA section so that the
// test texts need no escaping. A key "box::shiny" becomes name and type.
Template templateOf(const Texts& texts)
{
    QString xml = "<template>";
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // "box::shiny" splits into "box" and "shiny"; a plain "box" gives one part, so no type
        // attribute is written.
        const QStringList parts = it.key().split("::");
        xml += "<primitive name=\"" + parts[0] + "\"";
        if (parts.size() > 1)
            xml += " type=\"" + parts[1] + "\"";
        // CDATA ends at the first "]]>", so a test text must not contain that sequence. The names
        // go into their attributes unescaped and must be plain words.
        xml += "><![CDATA[" + it.value() + "]]></primitive>";
    }
    Template t;
    t.read(xml + "</template>");
    return t;
}

// One call of each kind with fixed geometry; the box's edges show the number
// formats of small, large and inexact floats.
void draw(TemplateRenderer& renderer, const QString& kind, PrimitiveClass* classID)
{
    // Box and grid share the same numbers so that one expected string can serve both in
    // fillsEachPrimitive_data.
    if (kind == "box" || kind == "grid") {
        // With six significant digits, 0.1f is written as 0.1, 1e-7f as 1e-07 and 1.5e6f as
        // 1.5e+06.
        const Vector3f base(1, 2, 3), dir1(0.1f, 0, 0), dir2(0, 1e-7f, 0), dir3(0, 0, 1.5e6f);
        if (kind == "box")
            renderer.drawBox(base, dir1, dir2, dir3, classID);
        else
            renderer.drawGrid(base, dir1, dir2, dir3, classID);
    } else if (kind == "mesh") {
        // The coordinates count from 1 to 18 in argument order, so a swapped or dropped argument
        // shows up in the output at once.
        renderer.drawMesh(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9), Vector3f(10, 11, 12),
                          Vector3f(13, 14, 15), Vector3f(16, 17, 18), classID);
    } else if (kind == "sphere") {
        renderer.drawSphere(Vector3f(0.5f, 0.5f, 0.5f), 0.25f, classID);
    } else if (kind == "dot") {
        // 1234567 has seven digits and is written rounded, as 1.23457e+06.
        renderer.drawDot(Vector3f(2, -3.5f, 1234567), classID);
    } else if (kind == "line") {
        renderer.drawLine(Vector3f(0, 0.5f, 0.5f), Vector3f(1, 0.5f, 0.5f), classID);
    } else if (kind == "triangle") {
        renderer.drawTriangle(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), classID);
    } else if (kind == "template") {
        renderer.callGeneric(classID);
    } else {
        // QFAIL records the failure and returns from this helper only; the calling test runs on to
        // its next line.
        QFAIL(qPrintable("unknown kind " + kind));
    }
}

// Each primitive as the builder sends it: colour and alpha first.
void drawColored(TemplateRenderer& renderer, const QString& kind, PrimitiveClass* classID)
{
    // Colour and alpha are state of the renderer that the following draw picks up, so they must be
    // set first. All these values are exact in binary, which keeps the expected texts short: alpha
    // 0.75 gives {oneminusalpha} 0.25.
    renderer.setColor(Vector3f(0.25f, 0.5f, 1));
    renderer.setAlpha(0.75);
    draw(renderer, kind, classID);
}

// One primitive as the builder sends it, with the named argument ("base",
// "radius", "colour", ...) spoilt by `bad`; an empty name spoils nothing.
void drawSpoilt(TemplateRenderer& renderer, const QString& kind, const QString& spoilt, float bad,
                PrimitiveClass* classID)
{
    // Only the y component is replaced, so a check that looked at x alone would miss the bad
    // value. With "base", NaN and x = (1, 0, 0), the base becomes (1, NaN, 0) while every other
    // argument stays fine.
    auto v = [&](const char* name, Vector3f fine) { return spoilt == name ? Vector3f(fine.x, bad, fine.z) : fine; };
    renderer.setColor(v("colour", Vector3f(0.25f, 0.5f, 1)));
    renderer.setAlpha(spoilt == "alpha" ? double(bad) : 0.75);
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Only arguments wrapped in v, or compared with their name, can be spoilt. For a mesh these
    // are startBase, endBase and endDir2; another name would silently draw a fine mesh. A kind not
    // listed here ends up as a triangle, so new kinds need a branch of their own.
    if (kind == "box")
        renderer.drawBox(v("base", x), v("dir1", x), v("dir2", y), v("dir3", z), classID);
    else if (kind == "grid")
        renderer.drawGrid(v("base", x), v("dir1", x), v("dir2", y), v("dir3", z), classID);
    else if (kind == "mesh")
        renderer.drawMesh(v("startBase", x), x, y, v("endBase", z), x, v("endDir2", y), classID);
    else if (kind == "sphere")
        renderer.drawSphere(v("center", x), spoilt == "radius" ? bad : 0.5f, classID);
    else if (kind == "dot")
        renderer.drawDot(v("position", x), classID);
    else if (kind == "line")
        renderer.drawLine(v("from", x), v("to", y), classID);
    else
        renderer.drawTriangle(v("p1", x), v("p2", y), v("p3", z), classID);
}

// The hint logged as a message of its own after each missing-primitive warning; it is compared in
// full, so a change of wording must be made here too.
const QString missingInfo =
    "(A template may not support all drawing primitives. Either update the template or choose another primitive)";

QString missingWarning(const QString& key)
{
    // The key is the one the renderer looked up, such as "box" or, with a class, "sphere::shiny".
    return QString("Template error: the primitive '%1' is not defined.").arg(key);
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a slot ending in _data first,
// to supply the rows for its namesake. Every test builds its own renderer, so identifiers start at
// 0 each time.
class TestTemplateRenderer : public QObject {
    Q_OBJECT
private slots:
    void fillsEachPrimitive_data();
    void fillsEachPrimitive();
    void fillsBeginAndEnd();
    void numbersIdentifiersAcrossKinds();
    void picksTextByClass();
    void reportsMissingKeysOncePerKey();
    void leavesOutPrimitivesThatAreNotFinite_data();
    void leavesOutPrimitivesThatAreNotFinite();
    void removesCarriageReturns();
    void readsItsTemplateFromAFile();

private:
    // A class as it is default-constructed, which selects the texts without a type. The tests
    // share it, so none may change it.
    PrimitiveClass defaultClass;
};

void TestTemplateRenderer::fillsEachPrimitive_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // {x} belongs to dots, so for a box or grid it must stay in the output untouched.
    const QString standard = "{matrix}|{columnmatrix}|{povmatrix}|{r} {g} {b} {alpha} {oneminusalpha}|{uid}|{x}";
    // The same box three times: {matrix} puts each edge and then the base 1 2 3 in a row of four,
    // {columnmatrix} is its transpose with the base down the last column, and {povmatrix} keeps
    // three numbers per row, twelve in all, separated by commas. The %1 takes the identifier.
    const QString standardFilled = "0.1 0 0 0 0 1e-07 0 0 0 0 1.5e+06 0 1 2 3 1|0.1 0 0 1 0 1e-07 0 2 0 0 1.5e+06 3 0 "
                                   "0 0 1|0.1, 0, 0, 0, 1e-07, 0, 0, 0, 1.5e+06, 1, 2, 3|0.25 0.5 1 0.75 0.25|%1|{x}";
    QTest::newRow("box: three matrix forms") << "box" << standard << standardFilled.arg("Box0");
    QTest::newRow("grid: as box, own prefix") << "grid" << standard << standardFilled.arg("Grid0");
    // {matrix} holds both faces here: six vectors, each followed by 0 except the last, which is
    // followed by 1. That makes 24 numbers from the 18 coordinates.
    QTest::newRow("mesh: both faces, box prefix, no other matrix forms")
        << "mesh" << "{uid} {matrix} {r} {g} {b} {alpha} {oneminusalpha} {columnmatrix} {povmatrix}"
        << "Box0 1 2 3 0 4 5 6 0 7 8 9 0 10 11 12 0 13 14 15 0 16 17 18 1 0.25 0.5 1 0.75 0.25 {columnmatrix} "
           "{povmatrix}";
    QTest::newRow("sphere") << "sphere" << "{cx} {cy} {cz} {rad} {r} {g} {b} {alpha} {oneminusalpha} {uid} {x}"
                            << "0.5 0.5 0.5 0.25 0.25 0.5 1 0.75 0.25 Sphere0 {x}";
    QTest::newRow("dot: whole, negative and rounded numbers")
        << "dot" << "{x} {y} {z} {r} {g} {b} {alpha} {oneminusalpha} {uid} {matrix}"
        << "2 -3.5 1.23457e+06 0.25 0.5 1 0.75 0.25 Dot0 {matrix}";
    // drawColored does set a colour, yet {r}{g}{b} must come out unfilled for a line.
    QTest::newRow("line: no colour channels")
        << "line" << "{x1} {y1} {z1} {x2} {y2} {z2} {alpha} {oneminusalpha} {uid} {r}{g}{b}"
        << "0 0.5 0.5 1 0.5 0.5 0.75 0.25 Line0 {r}{g}{b}";
    QTest::newRow("triangle: no colour channels")
        << "triangle" << "{uid} {p1x} {p1y} {p1z} {p2x} {p2y} {p2z} {p3x} {p3y} {p3z} {alpha} {oneminusalpha} {r}"
        << "Triangle0 0 0 0 1 0 0 0 1 0 0.75 0.25 {r}";
    QTest::newRow("template: written as it stands")
        << "template" << "{x} {uid} {r} {BR} {CamPosX}\n" << "{x} {uid} {r} {BR} {CamPosX}\n";
    // In {{cx}} only the inner placeholder is replaced, which leaves {0.5}. Both {uid} in one text
    // get the same identifier.
    QTest::newRow("every occurrence, exact case")
        << "sphere" << "{rad}{rad} {{cx}} {uid}/{uid} {Rad}" << "0.250.25 {0.5} Sphere0/Sphere0 {Rad}";
}

void TestTemplateRenderer::fillsEachPrimitive()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    CapturingLogger capture;
    // The template holds just the kind under test. begin and end are not called, because their
    // missing texts would be logged and break the check for no messages.
    TemplateRenderer renderer(templateOf({{kind, text}}));
    drawColored(renderer, kind, &defaultClass);
    QCOMPARE(renderer.getOutput(), expected);
    QVERIFY(capture.messages().isEmpty());
}

// The caller sets camera and background before begin; a "set background" of
// the script reaches end, the camera statements reach nothing. Negated zeros
// of the column matrix are written as 0.
void TestTemplateRenderer::fillsBeginAndEnd()
{
    CapturingLogger capture;
    // The direction is target minus position at unit length: (0, 0, -20) becomes 0 0 -1. In the
    // column matrix the first row is right negated, the third is the direction negated, and the
    // position fills the last column. Its bottom row reads 0.0 0.0 0.0 1.0, unlike the number
    // format used elsewhere. The 256 forms multiply by 255 without rounding, so 0.5 gives 127.5.
    TemplateRenderer renderer(templateOf(
        {{"begin", "pos {CamPosX} {CamPosY} {CamPosZ} up {CamUpX} {CamUpY} {CamUpZ} dir {CamDirX} {CamDirY} "
                   "{CamDirZ} right {CamRightX} {CamRightY} {CamRightZ} target {CamTargetX} {CamTargetY} "
                   "{CamTargetZ}\n{CamColumnMatrix}\n{width}x{height} {aspect} {fov} {uid}\n"
                   "{BR} {BG} {BB} {BR256} {BG256} {BB256}\n"},
         {"dot", "dot {x}\n"},
         {"end", "end {BR} {BG} {BB} {BB256} {CamPosZ} {width}\n"}}));
    QCOMPARE(renderer.renderClass(), QString("template"));
    renderer.setCamera(Vector3f(0, 0, 10), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -10), 160, 120,
                       160.0 / 120.0, 29 * 160.0 / 120.0);
    renderer.setBackgroundColor(Vector3f(1, 0.5f, 0));
    renderer.begin();
    // None of the calls up to the dot may add text or move the camera: the dot line follows the
    // begin text directly, and end still writes 10 for {CamPosZ} and 160 for {width}.
    renderer.setTranslation(Vector3f(1, 1, 1));
    renderer.setRotation(Matrix4f::Rotation(Vector3f(0, 1, 0), 1));
    renderer.setScale(3);
    renderer.setPivot(Vector3f(2, 2, 2));
    renderer.setPerspectiveAngle(50);
    renderer.callCommand("template", "anything");
    renderer.setPreviousColor(Vector3f(1, 1, 1));
    renderer.setPreviousAlpha(0.5);
    drawColored(renderer, "dot", &defaultClass);
    // begin has already written 1 0.5 0, so this later colour can show only in the end text.
    renderer.setBackgroundColor(Vector3f(0, 0, 1));
    renderer.end();

    QCOMPARE(renderer.getOutput(), QString("pos 0 0 10 up 0 1 0 dir 0 0 -1 right 1 0 0 target 0 0 -10\n"
                                           "-1 0 0 0 0 1 0 0 0 0 1 10 0.0 0.0 0.0 1.0\n"
                                           "160x120 1.33333 38.6667 {uid}\n"
                                           "1 0.5 0 255 127.5 0\n"
                                           "dot 2\n"
                                           "end 0 0 1 255 10 160\n"));
    QVERIFY(capture.messages().isEmpty());
}

void TestTemplateRenderer::numbersIdentifiersAcrossKinds()
{
    CapturingLogger capture;
    // One counter serves all kinds and moves on only when a text with {uid} is filled. The dot has
    // none, so the second sphere follows box 1 as Sphere2; the mesh takes 3, the template text
    // takes nothing, and the line gets 4.
    TemplateRenderer renderer(templateOf({{"sphere", "S{uid};"},
                                          {"box", "B{uid}{uid};"},
                                          {"dot", "D;"},
                                          {"mesh", "M{uid};"},
                                          {"template", "T{uid};"},
                                          {"line", "L{uid};"}}));
    for (const char* kind : {"sphere", "box", "dot", "sphere", "mesh", "template", "line"})
        drawColored(renderer, kind, &defaultClass);
    QCOMPARE(renderer.getOutput(), QString("SSphere0;BBox1Box1;D;SSphere2;MBox3;T{uid};LLine4;"));
}

void TestTemplateRenderer::picksTextByClass()
{
    CapturingLogger capture;
    PrimitiveClass shiny;
    // The name must equal the type in the template, as the lookup key is built from kind and class
    // name.
    shiny.name = "shiny";
    TemplateRenderer renderer(
        templateOf({{"box", "plain {uid};"}, {"box::shiny", "shiny {r} {uid};"}, {"mesh::shiny", "mesh {uid};"}}));
    // The class changes the text but not the identifier: the prefix stays Box and the count runs
    // 0, 1, 2 across typed and untyped texts.
    drawColored(renderer, "box", &shiny);
    drawColored(renderer, "box", &defaultClass);
    drawColored(renderer, "mesh", &shiny);
    QCOMPARE(renderer.getOutput(), QString("shiny 0.25 Box0;plain Box1;mesh Box2;"));
    QVERIFY(capture.messages().isEmpty());
}

// A missing text writes nothing and spends no identifier; each key is
// reported once, with its hint, however often it is needed.
void TestTemplateRenderer::reportsMissingKeysOncePerKey()
{
    CapturingLogger capture;
    PrimitiveClass shiny;
    shiny.name = "shiny";
    TemplateRenderer renderer(templateOf({{"sphere", "s{uid};"}, {"box::shiny", "b{uid};"}}));
    renderer.begin();
    for (int i = 0; i < 3; ++i)
        drawColored(renderer, "box", &defaultClass);
    // The plain sphere text exists, but it does not stand in for the missing "sphere::shiny";
    // nothing is written and that key is reported.
    drawColored(renderer, "sphere", &shiny);
    drawColored(renderer, "box", &shiny);
    drawColored(renderer, "sphere", &defaultClass);
    drawColored(renderer, "template", &defaultClass);
    // Box was already reported in the loop above, so this fourth miss must stay silent.
    drawColored(renderer, "box", &defaultClass);
    renderer.end();

    QCOMPARE(renderer.getOutput(), QString("bBox0;sSphere1;"));
    // The keys stand in the order in which they are first needed, which is the order of the log.
    const QStringList keys{"begin", "box", "sphere::shiny", "template", "end"};
    QStringList expected;
    for (const QString& key : keys)
        expected << missingWarning(key) << missingInfo;
    QCOMPARE(capture.texts(), expected);
    // Ten messages but five warnings: the hints are logged at another level.
    QCOMPARE(capture.warnings().size(), keys.size());
    QVERIFY(renderer.assertPrimitiveExists("sphere"));
    QVERIFY(!renderer.assertPrimitiveExists("box"));
    // Asking about box again must not log it a second time, so the count stays at ten.
    QCOMPARE(capture.texts().size(), expected.size());
}

void TestTemplateRenderer::leavesOutPrimitivesThatAreNotFinite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("spoilt");
    // The spoilt name must be one that drawSpoilt knows for that kind, or the primitive is drawn
    // fine and a row expecting it to be left out fails.
    QTest::addColumn<float>("bad");
    QTest::addColumn<bool>("leftOut");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    QTest::newRow("box: corner not a number") << "box" << "base" << nan << true;
    QTest::newRow("box: alpha not a number") << "box" << "alpha" << nan << true;
    QTest::newRow("grid: infinite edge") << "grid" << "dir3" << inf << true;
    QTest::newRow("mesh: end edge not a number") << "mesh" << "endDir2" << nan << true;
    QTest::newRow("sphere: infinite radius") << "sphere" << "radius" << inf << true;
    QTest::newRow("dot: colour not a number") << "dot" << "colour" << nan << true;
    QTest::newRow("line: end below every number") << "line" << "to" << -inf << true;
    QTest::newRow("triangle: corner not a number") << "triangle" << "p3" << nan << true;
    // Lines and triangles write no colour: a spoilt one does not matter.
    QTest::newRow("line: colour not written") << "line" << "colour" << nan << false;
}

// A left-out primitive writes nothing and spends no identifier; the render
// says once, at its end, how many were left out.
void TestTemplateRenderer::leavesOutPrimitivesThatAreNotFinite()
{
    QFETCH(QString, kind);
    QFETCH(QString, spoilt);
    QFETCH(float, bad);
    QFETCH(bool, leftOut);
    CapturingLogger capture;
    // The placeholders cover the first coordinate of dot, sphere, line and triangle; those a kind
    // does not know stay as they are. Each text ends in one semicolon, so counting semicolons
    // counts the texts written.
    const Template texts = templateOf({{"begin", "B;"}, {kind, "{uid} {x}{cx}{x1}{p1x};"}, {"end", "E;"}});
    TemplateRenderer renderer(texts), reference(texts);
    for (TemplateRenderer* r : {&renderer, &reference})
        r->begin();
    // Fine, bad, bad, fine: the last one must get number 1, as in the reference, which shows that
    // the two left out used up no identifier.
    drawSpoilt(renderer, kind, "", 0, &defaultClass);
    drawSpoilt(renderer, kind, spoilt, bad, &defaultClass);
    drawSpoilt(renderer, kind, spoilt, bad, &defaultClass);
    drawSpoilt(renderer, kind, "", 0, &defaultClass);
    // The reference gets only fine primitives: two when the bad ones should vanish, four when they
    // should be drawn.
    for (int i = 0; i < (leftOut ? 2 : 4); ++i)
        drawSpoilt(reference, kind, "", 0, &defaultClass);
    renderer.end();
    // Both renderers log to the same capture, so the warnings are copied before the reference ends
    // and hold only what the first one said.
    QStringList warnings = capture.warnings();
    reference.end();

    if (leftOut) {
        QCOMPARE(renderer.getOutput(), reference.getOutput());
        QCOMPARE(warnings, QStringList{"Left out 2 primitives whose numbers are not finite (not a number or infinite)."});
    } else {
        // For the row that is kept, both outputs have six semicolons: begin, four primitives and
        // end.
        QCOMPARE(renderer.getOutput().count(';'), reference.getOutput().count(';'));
        QCOMPARE(warnings, QStringList());
    }
}

void TestTemplateRenderer::removesCarriageReturns()
{
    CapturingLogger capture;
    Template t;
    // An XML parser turns a raw line ending \r\n into \n by itself, but a carriage return written
    // as &#13; survives parsing. The dot text therefore checks that the renderer's output drops
    // it: x, CR, LF, 2, CR becomes "x\n2".
    t.read(QString("<t><primitive name='begin'><![CDATA[a\r\nb\r\n]]></primitive>"
                   "<primitive name='dot'>x&#13;&#10;{x}&#13;</primitive></t>"));
    TemplateRenderer renderer(t);
    renderer.begin();
    drawColored(renderer, "dot", &defaultClass);
    QCOMPARE(renderer.getOutput(), QString("a\nb\nx\n2"));
}

void TestTemplateRenderer::readsItsTemplateFromAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.rendertemplate");
    {
        // The inner block closes the file, which flushes the text to disk before the renderer
        // opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<t><primitive name='dot'>{x}</primitive></t>");
    }
    CapturingLogger capture;
    TemplateRenderer renderer(path);
    drawColored(renderer, "dot", &defaultClass);
    QCOMPARE(renderer.getOutput(), QString("2"));

    const QString missing = dir.filePath("missing.rendertemplate");
    // The constructor itself must throw, so QFAIL is reached only if it accepts the missing file.
    // The reason in brackets is the system's own error text.
    try {
        TemplateRenderer failing(missing);
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.getMessage(), "Unable to open file: " + missing + " (No such file or directory)");
    }
    // A file that cannot be opened is reported by the exception alone and must not be logged as
    // well.
    QVERIFY(capture.messages().isEmpty());
}

QTEST_MAIN(TestTemplateRenderer)
#include "tst_templaterenderer.moc"
