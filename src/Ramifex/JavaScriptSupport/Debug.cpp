/*
 * Gives a program its log, dialogs and waits, with the work of each slot passed through guard() so
 * that a C++ exception ends the run instead of reaching the script engine. Both waits share one
 * polling loop, which checks for a stopped run before it asks whether the wait is over.
 */
#include "Ramifex/JavaScriptSupport/Debug.h"

#include "Ramifex/JavaScriptSupport/ScriptAbort.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QThread>

namespace Ramifex {
namespace JavaScriptSupport {

Debug::Debug(QStatusBar* statusBar, ScriptAbort* abort) : statusBar(statusBar), abort(abort) {}

// Defined here, where QProgressDialog is a complete type, because the unique_ptr member has to
// delete it.
Debug::~Debug() = default;

void Debug::Info(QString input)
{
    abort->guard([&] { VelmoraCore::Logging::INFO(input); });
}

void Debug::Message(QString input)
{
    abort->guard([&] { QMessageBox::information(nullptr, "JavaScript Message", input); });
}

void Debug::ShowProgress(QString caption)
{
    abort->guard([&] {
        progressDialog.reset();
        progressDialog.reset(new QProgressDialog(caption, "Cancel", 0, 1000));
        progressDialog->setWindowModality(Qt::WindowModal);
        progressDialog->setMinimumDuration(0);
        progressDialog->show();
    });
}

void Debug::SetProgress(double percentage)
{
    abort->guard([&] {
        // 0.25 sets 250 of the 1000 steps; a fraction of a step is cut off.
        if (progressDialog)
            progressDialog->setValue(int(percentage * 1000));
        QApplication::processEvents();
    });
}

void Debug::HideProgress()
{
    abort->guard([&] { progressDialog.reset(); });
}

void Debug::Sleep(int ms)
{
    abort->guard([&] {
        QElapsedTimer clock;
        clock.start();
        serveEventsUntil([&] { return clock.elapsed() >= ms; });
    });
}

void Debug::waitForMouseButton()
{
    abort->guard([&] {
        serveEventsUntil([&] {
            statusBar->showMessage("Left Mousebutton to continue, right to quit.", 4000);
            const Qt::MouseButtons buttons = QApplication::mouseButtons();
            // With both buttons held neither comparison is true and the wait goes on. The throw
            // leaves the polling loop and is caught by guard().
            if (buttons == Qt::RightButton)
                throw VelmoraCore::Exceptions::Exception(QString());
            return buttons == Qt::LeftButton;
        });
    });
}

void Debug::serveEventsUntil(const std::function<bool()>& finished)
{
    // Short enough that the window answers at once and a sleep ends on time,
    // long enough that the wait does not keep a processor busy.
    const unsigned long pauseMs = 1;
    while (!abort->isAborted() && !finished()) {
        // The mouse button state changes as events are processed, and the window's close, which
        // stops the run, arrives here too.
        QApplication::processEvents();
        QThread::msleep(pauseMs);
    }
}

} // namespace JavaScriptSupport
} // namespace Ramifex
