// Times messages logged into the Log dock of a shown window, for a small and
// a ten times larger count. A message should cost the same however many rows
// the log holds already, so the larger count should cost about ten times the
// smaller. Two ways of logging are timed: in bursts with the events processed
// between them (a build's progress dialog, a program's progress calls) and in
// one burst that lets no event through until it ends (a program's
// Debug.Info loop, a template's warnings).
//
//   bench_log [small [large [burst]]]     (needs DISPLAY, e.g. under xvfb-run)

#include "VelmoraCore/Logging/ListWidgetLogger.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <memory>

using namespace VelmoraCore::Logging;

namespace {

// A main window with the log in a bottom dock, put together as the program
// does it, shown and painted once before the clock starts.
class LogWindow {
public:
    LogWindow()
    {
        window.setCentralWidget(new QTextEdit());
        auto* dock = new QDockWidget(&window);
        dock->setWindowTitle("Log");
        auto* contents = new QWidget();
        auto* layout = new QVBoxLayout(contents);
        layout->setContentsMargins(0, 0, 0, 0);
        logger = std::make_unique<ListWidgetLogger>(dock);
        layout->addWidget(logger->getListWidget());
        dock->setWidget(contents);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resize(1000, 700);
        window.show();
        while (!window.windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
    }

    // Whether the newest row lies inside the log's viewport.
    bool showsNewestRow() const
    {
        QListWidget* list = logger->getListWidget();
        const QRect row = list->visualItemRect(list->item(list->count() - 1));
        return list->viewport()->rect().contains(row);
    }

private:
    QMainWindow window;
    std::unique_ptr<ListWidgetLogger> logger;
};

// Seconds to log `count` messages in bursts of `burst`, with the events
// processed after each burst; a burst of 0 lets events through only at the end.
double secondsToLog(int count, int burst, bool& newestShown)
{
    LogWindow window;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        INFO(QString("line %1").arg(i));
        if (burst > 0 && (i + 1) % burst == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    const double seconds = clock.nsecsElapsed() / 1e9;
    newestShown = window.showsNewestRow();
    return seconds;
}

void report(const char* mode, int small, int large, int burst)
{
    bool smallShown = false;
    bool largeShown = false;
    const double smallSeconds = secondsToLog(small, burst, smallShown);
    const double largeSeconds = secondsToLog(large, burst, largeShown);
    std::printf("%-26s %6d: %8.3f s   %6d: %8.3f s   ratio %6.1f   newest row shown: %s\n", mode, small,
                smallSeconds, large, largeSeconds, largeSeconds / smallSeconds,
                smallShown && largeShown ? "yes" : "NO");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int small = argc > 1 ? QString(argv[1]).toInt() : 2000;
    const int large = argc > 2 ? QString(argv[2]).toInt() : 20000;
    const int burst = argc > 3 ? QString(argv[3]).toInt() : 100;
    std::printf("Messages logged into a shown Log dock (bursts of %d)\n", burst);
    report(qPrintable(QString("bursts of %1, events between").arg(burst)), small, large, burst);
    report("one burst, no events", small, large, 0);
    return 0;
}
