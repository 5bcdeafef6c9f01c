#include "Ramifex/JavaScriptSupport/ScriptAbort.h"

#include <QCloseEvent>
#include <QScriptEngine>
#include <QWidget>

namespace Ramifex {
namespace JavaScriptSupport {

ScriptAbort::ScriptAbort(QScriptEngine* engine, QWidget* window) : engine(engine), window(window)
{
    if (window)
        window->installEventFilter(this);
}

void ScriptAbort::abort(const QString& why)
{
    if (aborted)
        return;
    aborted = true;
    reason = why;
    // Takes effect once control is back in the engine: the member that
    // failed returns first.
    engine->abortEvaluation();
}

bool ScriptAbort::eventFilter(QObject* watched, QEvent* event)
{
    // The program runs inside the window's Build slot: the window may only
    // go once the evaluation has unwound, so its close waits for the run.
    if (watched == window && event->type() == QEvent::Close) {
        closeRequested = true;
        abort(QStringLiteral("The script was stopped, because the main window is closing."));
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace JavaScriptSupport
} // namespace Ramifex
