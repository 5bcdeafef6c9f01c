// Start-up time: from process start to the first painted frame of the main
// window showing "Default.vxl", as the median of several starts. A bare Qt
// window started the same way is the baseline, so the figure can be read as
// a ratio on a shared, noisy machine.
//
//   bench_startup [starts]        (needs DISPLAY, e.g. under xvfb-run)
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const BaselineFlag = "--baseline-window";
const char* const BaselineTitle = "Start-up baseline";

// The window of that title, searched through the whole tree.
Window findWindow(Display* display, Window under, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool match = std::string(name) == title;
        XFree(name);
        if (match)
            return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

// A frame counts as painted once the window is viewable and a part of it
// shows the toolkit's window colour: before the first paint, an X window
// shows whatever lay beneath it.
bool painted(Display* display, Window window, unsigned long windowColour)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    int samples = 0, matches = 0;
    for (int y = 0; y < attributes.height; y += 8) {
        for (int x = 0; x < attributes.width; x += 8) {
            ++samples;
            matches += (XGetPixel(image, x, y) & 0xffffff) == windowColour;
        }
    }
    XDestroyImage(image);
    return samples > 0 && matches * 20 >= samples;
}

// Milliseconds from the start of the process to its first painted frame, or
// -1 when it did not come within 30 seconds.
double timeToFirstFrame(Display* display, const QString& program, const QStringList& arguments,
                        const char* title, unsigned long windowColour)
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
        const Window window = findWindow(display, DefaultRootWindow(display), title);
        if (window && painted(display, window, windowColour)) {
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
    const unsigned long windowColour = (unsigned long)(colour.red() << 16 | colour.green() << 8 | colour.blue());
    const int starts = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 7;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup needs an X display (try xvfb-run)\n");
        return 1;
    }
    std::vector<double> program, baseline;
    for (int i = 0; i < starts; ++i) {
        baseline.push_back(timeToFirstFrame(display, QCoreApplication::applicationFilePath(), {BaselineFlag},
                                            BaselineTitle, windowColour));
        program.push_back(timeToFirstFrame(display, RAMIFEX_EXECUTABLE, {}, "Default.vxl - Ramifex", windowColour));
    }
    XCloseDisplay(display);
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
