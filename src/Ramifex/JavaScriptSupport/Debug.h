#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QStatusBar;

namespace Ramifex {
namespace JavaScriptSupport {

class ScriptAbort;

// The global "Debug" of a program: the log, message boxes, a progress
// dialog, a pause and a wait for the mouse.
class Debug : public QObject {
    Q_OBJECT
public:
    Debug(QStatusBar* statusBar, ScriptAbort* abort);
    ~Debug() override;

public slots:
    void Info(QString input);
    void Message(QString input);
    // Replaces a dialog shown earlier.
    void ShowProgress(QString caption);
    // 1.0 is a full bar; events are processed whether a dialog is shown or not.
    void SetProgress(double percentage);
    void HideProgress();
    // Serves the window's events meanwhile, and ends early when the run is
    // stopped.
    void Sleep(int ms);
    // Left button: go on; right button: the run ends with an empty warning.
    void waitForMouseButton();

private:
    // Lets the window handle its events, with a short pause between rounds,
    // until `finished` says the wait is over or the run is stopped (the
    // window closing).
    void serveEventsUntil(const std::function<bool()>& finished);

    std::unique_ptr<QProgressDialog> progressDialog;
    QStatusBar* statusBar;
    ScriptAbort* abort;
};

} // namespace JavaScriptSupport
} // namespace Ramifex
