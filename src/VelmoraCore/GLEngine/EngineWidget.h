#pragma once

#include "Ramifex/Model/RaytracerCommandList.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QImage>
#include <QList>
#include <QString>

class QMainWindow;
class QMenu;

namespace VelmoraCore {
namespace GLEngine {

class Object3D;

// The OpenGL view of the built structure: owns the scene's objects, holds
// the camera and background, and can show a finished image in place of the
// scene. A 10 ms timer performs the repaints that redraw requests schedule.
class EngineWidget : public QGLWidget {
public:
    EngineWidget(QMainWindow* mainWindow, QWidget* parent);
    ~EngineWidget() override;

    // The scene; the widget owns every object added.
    void addObject(Object3D* object);
    void clearWorld();
    const QList<Object3D*>& getObjects() const { return objects; }
    void getBoundingBox(Math::Vector3f& from, Math::Vector3f& to) const;

    // Schedules two full repaints on the next timer ticks; leaves image mode.
    void requireRedraw();
    // A null image returns to the 3D view.
    void setContentImage(QImage image);
    bool isShowingImage() const { return !contentImage.isNull(); }
    QImage getScreenShot();

    void updatePerspective();
    void reset();

    // The camera of the last full paint.
    Math::Vector3f getCameraPosition() const { return cameraPosition; }
    Math::Vector3f getCameraUp() const { return cameraUp; }
    Math::Vector3f getCameraTarget() const { return cameraTarget; }
    // The field of view handed to template export (not `fov`).
    double getFOV() const;

    void setTranslation(Math::Vector3f t) { translation = t; }
    Math::Vector3f getTranslation() const { return translation; }
    void setScale(double s) { scale = s; }
    double getScale() const { return scale; }
    void setRotation(Math::Matrix4f m) { rotation = m; }
    Math::Matrix4f getRotation() const { return rotation; }
    void setPivot(Math::Vector3f p) { pivot = p; }
    Math::Vector3f getPivot() const { return pivot; }
    // The caller then calls updatePerspective.
    void setPerspectiveAngle(double angle) { fov = angle; }
    double getPerspectiveAngle() const { return fov; }
    void setBackgroundColor(QColor color) { backgroundColor = color; }
    QColor getBackgroundColor() const { return backgroundColor; }
    void setFastRotate(bool enabled) { fastRotate = enabled; }
    // The ray tracer settings of the last build.
    void setRaytracerCommands(const Ramifex::Model::RaytracerCommandList& commands) { raytracerCommands = commands; }
    const Ramifex::Model::RaytracerCommandList& getRaytracerCommands() const { return raytracerCommands; }
    QString getInfoText() const { return infoText; }

    // White or black, whichever shows on the background.
    QColor getVisibleForegroundColor() const;

    // Window point to scene point through the matrices of the last full
    // paint; depth 0 is the near plane, 1 the far plane. A camera that
    // cannot be inverted (a scale of 0) gives (0,0,0) and clears `ok`.
    Math::Vector3f screenTo3D(int x, int y, int depth, bool* ok = nullptr) const;
    // Names the object under the window point in the main window's status
    // bar; returns its distance in near-to-far units, or -1.
    double probeDepthAt(int x, int y);
    void rotateWorld(double dx, double dy);
    void rollWorld(double dx);

    // Farthest first; a depth that is not a number sorts as the farthest.
    static bool depthLessThan(const Object3D* a, const Object3D* b);

    // Set directly by the main window.
    bool showCoordinateSystem = false;
    bool disableRedraw = false;
    bool probeDepth = false;
    QMenu* contextMenu = nullptr;

    // The matrices and viewport of the last full paint, read by the ray
    // tracer; before the first paint they follow the camera defaults.
    double modelView[16];
    double projection[16];
    int viewport[4];

protected:
    void timerEvent(QTimerEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Leaves `point` as it was when the camera cannot be inverted.
    bool unproject(int x, int y, int depth, Math::Vector3f& point) const;
    void computeModelView();
    void updateCameraVectors();
    void applyRotation(Math::Vector3f axis, double angle);
    void rotate(double dx, double dy);
    void translate(double dx, double dy);
    void zoomAndRoll(double dx, double dy, bool bothButtons);
    void drawCoordinateSystem();
    void drawFullPass();
    void drawFastPass();
    void showStatusText(const QString& text);

    Ramifex::Model::RaytracerCommandList raytracerCommands;
    int pendingRedraws = 0;
    int requiredRedraws = 2;
    double fov = 22;
    double nearClipping = 5;
    double farClipping = 60;
    double scale = 0.4;
    double mouseSpeed = 1.0;
    double translationSpeed = 64.0;
    double minimumScale = 0.01;
    int lastMouseX = 0;
    int lastMouseY = 0;
    QColor backgroundColor = QColor(30, 30, 30);
    Math::Vector3f translation = Math::Vector3f(0, 0, -20);
    Math::Vector3f pivot;
    Math::Matrix4f rotation;
    QList<Object3D*> objects;
    QString infoText;
    bool suppressContextMenu = false;
    Math::Vector3f cameraPosition, cameraUp, cameraTarget;
    QElapsedTimer infoTextTime;
    bool fastRotate = false;
    bool dragging = false;
    QMainWindow* mainWindow;
    QImage contentImage;
    int timerId = 0;
    bool firstTick = true;
    int fastDrawOffset = 0;
};

} // namespace GLEngine
} // namespace VelmoraCore
