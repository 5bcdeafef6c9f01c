/*
 * Drives a real EngineWidget inside a 400 x 300 main window and checks what comes out: pixels,
 * draw logs, paint counts, camera values and status bar text. Before each test init builds a
 * window and waits until the start-up text has gone, and cleanup destroys it. Tests fill the
 * scene, send mouse, key and wheel events straight to the widget, and paint at once with updateGL.
 * CountingViewer counts paints and holds the log that RecordingObject writes to, so draw order can
 * be checked without looking at pixels. Tests of the timer let the event loop run instead.
 */
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/Dot.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Grid.h"
#include "VelmoraCore/GLEngine/Line.h"
#include "VelmoraCore/GLEngine/Mesh.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/GLEngine/Triangle.h"

#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include <GL/gl.h>

#include <cmath>
#include <memory>

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

// Qt Test keeps table cells in QVariants, so these types must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Qt::MouseButtons)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(Vector3f)

namespace {
// Expected drags, depths and aspect ratios below are worked out from this size; a new size changes
// them.
const int viewerWidth = 400;
const int viewerHeight = 300;
const QPoint centre(viewerWidth / 2, viewerHeight / 2);
const QColor defaultBackground(30, 30, 30);

// Draws nothing; writes its tag into a shared log, so that a test sees
// which objects a paint drew and in which order.
class RecordingObject : public Object3D {
public:
    // The position becomes a box of zero size, which gives the object its depth for sorting, and
    // alpha decides whether it counts as opaque or transparent. The log is borrowed and must
    // outlive the last paint.
    RecordingObject(QString tag, Vector3f position, float alpha, QStringList* log)
        : tag(std::move(tag)), log(log)
    {
        from = position;
        to = position;
        primaryColor[3] = alpha;
    }
    void draw() override { log->append(tag); }

private:
    QString tag;
    QStringList* log;
};

// Counts the paints and starts each with an empty draw log.
class CountingViewer : public EngineWidget {
public:
    using EngineWidget::EngineWidget;
    int paints = 0;
    // Windows of other programs on the same X server expose the viewer now
    // and then, and each exposure paints too; a test of the timer's paints
    // leaves them out.
    bool ignoreExposures = false;
    QStringList drawLog;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // updateGL reaches paintGL without a paint event, so dropping the event here leaves direct
        // and timed paints in the count.
        if (!ignoreExposures)
            EngineWidget::paintEvent(event);
    }
    void paintGL() override
    {
        // Counting and clearing come before the base class draws, so after a paint the log holds
        // the objects of that paint alone.
        paints++;
        drawLog.clear();
        EngineWidget::paintGL();
    }
};

bool isFinite(const Matrix4f& m)
{
    for (int i = 0; i < 16; i++)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

// Compares channel by channel: with the default tolerance an expected 30 accepts 28 to 32, which
// leaves room for rounding in the frame buffer.
bool sameColor(QRgb pixel, QColor expected, int tolerance = 2)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb pixel)
{
    return QString("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

// Returns the same pointer with its own type, so that an object can be created, coloured and added
// in one expression.
template <typename T>
T* colored(T* object, float r, float g, float b, float alpha = 1)
{
    object->setColor(Vector3f(r, g, b), alpha);
    return object;
}

// A cube of edge `size` centred on `c`.
Box* cube(Vector3f c, float size)
{
    // Box takes a corner and three edge vectors, so the centre moves back by half an edge: centre
    // (5, 5, 5) and size 2 give a box from 4 to 6 on each axis.
    const float half = size / 2;
    return new Box(c - Vector3f(half, half, half), Vector3f(size, 0, 0), Vector3f(0, size, 0), Vector3f(0, 0, size));
}

// `button` is the one that caused the event, none for a move, while `buttons` are those held
// during it. sendEvent delivers at once, so the viewer has handled the event when this returns.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// The delta is in eighths of a degree, so 120 is one notch of an ordinary wheel.
void sendWheel(QWidget* widget, int delta)
{
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Moves without a button first: the viewer measures a drag from the last
// position it saw.
void drag(QWidget* widget, QPoint delta, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    sendMouse(widget, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    sendMouse(widget, QEvent::MouseMove, centre + delta, Qt::NoButton, buttons, modifiers);
}
} // namespace

// What a user sees in the viewer: pixels, paint order and counts, the camera
// under the mouse and wheel, the probe's text and shown images.
class TestViewer : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each row of a data-driven test as well, so no camera
    // or scene state carries over between rows.
    void init();
    void cleanup();

    void cameraHasValuesBeforeTheFirstPaint();
    void paintsKnownObjectsUnderTheDefaultCamera();
    void emptySceneShowsBackgroundAndAxes();
    void sphereListIsSharedWithinAContext();
    void disabledRedrawOnlyClears();
    void drawsOpaqueInOrderThenTransparentFarthestFirst();
    void transparentSortSurvivesDepthsThatAreNotNumbers();
    void redrawRequestGivesExactlyTwoPaints();
    void fastPassDrawsRotatingSubsets_data();
    void fastPassDrawsRotatingSubsets();
    void holdingAltPaintsTheFastPass();
    void mouseDragMovesTheCamera_data();
    void mouseDragMovesTheCamera();
    void firstMoveOnlyRecordsThePosition();
    void wheelZooms_data();
    void wheelZooms();
    void rightClickOpensTheContextMenu_data();
    void rightClickOpensTheContextMenu();
    void singularCameraKeepsTheViewFinite();
    void probeNamesTheVisibleObject();
    void imageModeShowsTheImageUntilARedrawRequest();
    void infoTextTimeoutKeepsAShownImage();
    void fieldOfViewFollowsTheWidgetShape();
    void boundingBoxOfTheScene();
    void mixedSceneShowsEveryKind();

private:
    // updateGL paints before it returns, so the log, the paint count and the camera can be read
    // right after it.
    void paint() { viewer->updateGL(); }
    QImage frame()
    {
        paint();
        return viewer->getScreenShot();
    }
    void waitUntilSettled();

    // The window owns the viewer as its central widget; the plain pointer is valid only between
    // init and cleanup.
    std::unique_ptr<QMainWindow> window;
    CountingViewer* viewer = nullptr;
};

void TestViewer::init()
{
    window.reset(new QMainWindow);
    viewer = new CountingViewer(window.get(), window.get());
    window->setCentralWidget(viewer);
    // QMainWindow creates its status bar on the first call. Making it here puts it into the layout
    // before the window is shown and gives the probe's text a place.
    window->statusBar();
    viewer->setFixedSize(viewerWidth, viewerHeight);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_COMPARE(viewer->size(), QSize(viewerWidth, viewerHeight));
    // One paint has to be through before a test starts, because the OpenGL context is set up by
    // then.
    QTRY_VERIFY(viewer->paints > 0);
    // The first timer tick asks for a redraw, which would end image mode.
    QTRY_VERIFY_WITH_TIMEOUT(viewer->getInfoText().isEmpty(), 3000);
}

void TestViewer::cleanup()
{
    window.reset();
    viewer = nullptr;
}

// The first tick's redraw and the info text's time-out are behind us.
void TestViewer::waitUntilSettled()
{
    QTRY_VERIFY_WITH_TIMEOUT(viewer->getInfoText().isEmpty(), 3000);
    int paints;
    // Runs the event loop in steps of 100 ms until a whole step passes without a paint. It would
    // not end while something keeps asking for paints, such as a held Alt key.
    do {
        paints = viewer->paints;
        QTest::qWait(100);
    } while (paints != viewer->paints);
}

void TestViewer::cameraHasValuesBeforeTheFirstPaint()
{
    QMainWindow hiddenWindow;
    EngineWidget hidden(&hiddenWindow, nullptr);
    // The window is not shown, so these values come from construction and not from a paint: scale
    // 0.4 in the first element and the shift of -20 along z in the fifteenth.
    QCOMPARE(hidden.modelView[0], 0.4);
    QCOMPARE(hidden.modelView[14], -20.0);
    for (double value : hidden.projection)
        QVERIFY(std::isfinite(value));
    QVERIFY(hidden.projection[0] > 0);
    QCOMPARE(hidden.viewport[2], hidden.width());
    QVERIFY(hidden.getCameraTarget() != hidden.getCameraPosition());
}

void TestViewer::paintsKnownObjectsUnderTheDefaultCamera()
{
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 4), 1, 0, 0));
    viewer->addObject(colored(new Sphere(Vector3f(-8, 0, 0), 2), 0, 1, 0));
    viewer->addObject(colored(new Line(Vector3f(8, -4, 0), Vector3f(8, 4, 0)), 1, 1, 0));
    QImage image = frame();
    QCOMPARE(image.size(), QSize(viewerWidth, viewerHeight));

    const QRgb boxPixel = image.pixel(centre);
    // Lighting darkens the red by an amount that depends on the face, so the check asks for a
    // clear red without green or blue instead of an exact colour.
    QVERIFY2(qRed(boxPixel) > 60 && qGreen(boxPixel) < 10 && qBlue(boxPixel) < 10, qPrintable(describe(boxPixel)));
    const QRgb corner = image.pixel(viewerWidth - 5, viewerHeight - 5);
    QVERIFY2(sameColor(corner, defaultBackground), qPrintable(describe(corner)));

    // The sphere sits left of the box, the unlit line right of it in its
    // own colour.
    int sphereColumn = -1;
    for (int x = 0; x < viewerWidth / 2 && sphereColumn < 0; x++) {
        const QRgb p = image.pixel(x, centre.y());
        if (qGreen(p) > 60 && qRed(p) < 10)
            sphereColumn = x;
    }
    // The start value -1 means that no green pixel was found, and the first condition rejects it.
    // The second keeps the sphere's left edge clear of the box.
    QVERIFY(sphereColumn > 0 && sphereColumn < centre.x() - 20);
    bool lineSeen = false;
    for (int x = centre.x() + 20; x < viewerWidth; x++) {
        const QRgb p = image.pixel(x, centre.y());
        lineSeen = lineSeen || (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 60);
    }
    QVERIFY(lineSeen);

    viewer->setBackgroundColor(Qt::white);
    image = frame();
    QVERIFY2(sameColor(image.pixel(5, viewerHeight - 5), Qt::white), qPrintable(describe(image.pixel(5, viewerHeight - 5))));
    // The foreground colour follows the background, so that text and lines stay readable on white.
    QCOMPARE(viewer->getVisibleForegroundColor(), QColor(Qt::black));
}

void TestViewer::emptySceneShowsBackgroundAndAxes()
{
    QImage image = frame();
    for (QPoint p : {QPoint(0, 0), centre, QPoint(viewerWidth - 1, viewerHeight - 1)})
        QVERIFY2(sameColor(image.pixel(p), defaultBackground), qPrintable(describe(image.pixel(p))));

    viewer->showCoordinateSystem = true;
    image = frame();
    int red = 0, green = 0, blue = 0;
    for (int y = 30; y < viewerHeight; y++)
        for (int x = 0; x < viewerWidth; x++) {
            const QRgb p = image.pixel(x, y);
            // Each comparison adds 1 for a pixel in which a single channel stands out; grey
            // background and white pixels add to none of the three counts.
            red += qRed(p) > 80 && qGreen(p) < 40 && qBlue(p) < 40;
            green += qGreen(p) > 80 && qRed(p) < 40 && qBlue(p) < 40;
            blue += qBlue(p) > 80 && qRed(p) < 40 && qGreen(p) < 40;
        }
    QVERIFY(red > 20);
    QVERIFY(green > 20);
    QVERIFY(blue > 5);
}

void TestViewer::sphereListIsSharedWithinAContext()
{
    auto* first = colored(new Sphere(Vector3f(0, 0, 0), 3), 0, 0, 1);
    viewer->addObject(first);
    const QImage image = frame();
    QVERIFY(qBlue(image.pixel(centre)) > 60);

    // Display lists belong to a context, so glIsList gives a useful answer only while the viewer's
    // context is current.
    viewer->makeCurrent();
    const unsigned int list = Sphere::sharedDisplayList();
    QVERIFY(list != 0);
    QVERIFY(glIsList(list));
    {
        // Creating and destroying one more sphere must neither replace nor delete the list that
        // the others draw with.
        Sphere later(Vector3f(1, 1, 1), 1);
        QCOMPARE(Sphere::sharedDisplayList(), list);
    }
    viewer->clearWorld();
    viewer->makeCurrent();
    // The list outlives the last sphere of the scene; a list deleted with its sphere would leave
    // later spheres with a dead number.
    QVERIFY(glIsList(list));
    QCOMPARE(Sphere::sharedDisplayList(), list);
}

void TestViewer::disabledRedrawOnlyClears()
{
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 4), 1, 0, 0));
    // The cube stays in the scene, yet the centre must show the background: the paint still
    // clears, but draws no objects.
    viewer->disableRedraw = true;
    const QImage image = frame();
    QVERIFY2(sameColor(image.pixel(centre), defaultBackground), qPrintable(describe(image.pixel(centre))));
}

void TestViewer::drawsOpaqueInOrderThenTransparentFarthestFirst()
{
    QStringList& log = viewer->drawLog;
    viewer->addObject(new RecordingObject("opaque A", Vector3f(0, 0, 0), 1.0f, &log));
    viewer->addObject(new RecordingObject("near", Vector3f(0, 0, 10), 0.5f, &log));
    viewer->addObject(new RecordingObject("opaque B", Vector3f(0, 0, -10), 1.0f, &log));
    viewer->addObject(new RecordingObject("far", Vector3f(1, 0, -10), 0.5f, &log));
    // The eye looks along -z, so z = 10 is nearest and z = -10 farthest. An alpha of 0.99 already
    // counts as transparent, while opaque B stays behind opaque A in list order although it lies
    // farther away.
    viewer->addObject(new RecordingObject("middle", Vector3f(0, 2, 0), 0.99f, &log));
    paint();
    QCOMPARE(log, QStringList({"opaque A", "opaque B", "far", "middle", "near"}));

    // And what that order shows: a transparent square over an opaque one
    // blends, whichever of the two was added first.
    viewer->clearWorld();
    // The thin square spans z = 2 to 2.1, in front of the cube's face at z = 1.5, and is added
    // first on purpose: list order alone would draw it before the cube it has to blend with.
    viewer->addObject(colored(new Box(Vector3f(-2, -2, 2), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 0.1f)),
                              0, 0, 1, 0.5f));
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 3), 1, 0, 0));
    const QRgb blended = frame().pixel(centre);
    QVERIFY2(qRed(blended) > 20 && qBlue(blended) > 20, qPrintable(describe(blended)));
}

void TestViewer::transparentSortSurvivesDepthsThatAreNotNumbers()
{
    QStringList& log = viewer->drawLog;
    const float nan = std::nanf("");
    viewer->addObject(new RecordingObject("near", Vector3f(0, 0, 10), 0.5f, &log));
    // A NaN compares false with everything, so a plain less-than would make it equal to both near
    // and far objects. That breaks the strict ordering a sort relies on, and the result could be
    // any order or worse. Many mixed entries give such a fault a chance to show.
    for (int i = 0; i < 40; i++) {
        viewer->addObject(new RecordingObject("squashed", Vector3f(nan, nan, nan), 0.5f, &log));
        viewer->addObject(new RecordingObject(QString("at %1").arg(i), Vector3f(0, 0, 5 - i * 0.25f), 0.5f, &log));
    }
    paint();
    QCOMPARE(log.size(), 81);
    QCOMPARE(log.mid(0, 40), QStringList(QVector<QString>(40, "squashed").toList()));
    QCOMPARE(log.last(), QString("near"));
    // Depths run from z = 5 for "at 0" down to z = -4.75 for "at 39", so farthest first means
    // descending numbers. Together with 40 objects without a depth in front and "near" last, that
    // makes 81.
    for (int i = 0; i < 40; i++)
        QCOMPARE(log[40 + i], QString("at %1").arg(39 - i));

    RecordingObject a("a", Vector3f(), 0.5f, &log), b("b", Vector3f(), 0.5f, &log);
    a.depth = nan;
    b.depth = 0;
    // NaN sorts before a number, not after it, and not before itself; the three checks pin down
    // the ordering directly on the comparison function.
    QVERIFY(EngineWidget::depthLessThan(&a, &b));
    QVERIFY(!EngineWidget::depthLessThan(&b, &a));
    QVERIFY(!EngineWidget::depthLessThan(&a, &a));
}

void TestViewer::redrawRequestGivesExactlyTwoPaints()
{
    // Paints left over from start-up would be counted with the requested ones, so they have to be
    // finished first.
    waitUntilSettled();
    viewer->ignoreExposures = true;
    viewer->paints = 0;
    viewer->requireRedraw();
    viewer->requireRedraw();
    QTRY_COMPARE(viewer->paints, 2);
    // QTRY_COMPARE stops as soon as the count is 2; the extra wait gives a third paint time to
    // appear. The two requests made together share one pair of paints.
    QTest::qWait(200);
    QCOMPARE(viewer->paints, 2);

    // Changing the camera or the scene alone schedules nothing.
    viewer->paints = 0;
    viewer->setScale(0.2);
    viewer->clearWorld();
    QTest::qWait(100);
    QCOMPARE(viewer->paints, 0);
}

void TestViewer::fastPassDrawsRotatingSubsets_data()
{
    QTest::addColumn<int>("objectCount");
    QTest::addColumn<bool>("fastRotate");
    QTest::addColumn<int>("drawnPerPaint");
    QTest::newRow("1000 objects: always the full pass") << 1000 << true << 1000;
    QTest::newRow("1001 objects: fast pass of every object") << 1001 << true << 1001;
    // The fast pass skips objects here, so two paints together cover the scene: 2 x 6000 = 12000.
    QTest::newRow("12000 objects: every second one") << 12000 << true << 6000;
    QTest::newRow("12000 objects without fast rotation") << 12000 << false << 12000;
}

void TestViewer::fastPassDrawsRotatingSubsets()
{
    QFETCH(int, objectCount);
    QFETCH(bool, fastRotate);
    QFETCH(int, drawnPerPaint);
    for (int i = 0; i < objectCount; i++)
        viewer->addObject(new RecordingObject(QString::number(i), Vector3f(0, 0, 0), 1.0f, &viewer->drawLog));
    viewer->setFastRotate(fastRotate);
    sendMouse(viewer, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    // A move with the left button held starts a drag, and with no release after it the viewer
    // stays in that state for both paints below.
    sendMouse(viewer, QEvent::MouseMove, centre + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);

    paint();
    const QStringList first = viewer->drawLog;
    paint();
    const QStringList second = viewer->drawLog;
    QCOMPARE(first.size(), drawnPerPaint);
    QCOMPARE(second.size(), drawnPerPaint);
    // The tag is the object's index. One paint starts with object 0 and the other with object 1,
    // and which comes first is left open, so the test checks that the sum is 1.
    if (drawnPerPaint * 2 == objectCount)
        QCOMPARE(first.first().toInt() + second.first().toInt(), 1);

    // The release ends the drag and brings the whole scene back.
    sendMouse(viewer, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    paint();
    QCOMPARE(viewer->drawLog.size(), objectCount);
}

void TestViewer::holdingAltPaintsTheFastPass()
{
    QStringList& log = viewer->drawLog;
    viewer->addObject(new RecordingObject("transparent", Vector3f(), 0.5f, &log));
    viewer->addObject(new RecordingObject("opaque", Vector3f(), 1.0f, &log));
    paint();
    QCOMPARE(log, QStringList({"opaque", "transparent"}));

    // The fast pass keeps list order and no sort, and keeps asking for paints.
    QTest::keyPress(viewer, Qt::Key_Alt, Qt::AltModifier);
    // Checks that the sent key press also changed the application's own modifier state, which a
    // widget can read outside a key event.
    QCOMPARE(QApplication::keyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier));
    paint();
    QCOMPARE(log, QStringList({"transparent", "opaque"}));
    const int paints = viewer->paints;
    // Nothing here asks for these paints: while Alt is held, the event loop alone must bring more
    // than three.
    QTRY_VERIFY(viewer->paints > paints + 3);

    // The release has to carry no modifier, or Alt would stay set in the application, which later
    // tests share.
    QTest::keyRelease(viewer, Qt::Key_Alt, Qt::NoModifier);
    paint();
    QCOMPARE(log, QStringList({"opaque", "transparent"}));
}

void TestViewer::mouseDragMovesTheCamera_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("rotates");
    QTest::addColumn<Vector3f>("translationChange");
    QTest::addColumn<double>("scaleChange");

    const Qt::MouseButtons left(Qt::LeftButton), right(Qt::RightButton), both(Qt::LeftButton | Qt::RightButton);
    const Qt::KeyboardModifiers none(Qt::NoModifier);
    const Vector3f still;
    // A drag over the full width or height shifts the scene by 64 units: 40 / 400 x 64 = 6.4 and
    // 30 / 300 x 64 = 6.4. Widget y grows downwards and scene y upwards, hence the minus sign for
    // downward drags.
    const float across = 40.0f / viewerWidth * 64, down = 30.0f / viewerHeight * 64;
    QTest::newRow("left: rotate") << left << none << QPoint(40, 30) << true << still << 0.0;
    QTest::newRow("left with Alt: rotate") << left << Qt::KeyboardModifiers(Qt::AltModifier) << QPoint(40, 0) << true << still << 0.0;
    QTest::newRow("left with Shift and Control: rotate")
        << left << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << QPoint(0, 30) << true << still << 0.0;
    QTest::newRow("left with Control: translate") << left << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(40, 30)
                                                  << false << Vector3f(across, -down, 0) << 0.0;
    QTest::newRow("left with Meta: translate") << left << Qt::KeyboardModifiers(Qt::MetaModifier) << QPoint(-40, 0)
                                               << false << Vector3f(-across, 0, 0) << 0.0;
    QTest::newRow("right: translate") << right << none << QPoint(40, -30) << false << Vector3f(across, down, 0) << 0.0;
    QTest::newRow("right without moving") << right << none << QPoint(0, 0) << false << still << 0.0;
    // A vertical drag changes the scale by 4 times its share of the height: 4 x 30 / 300 = 0.4, so
    // the scale goes from 0.4 to 0.8. The same keys with a horizontal drag roll the view instead.
    QTest::newRow("left with Shift: zoom") << left << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(0, 30)
                                           << false << still << 4 * 30.0 / viewerHeight;
    QTest::newRow("left with Shift: roll") << left << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(40, 0)
                                           << true << still << 0.0;
    QTest::newRow("both buttons: zoom") << both << none << QPoint(0, -15) << false << still << -4 * 15.0 / viewerHeight;
    // The drag alone would give 0.4 - 4 x 150 / 300 = -1.6; the scale stops at 0.01, so the change
    // is -0.39.
    QTest::newRow("both buttons: zoom stops at 0.01") << both << none << QPoint(0, -150) << false << still << 0.01 - 0.4;
    QTest::newRow("middle: nothing") << Qt::MouseButtons(Qt::MiddleButton) << none << QPoint(40, 30) << false << still << 0.0;
    QTest::newRow("no button: nothing") << Qt::MouseButtons(Qt::NoButton) << none << QPoint(40, 30) << false << still << 0.0;
}

void TestViewer::mouseDragMovesTheCamera()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, delta);
    QFETCH(bool, rotates);
    QFETCH(Vector3f, translationChange);
    QFETCH(double, scaleChange);
    paint();
    const Vector3f translation = viewer->getTranslation();
    const double scale = viewer->getScale();

    drag(viewer, delta, buttons, modifiers);

    // The rotation starts as the identity, which Matrix4f() gives, so a difference from it means
    // that the drag turned the view.
    QCOMPARE(viewer->getRotation() != Matrix4f(), rotates);
    QVERIFY(isFinite(viewer->getRotation()));
    QVERIFY((viewer->getTranslation() - translation - translationChange).length() < 1e-4f);
    QVERIFY(std::fabs(viewer->getScale() - scale - scaleChange) < 1e-9);
}

void TestViewer::firstMoveOnlyRecordsThePosition()
{
    paint();
    // The viewer has no earlier position yet. Taking the move as a drag would make the scene jump
    // by the pointer's whole distance from the corner.
    sendMouse(viewer, QEvent::MouseMove, centre, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(viewer->getTranslation(), Vector3f(0, 0, -20));
    // A move to exactly (0, 0) starts over in the same way.
    sendMouse(viewer, QEvent::MouseMove, QPoint(0, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    const Vector3f afterOrigin = viewer->getTranslation();
    // The move to the origin itself still counts as a drag from the centre. It is the stored (0,
    // 0) that means no position known, so the next move only records where it is.
    QVERIFY(afterOrigin != Vector3f(0, 0, -20));
    sendMouse(viewer, QEvent::MouseMove, centre, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(viewer->getTranslation(), afterOrigin);

    // A horizontal drag turns about the screen's vertical axis.
    sendMouse(viewer, QEvent::MouseMove, centre + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    const Matrix4f r = viewer->getRotation();
    // Element 5 staying 1 means that the y axis is unchanged, and element 0 is the cosine of the
    // angle: 40 of 400 pixels turn the view by 0.5 radians.
    QVERIFY(std::fabs(r[5] - 1) < 1e-5f);
    QVERIFY(std::fabs(r[0] - std::cos(0.5f)) < 1e-4f);
}

void TestViewer::wheelZooms_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("expected");
    // One notch changes the scale by 0.15. From 0.4 it goes to 0.25 or 0.55, from 0.16 to 0.01,
    // and from 0.15 it would reach 0, so that step is dropped as a whole instead of being clamped.
    QTest::newRow("forward notch shrinks") << 0.4 << 120 << 0.25;
    QTest::newRow("forward notch that would reach 0 is ignored") << 0.15 << 120 << 0.15;
    QTest::newRow("backward notch grows") << 0.4 << -120 << 0.55;
    QTest::newRow("below the drag limit is allowed") << 0.16 << 120 << 0.01;
}

void TestViewer::wheelZooms()
{
    QFETCH(double, scale);
    QFETCH(int, delta);
    QFETCH(double, expected);
    viewer->setScale(scale);
    sendWheel(viewer, delta);
    QVERIFY2(std::fabs(viewer->getScale() - expected) < 1e-9, qPrintable(QString::number(viewer->getScale())));
}

void TestViewer::rightClickOpensTheContextMenu_data()
{
    QTest::addColumn<bool>("bothButtonsFirst");
    QTest::addColumn<bool>("rightMove");
    QTest::addColumn<QPoint>("rightDrag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("click") << false << false << QPoint() << true;
    QTest::newRow("right drag") << false << true << QPoint(20, 0) << false;
    // A press often brings a move of no distance with it; that must not count as a drag and
    // swallow the menu.
    QTest::newRow("zero-pixel move after the press") << false << true << QPoint(0, 0) << true;
    QTest::newRow("two-button zoom before the release") << true << false << QPoint() << false;
}

void TestViewer::rightClickOpensTheContextMenu()
{
    QFETCH(bool, bothButtonsFirst);
    QFETCH(bool, rightMove);
    QFETCH(QPoint, rightDrag);
    QFETCH(bool, opens);
    QMenu menu;
    menu.addAction("Reset View");
    viewer->contextMenu = &menu;
    bool shown = false;
    connect(&menu, &QMenu::aboutToShow, [&] {
        shown = true;
        // The close is queued, so it runs once the menu's event loop turns; a menu that blocks
        // until it is closed would otherwise hold up the test.
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    paint();

    sendMouse(viewer, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    if (bothButtonsFirst)
        sendMouse(viewer, QEvent::MouseMove, centre + QPoint(0, 10), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    if (rightMove)
        sendMouse(viewer, QEvent::MouseMove, centre + rightDrag, Qt::NoButton, Qt::RightButton);
    // No press is sent: the viewer decides from the moves since the last gesture and this release
    // whether it was a click.
    sendMouse(viewer, QEvent::MouseButtonRelease, centre + rightDrag, Qt::RightButton, Qt::NoButton);
    QCOMPARE(shown, opens);
    // The menu is a local variable, so the viewer must let go of the pointer before the function
    // ends.
    viewer->contextMenu = nullptr;
}

void TestViewer::singularCameraKeepsTheViewFinite()
{
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 4), 1, 0, 0));
    paint();
    const Vector3f position = viewer->getCameraPosition();
    const Vector3f target = viewer->getCameraTarget();
    // Scale 0 makes the model-view matrix singular, and it has no inverse to find the eye with.
    // The camera position and target must keep their last good values instead of turning into NaN.
    viewer->setScale(0);
    paint();
    QCOMPARE(viewer->getCameraPosition(), position);
    QCOMPARE(viewer->getCameraTarget(), target);

    // Both a turn and a roll are tried, because a NaN that got into the rotation would stay there
    // after the scale is restored.
    drag(viewer, QPoint(40, 30), Qt::LeftButton, Qt::NoModifier);
    drag(viewer, QPoint(40, 0), Qt::LeftButton, Qt::ShiftModifier);
    QVERIFY(isFinite(viewer->getRotation()));
    // Without an inverse there is no ray to send through the scene, so the probe answers -1, the
    // same as for a miss.
    QCOMPARE(viewer->probeDepthAt(centre.x(), centre.y()), -1.0);

    viewer->setScale(0.4);
    const QImage image = frame();
    QVERIFY(qRed(image.pixel(centre)) > 60);
}

void TestViewer::probeNamesTheVisibleObject()
{
    // The grid, the line and the dot all lie in front of the box on the probe's ray, yet the
    // answer must be the box: the probe passes over these kinds.
    viewer->addObject(colored(new Grid(Vector3f(-3, -3, 5), Vector3f(6, 0, 0), Vector3f(0, 6, 0), Vector3f(0, 0, 1)), 1, 1, 1));
    viewer->addObject(colored(new Line(Vector3f(0, 0, 10), Vector3f(0, 0, -10)), 1, 1, 1));
    viewer->addObject(colored(new Dot(Vector3f(0, 0, 6)), 1, 1, 1));
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 4), 1, 0, 0));
    // Between the eye and the near plane: behind the ray's start.
    viewer->addObject(colored(new Sphere(Vector3f(0, 0, 45), 1), 0, 1, 0));
    paint();

    // The eye is at z = 20 / 0.4 = 50 and the near plane 5 / 0.4 = 12.5 units before it, at z =
    // 37.5. The green sphere reaches from 44 to 46, so the ray starts beyond it.
    const double depth = viewer->probeDepthAt(centre.x(), centre.y());
    // The depth runs evenly from 0 at the near plane to 1 at the far plane. A perspective depth
    // buffer would hold about 0.81 for the same point, against 0.258 here.
    QVERIFY(depth > 0 && depth < 1);
    const QString text = window->statusBar()->currentMessage();
    QCOMPARE(text, QString("Object: Box (0,0,0). Viewport depth: %1. Camera plane depth: -37.5")
                       .arg(QString::number(depth, 'g', 6)));

    // Near and far planes are 5 and 60 eye units away; the box's front face
    // lies 37.5 - 2 scene units, or 14.2 eye units, beyond the near plane.
    QVERIFY(std::fabs(depth - (14.2 / 55)) < 1e-3);

    // A miss also clears the status bar, so that the name of the last object found does not stay
    // there.
    QCOMPARE(viewer->probeDepthAt(5, 5), -1.0);
    QCOMPARE(window->statusBar()->currentMessage(), QString());

    // Mouse moves probe when the main window asks for it.
    viewer->probeDepth = true;
    sendMouse(viewer, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    QVERIFY(window->statusBar()->currentMessage().startsWith("Object: Box"));
}

void TestViewer::imageModeShowsTheImageUntilARedrawRequest()
{
    viewer->addObject(colored(cube(Vector3f(0, 0, 0), 4), 1, 0, 0));
    paint();
    QImage image(viewerWidth, viewerHeight, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));

    viewer->setContentImage(image);
    QVERIFY(viewer->isShowingImage());
    // The screenshot is the image that was set, compared exactly, while the check after it reads
    // the frame buffer and has to wait for a paint.
    QCOMPARE(viewer->getScreenShot(), image);
    QTRY_VERIFY(sameColor(viewer->grabFrameBuffer().pixel(centre), QColor(0, 0, 255)));
    QVERIFY(viewer->isShowingImage());

    viewer->requireRedraw();
    // Image mode ends with the request itself, before the paint it asks for.
    QVERIFY(!viewer->isShowingImage());
    const QImage scene = frame();
    const QRgb boxPixel = scene.pixel(centre);
    QVERIFY2(qRed(boxPixel) > 60 && qBlue(boxPixel) < 10, qPrintable(describe(boxPixel)));
    QVERIFY(sameColor(scene.pixel(5, viewerHeight - 5), defaultBackground));

    viewer->setContentImage(image);
    // A null image is the second way out of image mode and brings back the scene.
    viewer->setContentImage(QImage());
    QVERIFY(!viewer->isShowingImage());
    QVERIFY(qRed(frame().pixel(centre)) > 60);
}

void TestViewer::infoTextTimeoutKeepsAShownImage()
{
    // A redraw request still pending from start-up would end image mode and look like a fault of
    // the time-out.
    waitUntilSettled();
    viewer->reset();
    // The aspect ratio is width over height, 400 / 300, printed with six significant digits.
    QCOMPARE(viewer->getInfoText(), QString("[400x300] Aspect=1.33333"));
    QImage image(viewerWidth, viewerHeight, QImage::Format_RGB32);
    image.fill(Qt::green);
    viewer->setContentImage(image);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->getInfoText().isEmpty(), 3000);
    QTest::qWait(100);
    // Removing the text needs a new picture, but it must not go through a redraw request, since
    // that would drop the image.
    QVERIFY(viewer->isShowingImage());
    QCOMPARE(viewer->getScreenShot(), image);
}

void TestViewer::fieldOfViewFollowsTheWidgetShape()
{
    QMainWindow shapes;
    EngineWidget other(&shapes, nullptr);
    other.resize(400, 200);
    QCOMPARE(other.getFOV(), 58.0);

    other.resize(300, 0);
    QVERIFY(std::isfinite(other.getFOV()));
    // Qt holds back resize events for a widget that is not shown, so the perspective is updated by
    // hand. A height or width of 0 must not lead to a division that leaves infinities or NaN in
    // the matrix.
    other.updatePerspective();
    other.resize(0, 300);
    other.updatePerspective();
    for (double value : other.projection)
        QVERIFY(std::isfinite(value));
    QVERIFY(std::isfinite(other.getFOV()));
}

void TestViewer::boundingBoxOfTheScene()
{
    Vector3f from(1, 1, 1), to(2, 2, 2);
    viewer->getBoundingBox(from, to);
    // An empty scene overwrites the caller's values with zero vectors; it does not leave the old
    // ones in place.
    QCOMPARE(from, Vector3f());
    QCOMPARE(to, Vector3f());

    viewer->addObject(cube(Vector3f(5, 5, 5), 2));
    viewer->addObject(new Sphere(Vector3f(10, 0, 5), 1));
    viewer->getBoundingBox(from, to);
    // The box covers 4 to 6 on each axis and the sphere (9, -1, 4) to (11, 1, 6); the result takes
    // the smallest and largest value per axis.
    QCOMPARE(from, Vector3f(4, -1, 4));
    QCOMPARE(to, Vector3f(11, 6, 6));
}

// Boxes, spheres, lines, a grid and a fading mesh under a turned camera;
// the picture is also left in the temporary folder for a person to look at.
void TestViewer::mixedSceneShowsEveryKind()
{
    viewer->setBackgroundColor(QColor(40, 44, 52));
    viewer->setRotation(Matrix4f::Rotation(Vector3f(1, 0, 0), 0.45f) * Matrix4f::Rotation(Vector3f(0, 1, 0), -0.6f));
    viewer->addObject(colored(new Box(Vector3f(-9, -3, -3), Vector3f(5, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 0, 5)), 0.9f, 0.25f, 0.2f));
    viewer->addObject(colored(new Box(Vector3f(-2, -3, -2), Vector3f(3, 0, 0), Vector3f(0, 8, 0), Vector3f(0, 0, 3)), 0.95f, 0.8f, 0.2f));
    viewer->addObject(colored(new Box(Vector3f(-10, -4, -10), Vector3f(22, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 16)), 0.5f, 0.5f, 0.55f));
    viewer->addObject(colored(new Sphere(Vector3f(5, 0, 0), 3), 0.2f, 0.5f, 1));
    viewer->addObject(colored(new Sphere(Vector3f(9, 5, -4), 1.5f), 0.3f, 0.9f, 0.4f));
    viewer->addObject(colored(new Sphere(Vector3f(1, 1, 7), 1.8f), 1, 0.4f, 0.8f, 0.5f));
    for (int i = 0; i < 12; i++)
        viewer->addObject(colored(new Line(Vector3f(-10 + 2 * i, -3.5f, 6), Vector3f(-10 + 2 * i, 6, 6)), 1, 1, 1));
    viewer->addObject(colored(new Grid(Vector3f(6, -3.5f, 3), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(0, 0, 4)), 0.2f, 1, 1));
    auto* mesh = new Mesh(Vector3f(-10, 4, 1), Vector3f(2, 0, 0), Vector3f(0, 0, 2), Vector3f(-3, 9, 3),
                          Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    mesh->setColor(Vector3f(1, 0.1f, 0.1f), 1);
    mesh->secondaryColor[0] = 0.1f;
    mesh->secondaryColor[1] = 0.2f;
    mesh->secondaryColor[2] = 1;
    mesh->secondaryColor[3] = 1;
    viewer->addObject(mesh);
    viewer->addObject(colored(new Triangle(Vector3f(8, 6, 4), Vector3f(12, 6, 4), Vector3f(10, 10, 4)), 1, 0.6f, 0));

    const QImage image = frame();
    // The result of saving is not checked, so a folder that cannot be written to does not fail the
    // test.
    image.save(QDir::temp().filePath("ramifex-viewer.png"));
    int distinct = 0;
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colors.insert(image.pixel(x, y) & 0xf0f0f0);
    distinct = colors.size();
    QVERIFY2(distinct > 40, qPrintable(QString::number(distinct)));
    // Scans the picture until one pixel fits the given condition, so the checks below do not
    // depend on where an object lands under the turned camera.
    auto seen = [&](auto isColor) {
        for (int y = 0; y < image.height(); y++)
            for (int x = 0; x < image.width(); x++)
                if (isColor(image.pixel(x, y)))
                    return true;
        return false;
    };
    QVERIFY(seen([](QRgb p) { return qBlue(p) > 120 && qRed(p) < 90 && qGreen(p) < 170; }));  // blue sphere
    QVERIFY(seen([](QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; })); // white lines
    QVERIFY(seen([](QRgb p) { return qRed(p) > 150 && qGreen(p) > 110 && qBlue(p) < 60; }));  // yellow box
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
