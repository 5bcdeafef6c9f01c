/*
 * Shows a list of owned objects through OpenGL, or a finished image in their place, and turns
 * mouse input into camera changes. Input alters translation, rotation and scale and calls
 * requireRedraw; the timer then repaints while pendingRedraws is not 0. paintGL rebuilds the
 * model-view matrix from those values and derives the camera vectors from it, so unprojecting
 * between paints uses the model-view of the last painted frame. A non-null contentImage blocks the
 * 3D path until requireRedraw or setContentImage removes it.
 */
#include "VelmoraCore/GLEngine/EngineWidget.h"

#include "VelmoraCore/GLEngine/FiniteVector.h"
#include "VelmoraCore/GLEngine/Object3D.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VelmoraCore {
namespace GLEngine {

using Math::Matrix4f;
using Math::Vector3f;

namespace {
constexpr int timerIntervalMs = 10;
constexpr qint64 infoTextLifetimeMs = 1000;
// Beyond this many objects a drag may paint only a subset.
constexpr int fastRotateThreshold = 1000;
// The subset of a fast pass holds about this many objects.
constexpr int fastPassObjects = 5000;
// Rotation angle for a drag across the whole widget; half the width gives 2.5.
constexpr double rotationPerWidth = 5;
// A usual wheel notch reports 120, which makes a scale step of 0.15 times mouseSpeed.
constexpr double wheelStepsPerUnit = 800;

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

void identity(double m[16])
{
    // In a 4x4 array the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; i++)
        m[i] = (i % 5 == 0) ? 1 : 0;
}

// result = a applied after b, all column-major; result may not alias.
void multiply(const double a[16], const double b[16], double result[16])
{
    for (int column = 0; column < 4; column++)
        for (int row = 0; row < 4; row++) {
            // Element (row, column) lies at row + 4 * column, the layout that OpenGL and GLU
            // expect.
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a[row + 4 * k] * b[k + 4 * column];
            result[row + 4 * column] = sum;
        }
}

void translationMatrix(Vector3f t, double m[16])
{
    identity(m);
    // The last column of a column-major matrix holds the translation.
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void setMaterial(float r, float g, float b)
{
    const GLfloat color[4] = {r, g, b, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, color);
}

// Draws along +z from the current origin: a shaft of length 9 and a cone of length 1. The
// translation is undone at the end, so the caller's next rotation turns about the same origin.
void drawArrow(GLUquadric* quadric)
{
    gluCylinder(quadric, 0.1, 0.1, 9, 15, 1);
    glTranslatef(0, 0, 9);
    gluCylinder(quadric, 0.3, 0, 1, 15, 1);
    glTranslatef(0, 0, -9);
}
} // namespace

EngineWidget::EngineWidget(QMainWindow* mainWindow, QWidget* parent)
    : QGLWidget(parent), mainWindow(mainWindow)
{
    // The ray tracer and template export may read the camera before the
    // first paint.
    updatePerspective();
    // Must precede updateCameraVectors, which unprojects through this matrix and the projection.
    computeModelView();
    updateCameraVectors();
    timerId = startTimer(timerIntervalMs);
    setMouseTracking(true);
}

EngineWidget::~EngineWidget()
{
    killTimer(timerId);
    clearWorld();
}

// Takes ownership: clearWorld deletes the object, so it must be on the heap and be added only
// once. No redraw is requested here.
void EngineWidget::addObject(Object3D* object)
{
    objects.append(object);
}

void EngineWidget::clearWorld()
{
    qDeleteAll(objects);
    objects.clear();
}

void EngineWidget::getBoundingBox(Vector3f& from, Vector3f& to) const
{
    if (objects.isEmpty()) {
        from = Vector3f();
        to = Vector3f();
        return;
    }
    // The first object sets the box and the others widen it; starting from the default vectors
    // would draw that point into every box.
    objects.first()->getBoundingBox(from, to);
    for (int i = 1; i < objects.size(); i++)
        objects[i]->expandBoundingBox(from, to);
}

// Sets the number of paints that the timer still has to run. With an image shown, setContentImage
// calls back here after it has cleared contentImage, so the recursion ends after one level.
void EngineWidget::requireRedraw()
{
    if (!contentImage.isNull())
        setContentImage(QImage());
    pendingRedraws = requiredRedraws;
}

void EngineWidget::setContentImage(QImage image)
{
    contentImage = image;
    if (!contentImage.isNull()) {
        update();
        return;
    }
    // updatePerspective does nothing while an image is shown, so a size change in that time is
    // caught up here.
    updatePerspective();
    // Without a context yet, Qt runs the set-up itself when one is made.
    if (!isValid()) {
        requireRedraw();
        return;
    }
    makeCurrent();
    // paintEvent switched these three off to show the image.
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    initializeGL();
}

QImage EngineWidget::getScreenShot()
{
    if (!contentImage.isNull())
        return contentImage;
    return grabFrameBuffer();
}

void EngineWidget::updatePerspective()
{
    // Builds the projection for the current widget size, with fov as the vertical angle in
    // degrees. With fov 22, f is 1 / tan(11°), about 5.14; clipping planes at 5 and 60 give 65 /
    // -55, about -1.18, for element 10 and 600 / -55, about -10.9, for element 14.
    const int w = width(), h = height();
    // Without an area there is no aspect ratio to build a projection from.
    if (!contentImage.isNull() || w == 0 || h == 0)
        return;
    const double aspect = double(w) / h;
    infoText = QString("[%1x%2] Aspect=%3").arg(w).arg(h).arg(number(aspect));
    infoTextTime.start();

    viewport[0] = 0;
    viewport[1] = 0;
    viewport[2] = w;
    viewport[3] = h;
    const double f = 1.0 / std::tan(fov / 2 * M_PI / 180);
    const double depthRange = nearClipping - farClipping;
    identity(projection);
    projection[0] = f / aspect;
    projection[5] = f;
    projection[10] = (farClipping + nearClipping) / depthRange;
    projection[11] = -1;
    projection[14] = 2 * farClipping * nearClipping / depthRange;
    projection[15] = 0;
}

void EngineWidget::reset()
{
    translation = Vector3f(0, 0, -20);
    pivot = Vector3f();
    rotation = Matrix4f();
    fov = 22;
    nearClipping = 5;
    farClipping = 60;
    scale = 0.4;
    // With an image shown this returns at once; requireRedraw then drops the image, and
    // setContentImage builds the projection with the new values.
    updatePerspective();
    requireRedraw();
}

double EngineWidget::getFOV() const
{
    const double aspect = height() == 0 ? 1.0 : double(width()) / height();
    return aspect * 29;
}

QColor EngineWidget::getVisibleForegroundColor() const
{
    // Each channel goes to the far end of its range: a background of (200, 50, 50) gives (0, 255,
    // 255).
    auto channel = [](int background) { return background < 127 ? 255 : 0; };
    return QColor(channel(backgroundColor.red()), channel(backgroundColor.green()),
                  channel(backgroundColor.blue()), 255);
}

bool EngineWidget::depthLessThan(const Object3D* a, const Object3D* b)
{
    // A frame squashed to nothing ("reflect 0 0 0") gives depths that are
    // not numbers; they sort first, as if infinitely far, which keeps the
    // comparison a strict weak ordering.
    auto key = [](float depth) { return std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth; };
    return key(a->depth) < key(b->depth);
}

void EngineWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) {
        QGLWidget::timerEvent(event);
        return;
    }
    // Refreshes the projection once the event loop runs, then drops the size text that
    // updatePerspective has just set, so it does not show at start-up.
    if (firstTick) {
        firstTick = false;
        updatePerspective();
        requireRedraw();
        infoText.clear();
    }
    // The size text is part of the painted frame, so removing it takes a repaint.
    if (!infoText.isEmpty() && infoTextTime.elapsed() > infoTextLifetimeMs) {
        infoText.clear();
        // A shown image has no info text to remove, and a redraw request
        // would throw the image away.
        if (contentImage.isNull())
            requireRedraw();
    }
    // Several requests between two ticks lead to one paint.
    if (pendingRedraws != 0)
        updateGL();
}

void EngineWidget::initializeGL()
{
    if (!contentImage.isNull())
        return;
    requireRedraw();
    const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1};
    const GLfloat diffuse[4] = {0.6f, 0.6f, 0.6f, 1};
    const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat position[4] = {-55, -25, 20, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // OpenGL transforms the position by the model-view matrix current at this call. paintGL loads
    // a new matrix without setting the light again, so the light does not turn with the scene.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // The model-view matrix contains the zoom scale, which would change the length of the normals
    // and with it the brightness.
    glEnable(GL_NORMALIZE);
    setMaterial(0, 0.8f, 0.2f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
}

void EngineWidget::resizeGL(int, int)
{
    // Comes first because it drops a shown image, which would make updatePerspective return early.
    requireRedraw();
    updatePerspective();
}

// Composes translation * scale * rotation * -pivot. Read from the right, a point is moved so that
// the pivot is the origin, turned, scaled and then shifted, so rotation and zoom act about the
// pivot.
void EngineWidget::computeModelView()
{
    double t[16], s[16], r[16], p[16], ts[16], tsr[16];
    translationMatrix(translation, t);
    identity(s);
    s[0] = s[5] = s[10] = scale;
    for (int i = 0; i < 16; i++)
        r[i] = rotation[i];
    translationMatrix(-pivot, p);
    multiply(t, s, ts);
    multiply(ts, r, tsr);
    multiply(tsr, p, modelView);
}

// Unprojects the widget's centre at depth 0 and 1 for position and target, and a point a quarter
// of the height above the centre for the up direction. If a step fails, all three vectors keep
// their old values; a height below 4, for example, makes h / 4 zero and leaves no up direction.
void EngineWidget::updateCameraVectors()
{
    const int w = width(), h = height();
    Vector3f position, target, up;
    if (!unproject(w / 2, h / 2, 0, position) || !unproject(w / 2, h / 2, 1, target)
        || !unproject(w / 2, h / 2 - h / 4, 0, up))
        return;
    const Vector3f upDirection = (up - position).normalized();
    if (!isFinite(upDirection))
        return;
    cameraPosition = position;
    cameraTarget = target;
    cameraUp = upDirection;
}

void EngineWidget::paintGL()
{
    if (!contentImage.isNull())
        return;
    // Moves the fast pass on to its next subset; drawFastPass wraps the value.
    fastDrawOffset++;
    // Counted down before drawing, because drawFastPass sets the counter again to keep the paints
    // coming.
    if (pendingRedraws > 0)
        pendingRedraws--;
    qglClearColor(backgroundColor);
    if (disableRedraw) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // The matrices are kept in double precision and loaded as they are, so
    // the ray tracer and the probe unproject exactly what is drawn.
    computeModelView();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelView);
    // Needs the matrix computed above, and drawFullPass needs the result to sort by depth.
    updateCameraVectors();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    qglColor(getVisibleForegroundColor());
    if (showCoordinateSystem)
        drawCoordinateSystem();

    // Alt alone forces the fast pass, even without a drag and with few objects.
    const bool altHeld = QApplication::keyboardModifiers() == Qt::AltModifier;
    if (altHeld || (dragging && fastRotate && objects.size() > fastRotateThreshold))
        drawFastPass();
    else
        drawFullPass();

    renderText(10, 20, infoText);
}

void EngineWidget::drawCoordinateSystem()
{
    glPushMatrix();
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    setMaterial(0, 0, 1);
    drawArrow(quadric);
    // Turns the arrow's z axis onto x; the next rotation, about the already turned x axis, brings
    // it onto y. Blue is z, red is x and green is y.
    glRotatef(90, 0, 1, 0);
    setMaterial(1, 0, 0);
    drawArrow(quadric);
    glRotatef(-90, 1, 0, 0);
    setMaterial(0, 1, 0);
    drawArrow(quadric);
    gluDeleteQuadric(quadric);
    glPopMatrix();
}

void EngineWidget::drawFullPass()
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glMaterialf(GL_FRONT, GL_SHININESS, 127);
    glDisable(GL_BLEND);

    const Vector3f view = cameraTarget - cameraPosition;
    QVector<Object3D*> transparent;
    for (Object3D* object : qAsConst(objects)) {
        // Opaque objects are drawn at once and fill the depth buffer. Any other alpha waits, since
        // blending needs what lies behind to be there already.
        if (object->primaryColor[3] == 1.0f) {
            object->draw();
            continue;
        }
        const Vector3f c = (object->from + object->to) * 0.5f;
        // The negated distance along the view direction: with a unit view vector, centres 3 and 10
        // ahead get -3 and -10, so ascending order draws the farther one first. The length of the
        // view vector scales all depths alike and does not change the order.
        object->depth = -Vector3f::dot(view, c - cameraPosition);
        transparent.append(object);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::sort(transparent.begin(), transparent.end(), depthLessThan);
    for (Object3D* object : qAsConst(transparent))
        object->draw();
}

void EngineWidget::drawFastPass()
{
    const int n = objects.size();
    // 20000 objects give a step of 4, so four paints in a row, with offsets 0 to 3, cover them
    // all. Below 10000 the step is 1 and each pass draws everything.
    const int step = std::max(1, n / fastPassObjects);
    if (fastDrawOffset >= step)
        fastDrawOffset = 0;
    for (int i = fastDrawOffset; i < n; i += step)
        objects[i]->draw();
    glEnable(GL_LIGHTING);
    // Keeps painting subsets while the drag lasts and the whole scene after.
    requireRedraw();
}

void EngineWidget::paintEvent(QPaintEvent* event)
{
    if (contentImage.isNull()) {
        QGLWidget::paintEvent(event);
        return;
    }
    // Shows the image without going through paintGL. The 3D states switched off here are turned on
    // again by setContentImage when the image is removed.
    setAutoFillBackground(false);
    makeCurrent();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width(), height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 100, 0, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    QPainter painter(this);
    painter.drawImage(0, 0, contentImage);
    painter.end();
    event->accept();
    // Nothing is left for the timer to repaint while the image stands.
    pendingRedraws = 0;
}

Vector3f EngineWidget::screenTo3D(int x, int y, int depth, bool* ok) const
{
    Vector3f point;
    // Depth 0 is the near plane and 1 the far plane. On failure the default point is returned, so
    // callers that must tell the difference pass `ok`.
    const bool unprojected = unproject(x, y, depth, point);
    if (ok)
        *ok = unprojected;
    return point;
}

bool EngineWidget::unproject(int x, int y, int depth, Vector3f& point) const
{
    GLdouble px, py, pz;
    // Qt counts y from the top and OpenGL from the bottom, hence the subtraction. The call fails
    // when the matrices cannot be inverted.
    if (gluUnProject(x, height() - y, depth, modelView, projection, viewport, &px, &py, &pz) != GL_TRUE)
        return false;
    const Vector3f result(static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz));
    // A double may overflow on its way to float; `point` is written only on success.
    if (!isFinite(result))
        return false;
    point = result;
    return true;
}

void EngineWidget::applyRotation(Vector3f axis, double angle)
{
    // A camera that cannot be inverted yields axes that are not numbers;
    // turning about one would spoil the view for good.
    if (!isFinite(axis) || axis.sqrLength() == 0 || !std::isfinite(angle))
        return;
    rotation = rotation * Matrix4f::Rotation(axis, float(angle));
}

void EngineWidget::rotateWorld(double dx, double dy)
{
    Vector3f p, px, py;
    // Finds the scene directions of screen right and screen down by unprojecting the pointer and
    // two points 10 pixels away from it. Turning about these keeps a drag relative to the screen,
    // however the scene is already turned.
    if (unproject(lastMouseX, lastMouseY, 1, p) && unproject(lastMouseX + 10, lastMouseY, 1, px)
        && unproject(lastMouseX, lastMouseY + 10, 1, py)) {
        const Vector3f axisX = (px - p).normalized();
        const Vector3f axisY = (py - p).normalized();
        applyRotation(axisY, -rotationPerWidth * dx);
        applyRotation(axisX, rotationPerWidth * dy);
    }
    requireRedraw();
}

void EngineWidget::rollWorld(double dx)
{
    Vector3f nearPoint, farPoint;
    // The line of sight under the pointer is the axis of the roll.
    if (unproject(lastMouseX, lastMouseY, 0, nearPoint) && unproject(lastMouseX, lastMouseY, 1, farPoint))
        applyRotation((nearPoint - farPoint).normalized(), rotationPerWidth * dx);
    requireRedraw();
}

void EngineWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const int x = event->x(), y = event->y();
    if (probeDepth)
        probeDepthAt(x, y);
    // (0, 0) stands for no earlier position: the first event only records where the pointer is, so
    // the view does not jump.
    if (lastMouseX == 0 && lastMouseY == 0) {
        lastMouseX = x;
        lastMouseY = y;
        return;
    }
    // Movement is measured in fractions of the widget, so a drag has the same effect at any size;
    // max guards against a division by 0.
    const double dx = double(x - lastMouseX) / std::max(1, width());
    const double dy = double(y - lastMouseY) / std::max(1, height());
    lastMouseX = x;
    lastMouseY = y;

    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Buttons and modifiers are compared for equality, so Shift and Control together fall through
    // to a plain rotation.
    if (buttons == Qt::LeftButton) {
        if (modifiers == Qt::ShiftModifier)
            zoomAndRoll(dx, dy, false);
        else if (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier)
            translate(dx, dy);
        else
            rotate(dx, dy);
    } else if (buttons == Qt::RightButton) {
        translate(dx, dy);
    } else if (buttons == (Qt::LeftButton | Qt::RightButton)) {
        zoomAndRoll(dx, dy, true);
    } else {
        // A move without a button, delivered because of mouse tracking, re-arms the context menu
        // after a drag.
        suppressContextMenu = false;
    }
}

void EngineWidget::rotate(double dx, double dy)
{
    dragging = true;
    rotateWorld(dx, dy);
    suppressContextMenu = false;
}

void EngineWidget::translate(double dx, double dy)
{
    dragging = true;
    // Without real movement suppressContextMenu stays as it is, so a right click still opens the
    // menu.
    if (dx == 0 && dy == 0)
        return;
    translation.x += float(dx * mouseSpeed * translationSpeed);
    // Mouse y grows downwards and scene y upwards.
    translation.y -= float(dy * mouseSpeed * translationSpeed);
    requireRedraw();
    suppressContextMenu = true;
}

void EngineWidget::zoomAndRoll(double dx, double dy, bool bothButtons)
{
    dragging = true;
    // Dragging down enlarges: a quarter of the height adds 1 to the scale.
    scale += 4 * dy;
    if (scale < minimumScale)
        scale = minimumScale;
    rollWorld(dx);
    // The right button is part of this gesture, and its release would otherwise open the menu.
    if (bothButtons)
        suppressContextMenu = true;
}

void EngineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    dragging = false;
    if (event->button() == Qt::RightButton && !suppressContextMenu && contextMenu)
        contextMenu->exec(event->globalPos());
}

void EngineWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Turning the wheel away from the user gives a positive step and so shrinks the scene.
    const double step = event->angleDelta().y() / wheelStepsPerUnit * mouseSpeed;
    // The wheel never takes the scale to 0 or below.
    if (step >= scale)
        return;
    scale -= step;
    requireRedraw();
}

void EngineWidget::contextMenuEvent(QContextMenuEvent*)
{
    // The menu opens on the right button's release, unless that ended a drag.
}

// Casts a ray through the pixel, reports the nearest object in the status bar and returns its
// depth, or -1 when nothing is hit.
double EngineWidget::probeDepthAt(int x, int y)
{
    Vector3f nearPoint, farPoint;
    const Object3D* found = nullptr;
    double best = -1;
    if (unproject(x, y, 0, nearPoint) && unproject(x, y, 1, farPoint)) {
        RayInfo ray;
        ray.startPoint = nearPoint;
        // Left unnormalised, so a hit is measured as a fraction of the way: 0 on the near plane, 1
        // on the far plane.
        ray.lineDirection = farPoint - nearPoint;
        for (const Object3D* object : qAsConst(objects)) {
            // Hits behind the near plane are not what the user sees.
            if (object->intersectsRay(&ray) && ray.intersection >= 0 && (best == -1 || ray.intersection < best)) {
                best = ray.intersection;
                found = object;
            }
        }
    }
    if (!found) {
        // An empty text clears the report on the previous object.
        showStatusText(QString());
        return -1;
    }
    const Vector3f c = (found->from + found->to) * 0.5f;
    const Vector3f view = (cameraTarget - cameraPosition).normalized();
    // Measured at the centre of the object's bounding box, not at the hit, and with the sign
    // drawFullPass uses: negative in front of the camera.
    const double planeDepth = -Vector3f::dot(c - cameraPosition, view);
    showStatusText(QString("Object: %0 (%1,%2,%3). Viewport depth: %4. Camera plane depth: %5")
                       .arg(found->name(), number(c.x), number(c.y), number(c.z), number(best), number(planeDepth)));
    return best;
}

void EngineWidget::showStatusText(const QString& text)
{
    // The widget also works without a main window; the text is then dropped.
    if (mainWindow)
        mainWindow->statusBar()->showMessage(text);
}

} // namespace GLEngine
} // namespace VelmoraCore
