#pragma once

#include <QString>

class QStatusBar;

namespace Ramifex {
namespace GUI {
class MainWindow;
}
namespace JavaScriptSupport {

// Runs one "#javascript" program with the globals Debug, Builder, World and
// Vector3, and reports its outcome in the log. Lives for one run; nothing
// survives from one run to the next.
class ScriptRunner {
public:
    ScriptRunner(GUI::MainWindow* mainWindow, QStatusBar* statusBar);

    void run(QString script, QString scriptDirectory);

    // The window's entry point into the automation (MainWindow::setJavaScriptRunner).
    static void runInWindow(GUI::MainWindow* mainWindow, QStatusBar* statusBar, const QString& script,
                            const QString& scriptDirectory);

private:
    GUI::MainWindow* mainWindow;
    QStatusBar* statusBar;
};

} // namespace JavaScriptSupport
} // namespace Ramifex
