/*
 * Sets up a fresh script engine, publishes the global objects in it, evaluates the program and
 * logs one outcome. The script objects live on the stack of run() and share one ScriptAbort,
 * through which a failing member or a closing window stops the evaluation. The outcome is read
 * from that object first, then from the engine, then from the builder's count of failed files.
 */
#include "Ramifex/JavaScriptSupport/ScriptRunner.h"

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/JavaScriptSupport/Builder.h"
#include "Ramifex/JavaScriptSupport/Debug.h"
#include "Ramifex/JavaScriptSupport/ScriptAbort.h"
#include "Ramifex/JavaScriptSupport/Vector3.h"
#include "Ramifex/JavaScriptSupport/World.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QDir>
#include <QScriptEngine>

using VelmoraCore::Logging::INFO;
using VelmoraCore::Logging::WARNING;

namespace Ramifex {
namespace JavaScriptSupport {

namespace {
// How often a running program lets the window handle its events, so that a
// program that never ends can still be stopped by closing the window.
const int processEventsIntervalMs = 100;
} // namespace

ScriptRunner::ScriptRunner(GUI::MainWindow* mainWindow, QStatusBar* statusBar)
    : mainWindow(mainWindow), statusBar(statusBar)
{
}

void ScriptRunner::runInWindow(GUI::MainWindow* mainWindow, QStatusBar* statusBar, const QString& script,
                               const QString& scriptDirectory)
{
    ScriptRunner(mainWindow, statusBar).run(script, scriptDirectory);
}

void ScriptRunner::run(QString script, QString scriptDirectory)
{
    INFO("Initializing JavaScript environment.");
    INFO("Working directory: " + QDir(scriptDirectory).absolutePath());
    if (scriptDirectory.isEmpty())
        WARNING("Filenames are relative to the script location, but this script is not saved.");

    // Declared before the objects it wraps, so it is destroyed after them. newQObject() leaves
    // ownership with C++ by default, so the engine does not delete these stack objects.
    QScriptEngine engine;
    engine.setProcessEventsInterval(processEventsIntervalMs);
    ScriptAbort abort(&engine, mainWindow);
    QScriptValue global = engine.globalObject();

    Debug debug(statusBar, &abort);
    global.setProperty("Debug", engine.newQObject(&debug));

    Builder builder(mainWindow, mainWindow->getEngine(), scriptDirectory, &abort);
    global.setProperty("Builder", engine.newQObject(&builder));

    // Spheres are opaque red until the program calls setColor.
    World world(mainWindow->getEngine(), VelmoraCore::Math::Vector3f(1, 0, 0), 1, &abort);
    QScriptValue worldValue = engine.newQObject(&world);
    // The slots are called addSphere2 and setColor2; these two properties give programs the plain
    // names, with the arguments checked by native code first.
    worldValue.setProperty("addSphere", engine.newFunction(worldAddSphere));
    worldValue.setProperty("setColor", engine.newFunction(worldSetColor));
    global.setProperty("World", worldValue);

    Vector3 prototype;
    const QScriptValue prototypeValue = engine.newQObject(&prototype);
    global.setProperty("Vector3", engine.newFunction(vector3Constructor, prototypeValue));
    // Also makes the wrapper the type's default prototype.
    qScriptRegisterMetaType<Vector3>(&engine, vector3ToScript, vector3FromScript, prototypeValue);

    // Counting lines from 1 makes the line number in the exception warning match the program's
    // text.
    const QScriptValue result = engine.evaluate(script, QString(), 1);
    // An abort comes first because its reason explains why the evaluation ended. Failed files
    // count only for a program that ran through: with 3 of them the log says "3 files could not be
    // written".
    if (abort.isAborted())
        WARNING(abort.getReason());
    else if (engine.hasUncaughtException())
        WARNING(QString("Uncaught exception at line %1:%2").arg(engine.uncaughtExceptionLineNumber()).arg(result.toString()));
    else if (builder.failedOutputs() > 0)
        WARNING(QString("Script completed, but %1 could not be written.")
                    .arg(builder.failedOutputs() == 1 ? QString("1 file")
                                                      : QString("%1 files").arg(builder.failedOutputs())));
    else
        INFO("Script completed without errors.");

    // Queued, so that the close is handled after run() has returned and its ScriptAbort is gone; a
    // direct call would meet the event filter again and be ignored.
    if (abort.windowCloseRequested())
        QMetaObject::invokeMethod(mainWindow, "close", Qt::QueuedConnection);
}

} // namespace JavaScriptSupport
} // namespace Ramifex
