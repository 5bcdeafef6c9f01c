#include "Ramifex/JavaScriptSupport/ScriptAbort.h"

#include "Ramifex/GUI/MainWindow.h"

#include <QCloseEvent>
#include <QScriptEngine>

namespace Ramifex {
namespace JavaScriptSupport {

ScriptAbort::ScriptAbort(QScriptEngine* engine, GUI::MainWindow* window) : engine(engine), window(window)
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
        // A render, the program's or one started while it waits, holds the
        // close until it ends: the window refuses it as it refuses any
        // close then, telling why and bringing the Cancel into view.
        if (window->isLocked())
            return false;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace JavaScriptSupport
} // namespace Ramifex
