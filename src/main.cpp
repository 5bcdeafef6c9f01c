#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QPixmap>
#include <QSplashScreen>
#include <QStringList>

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/JavaScriptSupport/ScriptRunner.h"

using Ramifex::GUI::MainWindow;

namespace {

// What is left of the command line once Qt has taken its own options; the
// first entry is the program name.
QStringList scriptArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    Q_INIT_RESOURCE(ramifex);
    QApplication app(argc, argv);
    app.setOrganizationName("Velmora Software");
    app.setApplicationName("Ramifex");

    // Looked up before the window exists: with a script argument, the window
    // later moves to the executable's directory.
    const QPixmap pixmap(QDir(MainWindow::getMiscDir()).absoluteFilePath("splash.png"));
    QSplashScreen splash(pixmap, Qt::WindowStaysOnTopHint);
    splash.setMask(pixmap.mask());
    splash.show();
    app.processEvents();

    MainWindow::setJavaScriptRunner(&Ramifex::JavaScriptSupport::ScriptRunner::runInWindow);
    const QStringList arguments = scriptArguments(argc, argv);
    // The window deletes itself when it is closed.
    MainWindow* window = arguments.size() < 2 ? new MainWindow() : new MainWindow(arguments[1]);
    window->show();
    // Above the window, until the user clicks it. Showing an already visible
    // splash does not restack it where no window manager honours the hint.
    splash.show();
    splash.raise();
    return app.exec();
}
