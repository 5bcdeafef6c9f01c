// Times the ray tracer on one fixed scene (LatticeScene) at 800 x 600: one
// sample per pixel with shadows on 1, 2, 4, 8 threads and all cores, the
// same at samples 4 on 1 and 8 threads (where a render's fixed costs weigh
// sixteen times less), then the default quality on all cores. The same scene
// goes to POV-Ray 3.7 as a scene file, and when `povray` is installed it
// renders it with +Q5 -A (one sample per pixel, shadows) on the same thread
// counts, so both times and their ratio come from one run on one machine.
//
// Run it under an X server (xvfb-run -a bench_raytrace [output-folder]):
// the viewer needs an OpenGL context for the camera matrices. The pictures
// of both renderers and the scene file are left in the output folder when
// one is given.

#include "LatticeScene.h"
#include "PovrayScene.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/RayTracer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using Ramifex::Model::RaytracerCommandList;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::RayTracer;
using VelmoraCore::Math::Vector3f;

namespace {

const int imageWidth = 800;
const int imageHeight = 600;
const int runsPerFigure = 3;

// The longest time between two timer ticks while it runs: how long the GUI
// thread went without processing events.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        clock.start();
        connect(&timer, &QTimer::timeout, this, [this] {
            longestMs = std::max(longestMs, clock.restart());
        });
        timer.start(10);
    }
    qint64 longest() { return std::max(longestMs, clock.elapsed()); }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longestMs = 0;
};

struct Timing {
    double setupSeconds = 0;
    double renderSeconds = 0;
    qint64 longestStallMs = 0;
    double seconds() const { return setupSeconds + renderSeconds; }
};

// Construction (settings, grid) and the render, as the commands run them.
Timing raytrace(EngineWidget& viewer, const RaytracerCommandList& settings, const QString& imageFile)
{
    viewer.setRaytracerCommands(settings);
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    RayTracer tracer(&viewer, nullptr, false);
    Timing timing;
    timing.setupSeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();
    const QImage image = tracer.calculateImage(imageWidth, imageHeight);
    timing.renderSeconds = clock.nsecsElapsed() / 1e9;
    timing.longestStallMs = watch.longest();
    if (!imageFile.isEmpty())
        image.save(imageFile);
    return timing;
}

// The machine is shared: the fastest of a few runs is the one least
// disturbed by others.
template <typename Run>
auto fastestOf(int runs, Run run) -> decltype(run())
{
    auto best = run();
    for (int i = 1; i < runs; ++i) {
        auto next = run();
        if (next.seconds() < best.seconds())
            best = next;
    }
    return best;
}

QString lightText(Vector3f light)
{
    return QString("%1,%2,%3").arg(light.x).arg(light.y).arg(light.z);
}

RaytracerCommandList singleSample(int threads, Vector3f light, int samples = 1)
{
    return {{"samples", QString::number(samples)},
            {"ambient-occlusion-samples", "0"},
            {"shadows", "true"},
            {"max-threads", QString::number(threads)},
            {"light", lightText(light)}};
}

// POV-Ray's own parse, bounding and trace times: its front end adds idle
// time of its own around them.
double povrayWorkSeconds(const QString& output)
{
    double total = 0;
    QRegularExpression line("(Parse|Bounding|Trace) Time:.*\\(([0-9.]+) seconds\\)");
    for (auto match = line.globalMatch(output); match.hasNext();)
        total += match.next().captured(2).toDouble();
    return total;
}

struct PovrayTiming {
    bool ok = false;
    double workSeconds = 0;
    double wallSeconds = 0;
    // A failed run never counts as the fastest.
    double seconds() const { return ok ? workSeconds : 1e30; }
};

PovrayTiming povray(const QString& folder, int threads)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start("povray", {"+Ilattice.pov", QString("+Olattice-povray-%1.png").arg(threads),
                             QString("+W%1").arg(imageWidth), QString("+H%1").arg(imageHeight), "+Q5", "-A",
                             QString("+WT%1").arg(threads), "-D", "+FN", "File_Gamma=1.0"});
    PovrayTiming timing;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "povray failed:\n%s\n", process.readAll().right(2000).constData());
        return timing;
    }
    timing.wallSeconds = clock.nsecsElapsed() / 1e9;
    timing.workSeconds = povrayWorkSeconds(QString::fromLocal8Bit(process.readAll()));
    timing.ok = timing.workSeconds > 0;
    return timing;
}

double raysPerSecondPerThread(double seconds, int threads, int samplesPerSide)
{
    return double(imageWidth) * imageHeight * samplesPerSide * samplesPerSide / seconds / threads;
}

void waitForPaint(QApplication& app, EngineWidget& viewer)
{
    while (!viewer.isValid() || !viewer.isVisible())
        app.processEvents();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) {
        app.processEvents();
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QDir(argv[1]).absolutePath() : scratch.path();
    QDir().mkpath(folder);

    QMainWindow window;
    auto* viewer = new EngineWidget(&window, &window);
    viewer->setFixedSize(imageWidth, imageHeight);
    window.setCentralWidget(viewer);
    window.show();
    LatticeScene::build(*viewer);
    waitForPaint(app, *viewer);
    const Vector3f light = LatticeScene::lightPosition(*viewer);
    if (!PovrayScene::write(QDir(folder).filePath("lattice.pov"), *viewer, light)) {
        std::fprintf(stderr, "could not write the POV-Ray scene in %s\n", qPrintable(folder));
        return 1;
    }
    const bool havePovray = !QStandardPaths::findExecutable("povray").isEmpty();
    const int cores = QThread::idealThreadCount();

    std::printf("Ray tracer on %d objects at %dx%d, %d cores; POV-Ray 3.7 +Q5 -A on the same scene%s\n",
                viewer->getObjects().size(), imageWidth, imageHeight, cores,
                havePovray ? "" : " (povray not installed: its columns are left out)");
    std::printf("(i) samples 1, ambient-occlusion-samples 0, shadows on; fastest of %d runs each; rays counted: "
                "primary rays\n", runsPerFigure);
    std::printf("%7s %9s %10s %9s %15s %10s %10s %9s %14s\n", "threads", "set-up s", "render s", "speed-up",
                "Mrays/s/thread", "povray s", "(wall s)", "speed-up", "ramifex/povray");
    std::vector<int> threadCounts{1, 2, 4, 8};
    if (std::find(threadCounts.begin(), threadCounts.end(), cores) == threadCounts.end())
        threadCounts.push_back(cores);
    double oneThread = 0, povrayOneThread = 0;
    qint64 longestStall = 0;
    for (int threads : threadCounts) {
        const QString picture = QDir(folder).filePath(QString("lattice-ramifex-%1.png").arg(threads));
        const Timing ours =
            fastestOf(runsPerFigure, [&] { return raytrace(*viewer, singleSample(threads, light), picture); });
        longestStall = std::max(longestStall, ours.longestStallMs);
        if (threads == 1)
            oneThread = ours.seconds();
        std::printf("%7d %9.3f %10.3f %9.2f %15.3f", threads, ours.setupSeconds, ours.renderSeconds,
                    oneThread / ours.seconds(), raysPerSecondPerThread(ours.renderSeconds, threads, 1) / 1e6);
        const PovrayTiming theirs =
            havePovray ? fastestOf(runsPerFigure, [&] { return povray(folder, threads); }) : PovrayTiming();
        if (theirs.ok) {
            if (threads == 1)
                povrayOneThread = theirs.workSeconds;
            std::printf(" %10.3f %10.3f %9.2f %14.2f", theirs.workSeconds, theirs.wallSeconds,
                        povrayOneThread / theirs.workSeconds, ours.seconds() / theirs.workSeconds);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // The same work per ray in a render sixteen times as long: what the
    // fixed costs of a render (starting the workers, the final image) take
    // from the speed-up above, and what is left of it per thread.
    const int longSamples = 4;
    auto longRender = [&](int threads) {
        return fastestOf(runsPerFigure, [&] { return raytrace(*viewer, singleSample(threads, light, longSamples), {}); });
    };
    const Timing longOne = longRender(1), longEight = longRender(8);
    std::printf("(i) at samples %d (%d times the rays, fixed costs the same): 1 thread %.3f s, 8 threads %.3f s, "
                "speed-up %.2f\n",
                longSamples, longSamples * longSamples, longOne.seconds(), longEight.seconds(),
                longOne.seconds() / longEight.seconds());

    const Timing defaults = raytrace(*viewer, {{"light", lightText(light)}},
                                     QDir(folder).filePath("lattice-ramifex-defaults.png"));
    longestStall = std::max(longestStall, defaults.longestStallMs);
    std::printf("(ii) defaults (samples 8, ambient-occlusion-samples 1) on %d threads: set-up %.3f s, render %.3f s, "
                "%.3f Mrays/s/thread\n",
                cores, defaults.setupSeconds, defaults.renderSeconds,
                raysPerSecondPerThread(defaults.renderSeconds, cores, 8) / 1e6);
    std::printf("longest time the GUI thread went without processing events: %lld ms\n",
                static_cast<long long>(longestStall));
    if (argc > 1)
        std::printf("scene and pictures in %s\n", qPrintable(folder));
    return 0;
}
