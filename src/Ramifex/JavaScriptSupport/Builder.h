#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class QProcess;

namespace VelmoraCore {
namespace GLEngine {
class EngineWidget;
}
} // namespace VelmoraCore

namespace Ramifex {
namespace GUI {
class MainWindow;
}
namespace JavaScriptSupport {

class ScriptAbort;

// The global "Builder" of a program: one VexelScript text that the program
// loads and edits, builds into the viewer, saves as pictures and scene
// files, and outside programs it starts. File names are relative to the
// program's own directory.
class Builder : public QObject {
    Q_OBJECT
public:
    Builder(GUI::MainWindow* mainWindow, VelmoraCore::GLEngine::EngineWidget* engine, QString scriptDirectory,
            ScriptAbort* abort);

    // The output files that failed to be written without ending the run: a
    // failed save, an unreadable template, a template render that failed.
    int failedOutputs() const { return failedOutputCount; }

public slots:
    void load(QString fileName);
    // Replaces `input` by `value` in every line that holds no "#define"; an
    // empty `input` is refused with a warning.
    void define(QString input, QString value);
    void prepend(QString prescript);
    void append(QString postscript);
    void build();
    void renderToFile(QString fileName, bool overwrite);
    // Ray traces the viewer as it is, without building, at the output size.
    void raytraceToFile(QString fileName, bool overwrite);
    // `templateName` is a file of the template directory, with its extension.
    void templateRenderToFile(QString templateName, QString fileName, bool overwrite);
    void execute(QString fileName, QString args, bool waitForFinish);
    void reset();
    // A 0 takes the viewer's aspect ratio, both 0 the viewer's size.
    void setSize(int width, int height);

private:
    // The members' work; failures are thrown and end the run.
    void buildScript();
    QImage raytrace();
    void templateRender(const QString& templateName, const QString& fileName, bool overwrite);
    void runProgram(QString fileName, const QString& args, bool waitForFinish);
    void waitForProgram(QProcess& process, const QString& programPath);
    QString resolve(const QString& fileName) const;
    // A refused overwrite or a failed write is only logged.
    void saveImage(const QImage& image, const QString& fileName, bool overwrite);

    GUI::MainWindow* mainWindow;
    VelmoraCore::GLEngine::EngineWidget* engine;
    QString script;
    QString loadedScript;
    int width;
    int height;
    QString scriptDirectory;
    ScriptAbort* abort;
    int failedOutputCount = 0;
};

} // namespace JavaScriptSupport
} // namespace Ramifex
