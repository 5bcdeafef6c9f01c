#include "support/CapturingLogger.h"
#include "support/ActWhen.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"
#include "VelmoraCore/GLEngine/RayTracer.h"
#include "VelmoraCore/GLEngine/Sphere.h"

#include <QMainWindow>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

using namespace VelmoraCore::GLEngine;
using Ramifex::Model::PrimitiveClass;
using Ramifex::Model::RaytracerCommandList;
using RamifexTest::ActWhen;
using RamifexTest::CapturingLogger;
using VelmoraCore::Logging::InfoLevel;
using VelmoraCore::Logging::LogLevel;
using VelmoraCore::Logging::WarningLevel;
using VelmoraCore::Math::Vector3f;

Q_DECLARE_METATYPE(Vector3f)
Q_DECLARE_METATYPE(LogLevel)

namespace {
const int viewerWidth = 160;
const int viewerHeight = 120;
const QPoint centre(viewerWidth / 2, viewerHeight / 2);
// The viewer's default background, 30 of 255 per channel.
const Vector3f background(30 / 255.0f, 30 / 255.0f, 30 / 255.0f);
const Vector3f frontColour(0.2f, 0.4f, 0.6f);

// Shading of a face at the view's centre, facing the camera (normal +z),
// with the light far along (1, 0, 1) and the default class: diffuse
// 0.6 cos 45 degrees, ambient 0.6, and a specular term of 0.6 x 0.7071^50,
// which is too small to show.
const double litFace = 0.6 * std::sqrt(0.5) + 0.6;
const double ambientOnly = 0.6;

Vector3f scaled(Vector3f colour, double factor)
{
    return colour * float(factor);
}

// Copies the strings, so pointers from qPrintable only have to live until this call returns.
RaytracerCommandList commands(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    RaytracerCommandList list;
    for (const auto& pair : pairs)
        list.append(qMakePair(QString(pair.first), QString(pair.second)));
    return list;
}

// One sample per pixel, no occlusion rays, the light far to the right of
// the camera: fast renders whose pixels follow the formula closely.
RaytracerCommandList quick()
{
    return commands({{"samples", "1"}, {"ambient-occlusion-samples", "0"}, {"light", "1000,0,1000"}});
}

QString text(QRgb pixel)
{
    return QString("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Channels as the final image makes them: truncated, clamped to 0..255;
// one step of slack for the sub-pixel jitter.
bool matches(QRgb pixel, Vector3f colour)
{
    // Multiplied and truncated, not rounded: frontColour times litFace is 0.6 x 1.024 in blue,
    // which times 255 is 156.7 and becomes 156.
    auto channel = [](float value) { return value > 1 ? 255 : (value > 0 ? int(value * 255) : 0); };
    return std::abs(qRed(pixel) - channel(colour.x)) <= 1 && std::abs(qGreen(pixel) - channel(colour.y)) <= 1
        && std::abs(qBlue(pixel) - channel(colour.z)) <= 1;
}

// As a macro it makes a failure name the test's own line and return from the test, which a
// function could not do. Both arguments appear more than once in it, so a render written in place
// of a pixel value may run again for the message.
#define VERIFY_PIXEL(pixel, colour)                                                                           \
    QVERIFY2(matches(pixel, colour),                                                                          \
             qPrintable(text(pixel) + " instead of " + text(qRgb(int((colour).x * 255), int((colour).y * 255), \
                                                                 int((colour).z * 255)))))
} // namespace

// Never hit; holds the first ray tested against it until the worker that
// cast it is asked to stop (or a time-out passes, so that a failing test
// cannot hang), so the worker is inside its first job when Cancel acts.
class Gate : public Object3D {
public:
    Gate()
    {
        from = Vector3f(-50, -50, -1);
        to = Vector3f(50, 50, 0);
    }
    void draw() override {}
    bool intersectsAABB(Vector3f cellFrom, Vector3f cellTo) const override { return boxOverlaps(cellFrom, cellTo); }
    bool intersectsRay(RayInfo*) const override
    {
        if (!entered.exchange(true)) {
            const auto* worker = static_cast<const RenderThread*>(QThread::currentThread());
            for (int waited = 0; !worker->stopRequested() && waited < 5000; waited++)
                QThread::msleep(1);
        }
        return false;
    }
    mutable std::atomic<bool> entered{false};
};

// Renders of small scenes in a real viewer, pixel by pixel against the
// shading formula, with the settings, sizes, reproducibility and cancel.
class TestRayTracer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void litBoxAndBackground();
    void transparencyAndDepth_data();
    void transparencyAndDepth();
    void shadows_data();
    void shadows();
    void ambientOcclusion_data();
    void ambientOcclusion();
    void mirrors_data();
    void mirrors();
    void deepestMirrorChainInAClosedRoom();
    void objectsWithoutFiniteBoundsAreLeftOut_data();
    void objectsWithoutFiniteBoundsAreLeftOut();
    void rowRendersAsWithOneCell_data();
    void rowRendersAsWithOneCell();
    void gridBeyondItsMemoryIsRefused_data();
    void gridBeyondItsMemoryIsRefused();

    void settings_data();
    void settings();
    void sizes_data();
    void sizes();
    void viewerWithoutArea();
    void mostSamplesOnMostWorkers();

    void oneThreadIsReproducible_data();
    void oneThreadIsReproducible();
    void cancel_data();
    void cancel();

private:
    // An axis-aligned box from `low` to `high`.
    Box* addBox(Vector3f low, Vector3f high, Vector3f colour, float alpha = 1,
                std::shared_ptr<PrimitiveClass> material = nullptr);
    // The box whose front face, at z = 0, fills the view's centre.
    Box* addFrontBox(float alpha = 1, std::shared_ptr<PrimitiveClass> material = nullptr)
    {
        return addBox(Vector3f(-2, -2, -1), Vector3f(2, 2, 0), frontColour, alpha, std::move(material));
    }
    // A width or height of 0 leaves that side to the settings, the viewer's ratio or the viewer's
    // size.
    QImage render(const RaytracerCommandList& settings, int width = 0, int height = 0);

    // Owns the viewer and the progress box as its children; the two raw pointers below are valid
    // only until cleanup.
    std::unique_ptr<QMainWindow> window;
    EngineWidget* viewer = nullptr;
    ProgressBox* progressBox = nullptr;
};

void TestRayTracer::init()
{
    window = std::make_unique<QMainWindow>();
    viewer = new EngineWidget(window.get(), window.get());
    window->setCentralWidget(viewer);
    viewer->setFixedSize(viewerWidth, viewerHeight);
    progressBox = new ProgressBox(window.get());
    window->show();
    // Exposure comes first, then the event loop runs until the viewport has the fixed size. A
    // render without a size of its own takes the viewer's, so without the wait it could start from
    // an earlier one.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(viewer->viewport[2], viewerWidth);
    QTRY_COMPARE(viewer->viewport[3], viewerHeight);
}

void TestRayTracer::cleanup()
{
    window.reset();
    viewer = nullptr;
    progressBox = nullptr;
}

Box* TestRayTracer::addBox(Vector3f low, Vector3f high, Vector3f colour, float alpha,
                           std::shared_ptr<PrimitiveClass> material)
{
    // Edges along the axes make the box use its own hit test instead of triangles, so its own
    // alpha and its entry face are reported.
    const Vector3f edge = high - low;
    auto* box = new Box(low, Vector3f(edge.x, 0, 0), Vector3f(0, edge.y, 0), Vector3f(0, 0, edge.z));
    box->setColor(colour, alpha);
    box->primitiveClass = std::move(material);
    viewer->addObject(box);
    return box;
}

QImage TestRayTracer::render(const RaytracerCommandList& settings, int width, int height)
{
    // Must come before the tracer is built, or its constructor would read the previous settings.
    viewer->setRaytracerCommands(settings);
    RayTracer tracer(viewer, progressBox, false);
    return tracer.calculateImage(width, height);
}

void TestRayTracer::litBoxAndBackground()
{
    addFrontBox();
    const QImage image = render(quick());
    QCOMPARE(image.size(), QSize(viewerWidth, viewerHeight));
    VERIFY_PIXEL(image.pixel(centre), scaled(frontColour, litFace));
    // The box spans only -2 to 2, so the corners look past it. The background has one flat colour
    // that sub-pixel jitter cannot change, so here the match must be exact.
    for (const QPoint corner : {QPoint(0, 0), QPoint(viewerWidth - 1, 0), QPoint(0, viewerHeight - 1),
                                QPoint(viewerWidth - 1, viewerHeight - 1)})
        QCOMPARE(image.pixel(corner), qRgb(30, 30, 30));
}

void TestRayTracer::transparencyAndDepth_data()
{
    QTest::addColumn<QString>("maxDepth");
    QTest::addColumn<bool>("boxBehind");
    QTest::addColumn<Vector3f>("expected");
    const Vector3f front = scaled(frontColour, litFace);
    // The box behind: its face at z = -3, lit through the transparent box.
    const Vector3f backColour(0.8f, 0.2f, 0.2f);
    // Seen from z = -3 the light is 1000 to the side and 1003 up, so the cosine is 0.7082 instead
    // of 0.7071. The transparent box in between casts no shadow.
    const Vector3f back = scaled(backColour, 0.6 * 1003 / std::hypot(1000.0, 1003.0) + 0.6);
    // In red, half of 0.2049 plus half of 0.1176 is 0.1613, or 41 of 255.
    QTest::newRow("alpha 0.5 in front of the background") << "2" << false << (front * 0.5f + background * 0.5f);
    QTest::newRow("alpha 0.5 in front of a box") << "2" << true << (front * 0.5f + back * 0.5f);
    // The first ray still shades the front box at this limit; the ray that continues behind it is
    // already too deep.
    QTest::newRow("max-depth 0: what lies behind is background") << "0" << true
                                                                << (front * 0.5f + background * 0.5f);
    QTest::newRow("negative max-depth: background only") << "-1" << true << background;
}

void TestRayTracer::transparencyAndDepth()
{
    QFETCH(QString, maxDepth);
    QFETCH(bool, boxBehind);
    QFETCH(Vector3f, expected);
    addFrontBox(0.5f);
    if (boxBehind)
        addBox(Vector3f(-2, -2, -4), Vector3f(2, 2, -3), Vector3f(0.8f, 0.2f, 0.2f));
    RaytracerCommandList settings = quick();
    settings.append(qMakePair(QString("max-depth"), maxDepth));
    VERIFY_PIXEL(render(settings).pixel(centre), expected);
}

void TestRayTracer::shadows_data()
{
    QTest::addColumn<float>("blockerAlpha");
    QTest::addColumn<QString>("shadows");
    QTest::addColumn<double>("intensity");
    QTest::newRow("an opaque blocker casts a shadow") << 1.0f << "true" << ambientOnly;
    QTest::newRow("a transparent blocker casts none") << 0.5f << "true" << litFace;
    QTest::newRow("shadows off") << 1.0f << "false" << litFace;
}

void TestRayTracer::shadows()
{
    QFETCH(float, blockerAlpha);
    QFETCH(QString, shadows);
    QFETCH(double, intensity);
    // The way from (0, 0, 0) to the light at (1000, 0, 1000) passes (3, 0, 3), the middle of the
    // blocker.
    addFrontBox();
    // On the line from the view's centre to the light, out of the camera's
    // line of sight to the centre.
    addBox(Vector3f(2.5f, -0.5f, 2.5f), Vector3f(3.5f, 0.5f, 3.5f), Vector3f(1, 1, 1), blockerAlpha);
    RaytracerCommandList settings = quick();
    settings.append(qMakePair(QString("shadows"), shadows));
    VERIFY_PIXEL(render(settings).pixel(centre), scaled(frontColour, intensity));
}

void TestRayTracer::ambientOcclusion_data()
{
    QTest::addColumn<QString>("aoSamples");
    QTest::newRow("no occlusion rays: exactly the class's ambient") << "0";
    QTest::newRow("3 x 3 occlusion rays, partly blocked by a wall") << "3";
}

void TestRayTracer::ambientOcclusion()
{
    QFETCH(QString, aoSamples);
    // The wall starts at x = 0.3, which leaves the centre in view while it covers part of the
    // directions above the face, up to z = 3.
    addFrontBox();
    // A wall standing on the face beside the centre, hiding part of the sky.
    addBox(Vector3f(0.3f, -2, 0), Vector3f(0.5f, 2, 3), Vector3f(1, 1, 1));
    // The light behind the face leaves only the ambient term; one thread
    // draws the same occlusion rays on every run.
    const QImage image = render(commands({{"samples", "1"}, {"ambient-occlusion-samples", qPrintable(aoSamples)},
                                          {"light", "0,0,-1000"}, {"max-threads", "1"}}));
    const QRgb pixel = image.pixel(centre);
    // Without occlusion rays the formula is exact. With them the share of blocked rays depends on
    // the random directions, so only bounds are checked: unblocked blue is 0.6 x 0.6 x 255, cut to
    // 91, and the pixel must stay below 90, outside the slack of one step that matches allows.
    if (aoSamples == "0") {
        VERIFY_PIXEL(pixel, scaled(frontColour, ambientOnly));
    } else {
        // Some rays are blocked, but not those leaving away from the wall.
        QVERIFY2(qBlue(pixel) < int(0.6 * 0.6 * 255) - 1, qPrintable(text(pixel)));
        QVERIFY2(qBlue(pixel) > 0, qPrintable(text(pixel)));
    }
}

void TestRayTracer::mirrors_data()
{
    QTest::addColumn<double>("reflection");
    QTest::addColumn<bool>("boxBehindCamera");
    QTest::addColumn<Vector3f>("expected");
    // A mirror's pixel is (1 - reflection) x its own colour + reflection x the colour seen in it.
    // At 0.5 the red channel is half of 0.2049 plus half of 0.06, about 0.132, or 33 of 255.
    const Vector3f own = scaled(frontColour, litFace);
    // Seen in the mirror: a box behind the camera, its face turned away from
    // the light, so only the ambient term lights it.
    const Vector3f mirrored = scaled(Vector3f(0.1f, 0.5f, 0.9f), ambientOnly);
    QTest::newRow("full mirror") << 1.0 << true << mirrored;
    QTest::newRow("half mirror") << 0.5 << true << (own * 0.5f + mirrored * 0.5f);
    // -own + 2 x background is below 0 in green and blue: those clamp to 0
    // instead of wrapping to bright values.
    QTest::newRow("reflection 2 clamps at 0") << 2.0 << false << (own * -1.0f + background * 2.0f);
}

void TestRayTracer::mirrors()
{
    QFETCH(double, reflection);
    QFETCH(bool, boxBehindCamera);
    QFETCH(Vector3f, expected);
    auto mirror = std::make_shared<PrimitiveClass>();
    mirror->reflection = reflection;
    addFrontBox(1, mirror);
    // Without this box the mirrored ray leaves the scene and brings back the background.
    if (boxBehindCamera)
        addBox(Vector3f(-20, -20, 60), Vector3f(20, 20, 61), Vector3f(0.1f, 0.5f, 0.9f));
    VERIFY_PIXEL(render(quick()).pixel(centre), expected);
}

// Each row applies `earlier` (when given) and then `value` to one key, and
// lists every message that `value` logs; a refused value names the text as
// written and keeps what the setting had.
void TestRayTracer::deepestMirrorChainInAClosedRoom()
{
    // Six mirror walls around the camera (at z = 20): every ray bounces
    // until the depth limit ends it, each bounce one level deeper on the
    // worker's stack.
    auto mirror = std::make_shared<PrimitiveClass>();
    mirror->reflection = 0.999;
    const float inner = 40, outer = 41;
    for (int axis = 0; axis < 3; axis++)
        for (float side : {-1.0f, 1.0f}) {
            Vector3f low(-outer, -outer, -outer), high(outer, outer, outer);
            (side < 0 ? high : low)[axis] = side * inner;
            addBox(low, high, Vector3f(0.3f + 0.1f * axis, 0.5f, 0.9f - 0.2f * axis), 1, mirror);
        }
    const QString deepest = QString::number(RenderThread::maxDepthLimit);
    RaytracerCommandList settings = quick();
    settings << qMakePair(QString("max-depth"), deepest);
    CapturingLogger log;
    const QImage image = render(settings, 8, 6);
    QVERIFY(log.infos().contains("Maximum ray recursion depth: " + deepest + "x "));
    QCOMPARE(image.size(), QSize(8, 6));
    // The walls' colours, not the background: no ray left the room.
    const QRgb pixel = image.pixel(4, 3);
    QVERIFY2(qBlue(pixel) > 60 && pixel != qRgb(30, 30, 30), qPrintable(text(pixel)));
}

void TestRayTracer::objectsWithoutFiniteBoundsAreLeftOut_data()
{
    QTest::addColumn<bool>("notANumber");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<QString>("warning");
    QTest::newRow("a box at not-a-number") << true << false
                                           << "The ray trace leaves out 1 object whose coordinates are not finite numbers.";
    QTest::newRow("an infinite sphere") << false << true
                                        << "The ray trace leaves out 1 object whose coordinates are not finite numbers.";
    QTest::newRow("both") << true << true
                          << "The ray trace leaves out 2 objects whose coordinates are not finite numbers.";
}

void TestRayTracer::objectsWithoutFiniteBoundsAreLeftOut()
{
    QFETCH(bool, notANumber);
    QFETCH(bool, infinite);
    QFETCH(QString, warning);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    if (notANumber)
        addBox(Vector3f(nan, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    addFrontBox();
    if (infinite)
        viewer->addObject(new Sphere(Vector3f(3, 3, 3), inf));
    CapturingLogger log;
    const QImage image = render(quick());
    // The rest renders as without them.
    VERIFY_PIXEL(image.pixel(centre), scaled(frontColour, litFace));
    QCOMPARE(image.pixel(0, 0), qRgb(30, 30, 30));
    QCOMPARE(log.warnings(), QStringList{warning});
}

void TestRayTracer::rowRendersAsWithOneCell_data()
{
    QTest::addColumn<Vector3f>("first");
    QTest::addColumn<Vector3f>("next");
    QTest::newRow("along x") << Vector3f(-15, -0.3f, -1) << Vector3f(1, 0, 0);
    QTest::newRow("along y") << Vector3f(-0.3f, -15, -1) << Vector3f(0, 1, 0);
    QTest::newRow("along z, away from the camera") << Vector3f(-0.3f, -0.3f, -1) << Vector3f(0, 0, -1);
}

// The grid only narrows which objects a ray tests: a long, thin scene,
// whose cells are long across and short along it, renders the same as
// with one cell that lists every object.
void TestRayTracer::rowRendersAsWithOneCell()
{
    QFETCH(Vector3f, first);
    QFETCH(Vector3f, next);
    for (int i = 0; i < 31; i++) {
        const Vector3f low = first + next * float(i);
        if (i % 2 == 0)
            addBox(low, low + Vector3f(0.6f, 0.6f, 0.6f), Vector3f(0.2f + 0.02f * i, 0.5f, 0.8f));
        else
            viewer->addObject(new Sphere(low + Vector3f(0.3f, 0.3f, 0.3f), 0.35f));
    }
    // Occlusion and shadow rays cross the row in every direction.
    auto settings = [](const char* steps) {
        RaytracerCommandList list = commands({{"samples", "1"}, {"ambient-occlusion-samples", "1"},
                                              {"light", "3,20,10"}, {"max-threads", "1"}});
        if (steps)
            list.append(qMakePair(QString("voxel-steps"), QString(steps)));
        return list;
    };
    const QImage shaped = render(settings(nullptr));
    const QImage oneCell = render(settings("1"));
    QCOMPARE(shaped.size(), QSize(viewerWidth, viewerHeight));
    QVERIFY(shaped.pixel(centre) != qRgb(30, 30, 30));
    QVERIFY(shaped == oneCell);
}

void TestRayTracer::gridBeyondItsMemoryIsRefused_data()
{
    QTest::addColumn<bool>("oneBoxOverAll");
    QTest::addColumn<QString>("warning");
    // 100 x 100 x 100 cells take 17 MB; 20 MB hold them and a few listings
    // each of eight small boxes, but not one box listed in every cell.
    QTest::newRow("small boxes fit") << false << QString();
    QTest::newRow("one box over every cell")
        << true
        << "Not ray tracing: the voxel grid of 100 x 100 x 100 cells would list the objects 1000000 times and take "
           "47 MB, more than the 20 MB it may take. Fewer voxel steps ('set raytracer::voxel-steps') need less.";
}

void TestRayTracer::gridBeyondItsMemoryIsRefused()
{
    QFETCH(bool, oneBoxOverAll);
    QFETCH(QString, warning);
    if (oneBoxOverAll)
        addBox(Vector3f(-10, -10, -10), Vector3f(10, 10, 10), frontColour);
    else
        for (float x : {-10.0f, 9.0f})
            for (float y : {-10.0f, 9.0f})
                for (float z : {-10.0f, 9.0f})
                    addBox(Vector3f(x, y, z), Vector3f(x + 1, y + 1, z + 1), frontColour);
    viewer->setRaytracerCommands(commands({{"voxel-steps", "100"}, {"samples", "1"}}));
    CapturingLogger log;
    RayTracer tracer(viewer, progressBox, false, 20 << 20);
    const QImage image = tracer.calculateImage(0, 0);
    QCOMPARE(log.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(image.isNull(), oneBoxOverAll);
    // A refused render never starts: the box stays as it was.
    QCOMPARE(log.infos().filter("Starting ").isEmpty(), oneBoxOverAll);
    QVERIFY(!progressBox->running);
}

void TestRayTracer::settings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("value");
    QTest::addColumn<LogLevel>("level");
    QTest::addColumn<QStringList>("messages");
    const QString cores = QString::number(QThread::idealThreadCount());
    auto accepted = [](const char* name, const char* key, const char* value, const QString& info) {
        QTest::newRow(name) << key << "" << value << InfoLevel << QStringList{info};
    };
    // A value that reads but does not fit is out of range; one that does not
    // read is named with the reader's own warnings before the refusal.
    auto refused = [](const char* name, const char* key, const char* earlier, const char* value,
                      const QString& kept, QStringList readerWarnings = {}, const QString& why = "out of range") {
        QTest::newRow(name) << key << earlier << value << WarningLevel
                            << (readerWarnings << QString("Ignoring %1 %2: %3. Keeping %4.")
                                                      .arg(key, value, why, kept));
    };
    const QString notAnInteger = "Expected argument number %1 to be an integer. Found: %2";

    accepted("samples", "samples", "3", "Samples per pixel (anti-alias, DOF, AO, ...): 3x3 ");
    accepted("negative samples: their size", "samples", "-3", "Samples per pixel (anti-alias, DOF, AO, ...): 3x3 ");
    accepted("key in any case, brackets ignored", "Ambient-Occlusion-Samples", "[2]",
             "Ambient Occlusion samples: 2x2 ");
    accepted("max-depth", "max-depth", "4", "Maximum ray recursion depth: 4x ");
    accepted("voxel-steps", "voxel-steps", "20", "Voxel steps: 20");
    accepted("progressive", "progressive", "true", "Progressive Render: true");
    accepted("dof", "dof", "0.5,0.02", "Depth-of-field: center 0.5, falloff 0.02 ");
    accepted("shadows", "shadows", "false", "Shadows: false");
    accepted("max-threads", "max-threads", "3", "Max threads: 3");
    accepted("max-threads 0: the cores", "max-threads", "0", "Max threads: " + cores);
    accepted("size", "size", "800x600", "Size: 800, 600");
    accepted("light", "light", "1,2.5,-3", "Light position: 1, 2.5, -3");
    QTest::newRow("unknown key") << "Colour" << "" << "red" << WarningLevel
                                 << QStringList{"Unknown parameter: colour"};

    refused("samples 0", "samples", "", "0", "8");
    refused("samples whose square overflows", "samples", "", "50000", "8");
    refused("samples whose positions fill the memory", "samples", "", "46340", "8");
    refused("samples not a number", "samples", "3", "abc", "3", {notAnInteger.arg(1).arg("abc")},
            "abc is not an integer");
    refused("negative occlusion samples", "ambient-occlusion-samples", "", "-1", "1");
    refused("occlusion samples times samples overflow", "ambient-occlusion-samples", "", "10000", "1");
    refused("occlusion directions that fill the memory", "ambient-occlusion-samples", "", "300", "1");
    refused("occlusion samples beyond an integer", "ambient-occlusion-samples", "2", "1e30", "2",
            {notAnInteger.arg(1).arg("1e30")}, "1e30 is not an integer");
    refused("max-depth beyond a worker's stack", "max-depth", "", "30000", "2");
    refused("max-depth not a number", "max-depth", "4", "abc", "4", {notAnInteger.arg(1).arg("abc")},
            "abc is not an integer");
    refused("voxel-steps 0", "voxel-steps", "", "0", "automatic");
    refused("voxel-steps beyond memory", "voxel-steps", "", "100000", "automatic");
    refused("voxel-steps beyond an integer", "voxel-steps", "20", "1e30", "20", {notAnInteger.arg(1).arg("1e30")},
            "1e30 is not an integer");
    refused("progressive not a word", "progressive", "", "maybe", "false",
            {"Expected argument number 1 to be either true or false. Found: maybe"}, "maybe is not true or false");
    refused("shadows not a word", "shadows", "false", "yes", "false",
            {"Expected argument number 1 to be either true or false. Found: yes"}, "yes is not true or false");
    refused("dof not a number", "dof", "0.5,0.02", "nan,nan", "0.5,0.02");
    refused("dof infinite", "dof", "0.5,0.02", "inf,-inf", "0.5,0.02");
    refused("dof too far for a float", "dof", "0.5,0.02", "1e30,1e30", "0.5,0.02");
    refused("dof focus too near for a float", "dof", "", "1e-30,0.01", "0,0");
    refused("dof without its falloff", "dof", "0.5,0.02", "0.3", "0.5,0.02",
            {"Expected argument number 2 for 0.3", "Expected argument number 2 to be an double. Found: "},
            "value 2 is missing");
    refused("max-threads beyond reason", "max-threads", "", "100000", cores);
    refused("max-threads beyond an integer", "max-threads", "3", "1e30", "3", {notAnInteger.arg(1).arg("1e30")},
            "1e30 is not an integer");
    refused("negative size", "size", "", "-5x10", "0x0");
    refused("size beyond an image", "size", "", "100000x100000", "0x0");
    refused("size beyond an integer", "size", "800x600", "1e30x1e30", "800x600",
            {notAnInteger.arg(1).arg("1e30"), notAnInteger.arg(2).arg("1e30")}, "1e30 is not an integer");
    refused("light not a number", "light", "1,2,3", "nan,0,0", "1,2,3");
    refused("light infinite", "light", "1,2,3", "0,-inf,0", "1,2,3");
    refused("light too far for its square", "light", "1,2,3", "0,0,1e30", "1,2,3");
}

void TestRayTracer::settings()
{
    QFETCH(QString, key);
    QFETCH(QString, earlier);
    QFETCH(QString, value);
    QFETCH(LogLevel, level);
    QFETCH(QStringList, messages);
    RaytracerCommandList settings;
    if (!earlier.isEmpty())
        settings << qMakePair(key, earlier);
    settings << qMakePair(key, value);
    viewer->setRaytracerCommands(settings);
    CapturingLogger log;
    RayTracer tracer(viewer, nullptr, false);
    QVector<CapturingLogger::Message> logged = log.messages();
    // The automatic grid size, unless the setting sets it.
    if (!logged.isEmpty() && logged.last().text.startsWith("Settings voxel steps to "))
        logged.removeLast();
    if (!earlier.isEmpty()) {
        QVERIFY(!logged.isEmpty());
        QCOMPARE(logged.first().level, InfoLevel);
        logged.removeFirst();
    }
    QStringList texts;
    for (const auto& message : logged)
        texts << message.text;
    QCOMPARE(texts, messages);
    QCOMPARE(logged.last().level, level);
}

// Each side is settled on its own: the caller's value first, then the setting's. A side still
// missing follows from the other by the viewer's ratio, as in 320 x 120 / 160 = 240, and if both
// are missing the viewer's size is used.
void TestRayTracer::sizes_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("the viewer's") << "" << QSize(0, 0) << QSize(viewerWidth, viewerHeight);
    QTest::newRow("the setting's") << "100x50" << QSize(0, 0) << QSize(100, 50);
    QTest::newRow("width from the setting, height by the viewer's ratio")
        << "320x0" << QSize(0, 0) << QSize(320, 240);
    QTest::newRow("height from the setting, width by the viewer's ratio")
        << "0x90" << QSize(0, 0) << QSize(120, 90);
    QTest::newRow("the caller's, over the setting") << "100x50" << QSize(40, 30) << QSize(40, 30);
    // The setting fills the missing height before the ratio is tried, which would have given 30.
    QTest::newRow("the caller's width, the setting's height") << "100x50" << QSize(40, 0) << QSize(40, 50);
    QTest::newRow("the caller's width, height by ratio") << "" << QSize(60, 0) << QSize(60, 45);
}

void TestRayTracer::sizes()
{
    QFETCH(QString, size);
    QFETCH(QSize, requested);
    QFETCH(QSize, expected);
    RaytracerCommandList settings = quick();
    if (!size.isEmpty())
        settings.append(qMakePair(QString("size"), size));
    CapturingLogger log;
    const QImage image = render(settings, requested.width(), requested.height());
    QCOMPARE(image.size(), expected);
    QVERIFY(log.infos().contains(QString("Rendering size: %1x%2").arg(expected.width()).arg(expected.height())));
}

void TestRayTracer::viewerWithoutArea()
{
    // A viewer that was never shown has no area to take a size or a ratio from.
    EngineWidget hidden(window.get(), nullptr);
    hidden.resize(0, 0);
    CapturingLogger log;
    {
        RayTracer tracer(&hidden, nullptr, false);
        QVERIFY(tracer.calculateImage(0, 0).isNull());
        QVERIFY(log.warnings().contains("Nothing to render at size 0x0."));
    }
    hidden.setRaytracerCommands(commands({{"size", "30x0"}, {"samples", "1"}, {"ambient-occlusion-samples", "0"}}));
    // A tracer takes its settings when it is built, so the new ones need a second tracer.
    RayTracer tracer(&hidden, nullptr, false);
    // With no viewer height there is no ratio to use, so the missing side copies the given one.
    QCOMPARE(tracer.calculateImage(0, 0).size(), QSize(30, 30));
}

void TestRayTracer::mostSamplesOnMostWorkers()
{
    // The largest samples accepted, on as many workers as max-threads
    // accepts, a column each: every column worker prepares its pixel's
    // samples at once, and all of them together must fit in memory. The
    // render is cancelled as soon as it runs, so each worker renders one
    // column; an empty scene keeps the rays cheap.
    const int workers = 16 * QThread::idealThreadCount();
    viewer->setRaytracerCommands(commands({{"ambient-occlusion-samples", "0"}, {"samples", "1448"},
                                           {"max-threads", qPrintable(QString::number(workers))}}));
    CapturingLogger log;
    RayTracer tracer(viewer, progressBox, false);
    QVERIFY(log.infos().contains("Samples per pixel (anti-alias, DOF, AO, ...): 1448x1448 "));
    QTimer::singleShot(0, progressBox->button, &QPushButton::click);
    QCOMPARE(tracer.calculateImage(workers, 1).size(), QSize(workers, 1));
    QVERIFY(progressBox->canceled);
}

void TestRayTracer::oneThreadIsReproducible_data()
{
    QTest::addColumn<QString>("progressive");
    QTest::newRow("columns") << "false";
    QTest::newRow("layers") << "true";
}

void TestRayTracer::oneThreadIsReproducible()
{
    QFETCH(QString, progressive);
    addFrontBox();
    for (int i = 0; i < 5; i++) {
        // Spread over the front box from (-1.6, -0.6) to (1.6, 0.6), the spheres give edges and
        // shadows, where other random samples would show as other pixels.
        auto* sphere = new Sphere(Vector3f(-1.6f + 0.8f * i, 0.3f * i - 0.6f, 0.5f), 0.35f);
        sphere->setColor(Vector3f(0.9f, 0.2f * i, 0.3f), 1);
        viewer->addObject(sphere);
    }
    // One thread takes the jobs in a fixed order, so the random offsets for samples, occlusion and
    // depth of field come in the same sequence.
    const RaytracerCommandList settings = commands({{"samples", "2"}, {"ambient-occlusion-samples", "2"},
                                                    {"max-threads", "1"}, {"progressive", qPrintable(progressive)},
                                                    {"dof", "0.3,0.01"}});
    const QImage first = render(settings);
    const QImage second = render(settings);
    // Two null images would compare equal, so the size is checked first.
    QCOMPARE(first.size(), QSize(viewerWidth, viewerHeight));
    QVERIFY(first == second);
}

void TestRayTracer::cancel_data()
{
    QTest::addColumn<QString>("progressive");
    QTest::newRow("columns: the columns not rendered stay black") << "false";
    QTest::newRow("layers: the rows not rendered stay black") << "true";
}

void TestRayTracer::cancel()
{
    QFETCH(QString, progressive);
    // A box filling the whole view, so every rendered pixel is lit, and a gate
    // that holds the first ray until Cancel has reached the worker.
    addBox(Vector3f(-50, -50, -1), Vector3f(50, 50, 0), Vector3f(1, 1, 1));
    auto* gate = new Gate();
    viewer->addObject(gate);
    viewer->setRaytracerCommands(commands({{"samples", "2"}, {"ambient-occlusion-samples", "1"},
                                           {"max-threads", "1"}, {"progressive", qPrintable(progressive)}}));
    // Answers from the events the render lets through, once a worker is at work.
    const ActWhen answer([gate] { return bool(gate->entered); }, [this] { progressBox->button->click(); });
    CapturingLogger log;
    QImage image;
    {
        RayTracer tracer(viewer, progressBox, false);
        image = tracer.calculateImage(0, 0);
    }
    QVERIFY(progressBox->canceled);
    QVERIFY(!progressBox->running);
    QCOMPARE(progressBox->button->text(), QString("Raytrace (in Window)"));
    QCOMPARE(log.infos().filter("Time: ").size(), 1);
    // The job the worker was on when Cancel came: the first column, or the
    // first row of the first layer.
    QVERIFY(qRed(image.pixel(0, 0)) > 0);
    QCOMPARE(image.pixel(viewerWidth - 1, viewerHeight - 1), qRgb(0, 0, 0));
}

QTEST_MAIN(TestRayTracer)
#include "tst_raytracer.moc"
