#pragma once

#include <QObject>
#include <QString>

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
    // Blocks without processing events.
    void Sleep(int ms);
    // Left button: go on; right button: the run ends with an empty warning.
    void waitForMouseButton();

private:
    std::unique_ptr<QProgressDialog> progressDialog;
    QStatusBar* statusBar;
    ScriptAbort* abort;
};

} // namespace JavaScriptSupport
} // namespace Ramifex
