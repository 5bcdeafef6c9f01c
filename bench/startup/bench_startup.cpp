// Start-up time: from process start to the first painted frame of the main
// window showing "Default.vxl", as the median of several starts. A bare Qt
// window started the same way is the baseline, so the figure can be read as
// a ratio on a shared, noisy machine.
//
//   bench_startup [starts]        (needs DISPLAY, e.g. under xvfb-run)
#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/X11Windows.h"

using RamifexTest::X11Windows;

namespace {

const char* const BaselineFlag = "--baseline-window";
const char* const BaselineTitle = "Start-up baseline";

// Milliseconds from the start of the process to its first painted frame
// (the window showing the toolkit's window colour), or -1 when it did not
// come within 30 seconds.
double timeToFirstFrame(X11Windows& windows, const QString& program, const QStringList& arguments,
                        const QString& title, unsigned long windowColour)
{
    QProcess process;
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    double elapsed = -1;
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        if (windows.showsColour(title, windowColour)) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::msleep(2);
    }
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The baseline: a plain window, painted in the window colour.
int runBaselineWindow(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(BaselineTitle);
    window.resize(800, 600);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QString(argv[1]) == BaselineFlag)
        return runBaselineWindow(argc, argv);

    QApplication app(argc, argv);
    const QColor colour = QApplication::palette().color(QPalette::Window);
    const unsigned long windowColour = static_cast<unsigned long>(colour.rgb() & 0xffffff);
    const int starts = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 7;
    X11Windows windows;
    if (!windows.isOpen()) {
        std::fprintf(stderr, "bench_startup needs an X display (try xvfb-run)\n");
        return 1;
    }
    std::vector<double> program, baseline;
    for (int i = 0; i < starts; ++i) {
        baseline.push_back(timeToFirstFrame(windows, QCoreApplication::applicationFilePath(), {BaselineFlag},
                                            BaselineTitle, windowColour));
        program.push_back(timeToFirstFrame(windows, RAMIFEX_EXECUTABLE, {}, "Default.vxl - Ramifex", windowColour));
    }
    if (std::count(program.begin(), program.end(), -1.0) || std::count(baseline.begin(), baseline.end(), -1.0)) {
        std::fprintf(stderr, "a start did not paint within 30 s\n");
        return 1;
    }
    const double ours = median(program), bare = median(baseline);
    std::printf("starts: %d\n", starts);
    std::printf("ramifex, process start to first painted frame (median): %.1f ms\n", ours);
    std::printf("bare Qt window, same measure (median): %.1f ms\n", bare);
    std::printf("ratio ramifex / bare window: %.2f\n", ours / bare);
    return 0;
}
