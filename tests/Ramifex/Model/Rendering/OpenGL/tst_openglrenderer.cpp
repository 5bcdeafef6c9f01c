/*
 * Sends one scripted sequence of renderer calls to a RecordingRenderer and to an OpenGLRenderer,
 * then checks that the objects left in the EngineWidget match the recording. Helpers turn the
 * widget's objects back into the recorder's draw lines and derive the expected colours from its
 * state lines, so both sides rest on the same script. The remaining tests read the widget directly
 * for camera fields, background, log text and material lifetime. Qt Test calls init() before and
 * cleanup() after each test, so no scene carries over from one test to the next.
 */
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/Rendering/OpenGLRenderer.h"
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/Dot.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Grid.h"
#include "VelmoraCore/GLEngine/Line.h"
#include "VelmoraCore/GLEngine/Mesh.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/GLEngine/Triangle.h"
#include "support/CapturingLogger.h"
#include "support/RecordingRenderer.h"

#include <QMainWindow>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace VelmoraCore::GLEngine;
using Ramifex::Model::PrimitiveClass;
using Ramifex::Model::Rendering::OpenGLRenderer;
using Ramifex::Model::Rendering::Renderer;
using RamifexTest::number;
using RamifexTest::vector;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {
// The calls a build of a small script sends, in the builder's order: each
// primitive after its colour and alpha, a mesh also after the previous
// state's, "set" statements where they run, and one template primitive.
void recordedBuild(Renderer& renderer, PrimitiveClass* plain, PrimitiveClass* shiny)
{
    renderer.begin();
    renderer.setBackgroundColor(Vector3f(16 / 255.0f, 32 / 255.0f, 48 / 255.0f));
    renderer.setColor(Vector3f(1, 0, 0));
    renderer.setAlpha(1);
    renderer.drawBox(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), plain);
    renderer.setColor(Vector3f(0, 0.5f, 1));
    renderer.setAlpha(0.5);
    renderer.drawSphere(Vector3f(0.5f, 0.5f, 2.5f), 0.5f, shiny);
    renderer.setColor(Vector3f(0.25f, 0.75f, 0));
    renderer.setAlpha(1);
    // The mesh carries two colours: it starts at (1, 1, 0) with alpha 0.25 and ends at the current
    // (0.25, 0.75, 0) with alpha 1.
    renderer.setPreviousColor(Vector3f(1, 1, 0));
    renderer.setPreviousAlpha(0.25);
    renderer.drawMesh(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 3), Vector3f(0.5f, 0, 0),
                      Vector3f(0, 0.5f, 0), plain);
    renderer.setColor(Vector3f(1, 1, 1));
    renderer.setAlpha(1);
    renderer.drawLine(Vector3f(0, 0.5f, 0.5f), Vector3f(4, 0.5f, 0.5f), plain);
    // Only the alpha changes here, so the dot keeps the line's white and must reach the viewer
    // with 1.5 unclamped.
    renderer.setAlpha(1.5);
    renderer.drawDot(Vector3f(0.5f, 0.5f, 0.5f), plain);
    renderer.callGeneric(shiny);
    renderer.setColor(Vector3f(0.1f, 0.2f, 0.3f));
    renderer.setAlpha(0.75);
    renderer.drawGrid(Vector3f(-1, -1, -1), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, -2), shiny);
    // No state call precedes the triangle, so it takes the grid's (0.1, 0.2, 0.3) and 0.75. This
    // covers state that persists across draws.
    renderer.drawTriangle(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), plain);
    renderer.setTranslation(Vector3f(1, 2, -30));
    renderer.setScale(0.7);
    renderer.setRotation(Matrix4f::Rotation(Vector3f(0, 1, 0), 0.5f));
    renderer.setPivot(Vector3f(0.5f, 0.5f, 0.5f));
    renderer.setPerspectiveAngle(40);
    renderer.callCommand("template", "something");
    renderer.end();
}

QString classSuffix(const Object3D* object)
{
    const PrimitiveClass* material = object->primitiveClass.get();
    // A missing class and an unnamed one give different text, " class=null" against nothing, so a
    // lost material cannot pass for an unnamed one.
    if (!material)
        return " class=null";
    return material->name.isEmpty() ? QString() : " class=" + material->name;
}

// The object written the way the recording renderer writes the draw call
// that should have made it.
QString asDrawLine(const Object3D* object)
{
    QString line;
    // The run-time type picks the verb and the fields. An object of none of these seven types
    // leaves the line empty, so its text is at most the class suffix and matches no draw line.
    if (auto* box = dynamic_cast<const Box*>(object))
        line = "drawBox " + QStringList{vector(box->base), vector(box->dir1), vector(box->dir2), vector(box->dir3)}.join(' ');
    else if (auto* grid = dynamic_cast<const Grid*>(object))
        line = "drawGrid " + QStringList{vector(grid->base), vector(grid->dir1), vector(grid->dir2), vector(grid->dir3)}.join(' ');
    else if (auto* mesh = dynamic_cast<const Mesh*>(object))
        line = "drawMesh " + QStringList{vector(mesh->startBase), vector(mesh->startDir1), vector(mesh->startDir2),
                                         vector(mesh->endBase), vector(mesh->endDir1), vector(mesh->endDir2)}.join(' ');
    else if (auto* sphere = dynamic_cast<const Sphere*>(object))
        line = "drawSphere " + vector(sphere->centre) + ' ' + number(sphere->radius);
    else if (auto* lineObject = dynamic_cast<const Line*>(object))
        line = "drawLine " + vector(lineObject->startPoint) + ' ' + vector(lineObject->endPoint);
    else if (auto* dot = dynamic_cast<const Dot*>(object))
        line = "drawDot " + vector(dot->position);
    else if (auto* triangle = dynamic_cast<const Triangle*>(object))
        line = "drawTriangle " + QStringList{vector(triangle->p1), vector(triangle->p2), vector(triangle->p3)}.join(' ');
    return line + classSuffix(object);
}

QString colorText(const float rgba[4])
{
    return vector(Vector3f(rgba[0], rgba[1], rgba[2])) + ' ' + number(rgba[3]);
}

// For every draw of the record, the colour its object must carry: the
// current colour and alpha, for a mesh the previous ones (and the current
// ones at its end).
QStringList expectedColors(const QStringList& lines)
{
    // These hold argument text rather than numbers, and each keeps its value until a later line of
    // the same kind replaces it, as the renderer's own state should.
    QString current, currentAlpha, previous, previousAlpha;
    QStringList colors;
    for (const QString& line : lines) {
        // Everything after the first space: "setColor 1 0 0" gives "1 0 0", which a following
        // "setAlpha 1" completes to "1 0 0 1". The mesh branch has to stand before the general
        // "draw" one, which would match it as well and drop the starting colour.
        const QString arguments = line.section(' ', 1);
        if (line.startsWith("setColor "))
            current = arguments;
        else if (line.startsWith("setAlpha "))
            currentAlpha = arguments;
        else if (line.startsWith("setPreviousColor "))
            previous = arguments;
        else if (line.startsWith("setPreviousAlpha "))
            previousAlpha = arguments;
        else if (line.startsWith("drawMesh "))
            colors << previous + ' ' + previousAlpha + " to " + current + ' ' + currentAlpha;
        else if (line.startsWith("draw"))
            colors << current + ' ' + currentAlpha;
    }
    return colors;
}

QString objectColor(const Object3D* object)
{
    // The " to " form must stay the same as in expectedColors(), since the two results are
    // compared as strings.
    if (auto* mesh = dynamic_cast<const Mesh*>(object))
        return colorText(mesh->primaryColor) + " to " + colorText(mesh->secondaryColor);
    return colorText(object->primaryColor);
}
} // namespace

// A build as the viewer receives it: objects, colours and camera fields.
class TestOpenGLRenderer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void objectsFollowTheRecordedDraws();
    void colorsFollowTheRecordedState();
    void cameraAndBackgroundReachTheViewer();
    void buildWithoutCameraStatementsKeepsTheView();
    void beginStartsAFreshScene();
    void endCountsTheObjectsAndRequestsARedraw();
    void backgroundChannelsComeBackExactly();
    void materialOutlivesItsRuleSet();

private:
    std::unique_ptr<QMainWindow> window;
    // Owned by the window through Qt's parent-child tree, so it must not be deleted here.
    EngineWidget* engine = nullptr;
    // Tests hand out the raw pointers of these, while the scene objects hold shared pointers.
    // materialOutlivesItsRuleSet() depends on that difference.
    std::shared_ptr<PrimitiveClass> plain, shiny;
};

void TestOpenGLRenderer::init()
{
    window.reset(new QMainWindow);
    engine = new EngineWidget(window.get(), window.get());
    window->setCentralWidget(engine);
    plain = std::make_shared<PrimitiveClass>();
    shiny = std::make_shared<PrimitiveClass>();
    shiny->name = "shiny";
}

void TestOpenGLRenderer::cleanup()
{
    // Deleting the window also deletes the engine as its child. The pointer is cleared afterwards
    // because it would otherwise dangle until the next init().
    window.reset();
    engine = nullptr;
}

void TestOpenGLRenderer::objectsFollowTheRecordedDraws()
{
    RamifexTest::RecordingRenderer recorder;
    recordedBuild(recorder, plain.get(), shiny.get());
    OpenGLRenderer renderer(engine);
    recordedBuild(renderer, plain.get(), shiny.get());

    // The recorder counts the template primitive among its draw lines. Removing exactly one such
    // line leaves the seven that must have an object.
    QStringList draws = recorder.drawLines();
    // A template primitive adds nothing to the viewer.
    QCOMPARE(draws.removeAll("callGeneric class=shiny"), 1);
    QStringList objects;
    for (const Object3D* object : engine->getObjects())
        objects << asDrawLine(object);
    QCOMPARE(objects, draws);
    // The text comparison sees only the class name. This one checks that the sphere refers to the
    // very same PrimitiveClass instance.
    QCOMPARE(engine->getObjects()[1]->primitiveClass, shiny);
    QCOMPARE(renderer.renderClass(), QString());
}

void TestOpenGLRenderer::colorsFollowTheRecordedState()
{
    RamifexTest::RecordingRenderer recorder;
    recordedBuild(recorder, plain.get(), shiny.get());
    OpenGLRenderer renderer(engine);
    recordedBuild(renderer, plain.get(), shiny.get());

    QStringList colors;
    for (const Object3D* object : engine->getObjects())
        colors << objectColor(object);
    // Both lists follow draw order, so a colour attached to the wrong object fails even if the set
    // of colours is right.
    QCOMPARE(colors, expectedColors(recorder.lines()));
    // Alpha arrives as a float, out of range values as they are.
    QCOMPARE(engine->getObjects()[1]->primaryColor[3], 0.5f);
    QCOMPARE(engine->getObjects()[4]->primaryColor[3], 1.5f);
}

void TestOpenGLRenderer::cameraAndBackgroundReachTheViewer()
{
    OpenGLRenderer renderer(engine);
    recordedBuild(renderer, plain.get(), shiny.get());
    QCOMPARE(engine->getBackgroundColor(), QColor(16, 32, 48, 255));
    QCOMPARE(engine->getTranslation(), Vector3f(1, 2, -30));
    QCOMPARE(engine->getScale(), 0.7);
    QCOMPARE(engine->getRotation(), Matrix4f::Rotation(Vector3f(0, 1, 0), 0.5f));
    QCOMPARE(engine->getPivot(), Vector3f(0.5f, 0.5f, 0.5f));
    QCOMPARE(engine->getPerspectiveAngle(), 40.0);
    // The new angle is in the projection at once, before any repaint.
    QVERIFY(std::fabs(engine->projection[5] - 1 / std::tan(20 * M_PI / 180)) < 1e-9);
}

void TestOpenGLRenderer::buildWithoutCameraStatementsKeepsTheView()
{
    engine->setTranslation(Vector3f(3, 4, -25));
    engine->setScale(0.9);
    engine->setPerspectiveAngle(30);
    // Brings the projection in line with 30 degrees before element 5 is saved, so the later
    // comparison has a settled value to hold the build against.
    engine->updatePerspective();
    const double projection5 = engine->projection[5];
    OpenGLRenderer renderer(engine);
    renderer.begin();
    renderer.setColor(Vector3f(0, 1, 0));
    renderer.setAlpha(1);
    renderer.drawBox(Vector3f(), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), plain.get());
    renderer.end();
    QCOMPARE(engine->getTranslation(), Vector3f(3, 4, -25));
    QCOMPARE(engine->getScale(), 0.9);
    // The rotation was not set beforehand, so it must still equal a default-constructed matrix.
    QCOMPARE(engine->getRotation(), Matrix4f());
    QCOMPARE(engine->getPerspectiveAngle(), 30.0);
    QCOMPARE(engine->projection[5], projection5);
    // Unlike the view, the background does not survive a build: without a background statement it
    // ends up opaque black.
    QCOMPARE(engine->getBackgroundColor(), QColor(0, 0, 0, 255));
}

void TestOpenGLRenderer::beginStartsAFreshScene()
{
    {
        // The inner scope destroys the first renderer, yet its seven objects remain, because the
        // scene belongs to the widget. Its last colour (0.1, 0.2, 0.3) must not leak into the
        // second renderer either.
        OpenGLRenderer first(engine);
        recordedBuild(first, plain.get(), shiny.get());
    }
    QCOMPARE(engine->getObjects().size(), 7);
    OpenGLRenderer renderer(engine);
    renderer.begin();
    QVERIFY(engine->getObjects().isEmpty());
    QCOMPARE(engine->getBackgroundColor(), QColor(0, 0, 0, 255));
    // Before any colour call the next primitive is opaque red.
    renderer.drawSphere(Vector3f(), 1, plain.get());
    QCOMPARE(objectColor(engine->getObjects().first()), QString("1 0 0 1"));
}

void TestOpenGLRenderer::endCountsTheObjectsAndRequestsARedraw()
{
    RamifexTest::CapturingLogger log;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Puts the widget into image mode first, so that the check after the build has something to
    // detect.
    engine->setContentImage(image);
    OpenGLRenderer renderer(engine);
    recordedBuild(renderer, plain.get(), shiny.get());
    QCOMPARE(log.infos(), QStringList({"Build done. Created 7 objects."}));
    // The redraw request leaves the shown image for the new scene.
    QVERIFY(!engine->isShowingImage());

    // Without this the list would still hold the first message. The empty build must then report
    // 0, which shows that the count does not add up across builds.
    log.clear();
    renderer.begin();
    renderer.end();
    QCOMPARE(log.infos(), QStringList({"Build done. Created 0 objects."}));
}

void TestOpenGLRenderer::backgroundChannelsComeBackExactly()
{
    OpenGLRenderer renderer(engine);
    // Covers every byte value, because a conversion that truncates instead of rounding could
    // return k - 1 for those whose float product falls just below k. Blue stays at 1 and must give
    // 255.
    for (int k = 0; k <= 255; k++) {
        // The parser's form of a colour channel: the byte over 255.
        const float channel = float(k / 255.0);
        renderer.setBackgroundColor(Vector3f(channel, channel, 1));
        QCOMPARE(engine->getBackgroundColor(), QColor(k, k, 255, 255));
    }
}

void TestOpenGLRenderer::materialOutlivesItsRuleSet()
{
    OpenGLRenderer renderer(engine);
    recordedBuild(renderer, plain.get(), shiny.get());
    std::weak_ptr<PrimitiveClass> watch = shiny;
    // Drops the test's own reference, leaving the sphere and the grid as holders of the class.
    // After clearWorld() the weak pointer expires only if the renderer has kept no reference of
    // its own.
    shiny.reset();
    QVERIFY(!watch.expired());
    QCOMPARE(engine->getObjects()[1]->primitiveClass->name, QString("shiny"));
    engine->clearWorld();
    QVERIFY(watch.expired());

    // A record nobody shares is still pointed at.
    PrimitiveClass onStack;
    renderer.drawDot(Vector3f(), &onStack);
    QCOMPARE(engine->getObjects().last()->primitiveClass.get(), &onStack);
}

QTEST_MAIN(TestOpenGLRenderer)
#include "tst_openglrenderer.moc"
