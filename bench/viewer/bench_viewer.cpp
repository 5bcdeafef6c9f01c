// Times the viewer's full paint and its fast partial pass for large scenes
// of boxes and of spheres, against an empty scene painted in the same run.
// Run it under an X server (xvfb-run) with the software OpenGL of the
// machine; it prints the median of several paints, each ended by glFinish.

#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Sphere.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMouseEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace VelmoraCore::GLEngine;
using VelmoraCore::Math::Vector3f;

namespace {
const int objectCount = 100000;
const int paintsPerFigure = 7;

class TimedViewer : public EngineWidget {
public:
    using EngineWidget::EngineWidget;

    // One paint as the timer would do it, waited for to the last pixel.
    double paintMilliseconds()
    {
        makeCurrent();
        QElapsedTimer clock;
        clock.start();
        paintGL();
        glFinish();
        return clock.nsecsElapsed() / 1e6;
    }

    void startDrag()
    {
        const QPoint centre(width() / 2, height() / 2);
        QMouseEvent press(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &press);
        QMouseEvent move(QEvent::MouseMove, centre + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(this, &move);
    }

    void endDrag()
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &release);
    }
};

double median(const std::function<double()>& measure)
{
    std::vector<double> times;
    measure(); // warm-up: display lists, caches
    for (int i = 0; i < paintsPerFigure; i++)
        times.push_back(measure());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A cube of cells filling the default view.
void fill(EngineWidget& viewer, const std::function<Object3D*(Vector3f corner, float size)>& make)
{
    const int side = 47;
    const float size = 24.0f / side;
    int made = 0;
    for (int i = 0; i < side && made < objectCount; i++)
        for (int j = 0; j < side && made < objectCount; j++)
            for (int k = 0; k < side && made < objectCount; k++, made++) {
                Object3D* object = make(Vector3f(i, j, k) * size - Vector3f(12, 12, 12), size * 0.8f);
                object->setColor(Vector3f(i / float(side), j / float(side), k / float(side)), 1);
                viewer.addObject(object);
            }
}

void report(const char* scene, TimedViewer& viewer, double emptyMs)
{
    const double full = median([&] { return viewer.paintMilliseconds(); });
    viewer.setFastRotate(true);
    viewer.startDrag();
    const double fast = median([&] { return viewer.paintMilliseconds(); });
    viewer.endDrag();
    viewer.setFastRotate(false);
    std::printf("%-16s full paint %8.1f ms (%6.1f x empty)   fast pass %7.1f ms (%6.1f x empty)\n", scene, full,
                full / emptyMs, fast, fast / emptyMs);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* viewer = new TimedViewer(&window, &window);
    viewer->setFixedSize(800, 600);
    window.setCentralWidget(viewer);
    window.show();
    while (!viewer->isValid() || !window.isVisible())
        app.processEvents();
    for (int i = 0; i < 20; i++)
        app.processEvents();

    const double emptyMs = median([&] { return viewer->paintMilliseconds(); });
    std::printf("%d objects, %dx%d, median of %d paints; empty scene %.2f ms\n", objectCount, viewer->width(),
                viewer->height(), paintsPerFigure, emptyMs);

    fill(*viewer, [](Vector3f corner, float size) {
        return new Box(corner, Vector3f(size, 0, 0), Vector3f(0, size, 0), Vector3f(0, 0, size));
    });
    report("100000 boxes", *viewer, emptyMs);
    viewer->clearWorld();

    fill(*viewer, [](Vector3f corner, float size) {
        return new Sphere(corner + Vector3f(size, size, size) * 0.5f, size / 2);
    });
    report("100000 spheres", *viewer, emptyMs);
    return 0;
}
