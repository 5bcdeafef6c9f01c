#pragma once

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/GUI/TextEdit.h"
#include "support/CapturingLogger.h"
#include "support/DialogAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace RamifexTest {

// A main window built the way the program builds it, in a scratch folder
// that holds an Examples tree (with "Default.vxl") as the current directory.
class WindowFixture {
public:
    explicit WindowFixture(bool withExamples = true) : previousDirectory(QDir::currentPath())
    {
        QDir::setCurrent(scratch.path());
        if (withExamples) {
            write("Examples/Default.vxl", "// default\r\nbox\r\n");
            write("Examples/b.vxl", "box");
            write("Examples/A.vxl", "sphere");
            write("Examples/notes.txt", "not a script");
            write("Examples/Zoo/c.vxl", "dot");
        }
        window = new Ramifex::GUI::MainWindow();
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("the main window was not exposed");
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }

    ~WindowFixture()
    {
        if (window) {
            // Leaves without the unsaved-changes question.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
        QDir::setCurrent(previousDirectory);
    }

    QString path(const QString& name) const { return QDir(scratch.path()).absoluteFilePath(name); }

    // Writes `bytes` to the scratch file `name`, making its folders.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (out.open(QFile::WriteOnly))
            out.write(bytes);
        return file;
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QFile::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    Ramifex::GUI::TextEdit* editor() const { return window->getTextEdit(); }

    QTemporaryDir scratch;
    QString previousDirectory;
    CapturingLogger log;
    QPointer<Ramifex::GUI::MainWindow> window;
};

} // namespace RamifexTest

// The main function of a window test: settings go to a folder of this run,
// never to the user's own, under the program's settings scope.
#define RAMIFEX_WINDOW_TEST_MAIN(TestClass)                                   \
    int main(int argc, char* argv[])                                          \
    {                                                                         \
        QTemporaryDir config;                                                 \
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());                   \
        QApplication app(argc, argv);                                         \
        app.setOrganizationName("Velmora Software");                          \
        app.setApplicationName("Ramifex");                                    \
        TestClass test;                                                       \
        return QTest::qExec(&test, argc, argv);                               \
    }
