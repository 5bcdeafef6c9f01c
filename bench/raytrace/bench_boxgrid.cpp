// What the ray tracer's grid costs for the same unit boxes laid out as a
// row along x and as a cube: the time to construct the ray tracer (which
// builds the grid) and to render a small image, and the process's peak
// memory. Each case runs in a process of its own, so that its peak is its
// own; the scene alone is measured in the same process before the ray
// tracer is made, so "grid MB" is what the ray tracer added on top of it.
//
// Run it under an X server (xvfb-run -a bench_boxgrid): the viewer needs an
// OpenGL context for the camera matrices. Without arguments it runs every
// case; "bench_boxgrid row 20000" runs one.

#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/RayTracer.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

using VelmoraCore::GLEngine::Box;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::RayTracer;
using VelmoraCore::Math::Vector3f;

namespace {

const int imageWidth = 160;
const int imageHeight = 120;
// Boxes one unit wide, one unit apart.
const float spacing = 2;

double peakMegabytes()
{
    return peakMemoryKb() / 1024.0;
}

void addBoxes(EngineWidget& viewer, bool row, int count)
{
    const int side = int(std::ceil(std::cbrt(double(count)) - 1e-9));
    for (int i = 0; i < count; ++i) {
        const Vector3f place = row ? Vector3f(float(i), 0, 0)
                                   : Vector3f(float(i % side), float(i / side % side), float(i / side / side));
        viewer.addObject(new Box(place * spacing, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)));
    }
}

void waitForPaint(QApplication& app, EngineWidget& viewer)
{
    while (viewer.viewport[2] != imageWidth || viewer.viewport[3] != imageHeight)
        app.processEvents(QEventLoop::AllEvents, 50);
}

int runCase(QApplication& app, bool row, int count)
{
    QMainWindow window;
    auto* viewer = new EngineWidget(&window, &window);
    viewer->setFixedSize(imageWidth, imageHeight);
    window.setCentralWidget(viewer);
    window.show();
    addBoxes(*viewer, row, count);
    viewer->setRaytracerCommands({{"samples", "1"}, {"ambient-occlusion-samples", "0"}});
    waitForPaint(app, *viewer);
    const double sceneMegabytes = peakMegabytes();

    QElapsedTimer clock;
    clock.start();
    QImage image;
    {
        RayTracer tracer(viewer, nullptr, false);
        const double buildSeconds = clock.nsecsElapsed() / 1e9;
        image = tracer.calculateImage(imageWidth, imageHeight);
        const double totalSeconds = clock.nsecsElapsed() / 1e9;
        const double peak = peakMegabytes();
        std::printf("%-5s %7d %10.3f %10.3f %10.0f %10.0f %s\n", row ? "row" : "cube", count, buildSeconds,
                    totalSeconds, peak, peak - sceneMegabytes, image.isNull() ? "(refused)" : "");
    }
    return 0;
}

// Runs one case in a child process and passes its line through; a child
// that failed (killed, say, by a memory limit) is reported as such.
void runChild(const QString& program, const char* layout, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {layout, QString::number(count)});
    child.waitForFinished(-1);
    const QByteArray out = child.readAllStandardOutput();
    const QStringList lines = QString::fromLocal8Bit(out).split('\n', Qt::SkipEmptyParts);
    const QString figures = lines.filter(QRegularExpression(QString("^%1 ").arg(layout))).value(0);
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && !figures.isEmpty())
        std::printf("%s\n", qPrintable(figures));
    else
        std::printf("%-5s %7d failed (exit %d)\n", layout, count, child.exitCode());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3)
        return runCase(app, QByteArray(argv[1]) == "row", QByteArray(argv[2]).toInt());
    std::printf("Unit boxes one unit apart, ray traced at %dx%d (samples 1, no occlusion rays), one process each\n",
                imageWidth, imageHeight);
    std::printf("%-5s %7s %10s %10s %10s %10s\n", "shape", "boxes", "build s", "total s", "peak MB", "grid MB");
    std::fflush(stdout);
    for (int count : {20000, 100000})
        for (const char* layout : {"cube", "row"})
            runChild(QCoreApplication::applicationFilePath(), layout, count);
    return 0;
}
