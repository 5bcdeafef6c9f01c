#pragma once

#include <QObject>
#include <QString>

#include <exception>

#include "VelmoraCore/Exceptions/Exception.h"

class QScriptEngine;

namespace Ramifex {
namespace GUI {
class MainWindow;
}
namespace JavaScriptSupport {

// Ends a program run early and keeps the reason for the runner's report:
// a script object's member that fails, or the main window being closed.
// The script engine must never see a C++ exception, so every member of the
// script objects does its work through guard().
class ScriptAbort : public QObject {
public:
    // Watches `window` for its close while the run lasts.
    ScriptAbort(QScriptEngine* engine, GUI::MainWindow* window);

    // Runs `work`; whatever it throws ends the evaluation instead.
    template <typename Work>
    void guard(Work&& work);

    // The first reason wins: later ones are consequences of the first.
    void abort(const QString& reason);

    bool isAborted() const { return aborted; }
    QString getReason() const { return reason; }
    // The window was asked to close during the run; it closes after it.
    bool windowCloseRequested() const { return closeRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScriptEngine* engine;
    GUI::MainWindow* window;
    bool aborted = false;
    bool closeRequested = false;
    QString reason;
};

template <typename Work>
void ScriptAbort::guard(Work&& work)
{
    try {
        work();
    } catch (const VelmoraCore::Exceptions::Exception& error) {
        abort(error.getMessage());
    } catch (const std::exception& error) {
        abort(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        abort(QStringLiteral("Unknown failure in a script object."));
    }
}

} // namespace JavaScriptSupport
} // namespace Ramifex
