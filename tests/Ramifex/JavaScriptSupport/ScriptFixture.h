#pragma once

#include "Ramifex/GUI/MainWindow/WindowFixture.h"
#include "Ramifex/JavaScriptSupport/ScriptRunner.h"

#include <QStringList>

namespace RamifexTest {

// A main window whose Build command runs "#javascript" tabs through the real
// script runner, as the program's window does.
class ScriptFixture : public WindowFixture {
public:
    ScriptFixture()
    {
        Ramifex::GUI::MainWindow::setJavaScriptRunner(&Ramifex::JavaScriptSupport::ScriptRunner::runInWindow);
    }

    // Saves `program` in the scratch folder "programs", opens it and runs it.
    void runSaved(const QString& program)
    {
        window->loadFile(write("programs/program.vxl", program.toUtf8()));
        runCurrentTab();
    }

    // Runs `program` from a tab that was never saved.
    void runUnsaved(const QString& program)
    {
        window->newFile();
        editor()->setPlainText(program);
        runCurrentTab();
    }

    void runCurrentTab()
    {
        log.clear();
        QTest::keyClick(window, Qt::Key_F5);
    }

    QString programs() const { return path("programs"); }

    // The log of the last run, one "I:" or "W:" line per message.
    QStringList lines() const
    {
        QStringList result;
        for (const CapturingLogger::Message& message : log.messages())
            result << (message.level == VelmoraCore::Logging::WarningLevel ? "W:" : "I:") + message.text;
        return result;
    }
};

} // namespace RamifexTest
