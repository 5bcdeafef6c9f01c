#include "Ramifex/JavaScriptSupport/Builder.h"

#include "Ramifex/GUI/ImageSaver.h"
#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/GUI/ScriptFile.h"
#include "Ramifex/GUI/WindowLock.h"
#include "Ramifex/JavaScriptSupport/ScriptAbort.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/Rendering/OpenGLRenderer.h"
#include "Ramifex/Model/Rendering/Template.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"
#include "VelmoraCore/GLEngine/RayTracer.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Misc/CommandLine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>

#include <climits>
#include <memory>

using VelmoraCore::Exceptions::Exception;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::Logging::INFO;
using VelmoraCore::Logging::WARNING;
namespace CommandLine = VelmoraCore::Misc::CommandLine;

namespace Ramifex {
namespace JavaScriptSupport {

namespace {

// Holds the viewer to its background while a build fills it, and lets it
// paint again however the build ends.
class RedrawLock {
public:
    explicit RedrawLock(EngineWidget* engine) : engine(engine) { engine->disableRedraw = true; }
    ~RedrawLock()
    {
        engine->disableRedraw = false;
        engine->requireRedraw();
    }

private:
    EngineWidget* engine;
};

// What a 32-bit QImage can hold, as for the ray tracer's "size" setting;
// the ray tracer itself refuses, with its own warning, what memory cannot.
// Each side is bounded before the product, which could overflow otherwise.
bool isUsableImageSize(qint64 width, qint64 height)
{
    const qint64 maxPixels = INT_MAX / 4;
    return width >= 0 && height >= 0 && width <= maxPixels && height <= maxPixels && width * height <= maxPixels;
}

} // namespace

// The output size is the viewer's size at this moment; resizing the viewer later does not change
// it, only setSize() does.
Builder::Builder(GUI::MainWindow* mainWindow, EngineWidget* engine, QString scriptDirectory, ScriptAbort* abort)
    : mainWindow(mainWindow), engine(engine), width(engine->width()), height(engine->height()),
      scriptDirectory(std::move(scriptDirectory)), abort(abort)
{
}

QString Builder::resolve(const QString& fileName) const
{
    // An absolute file name comes back unchanged.
    return QDir(scriptDirectory).filePath(fileName);
}

void Builder::load(QString fileName)
{
    abort->guard([&] {
        const QString path = resolve(fileName);
        GUI::ScriptEncoding::Decoded read;
        const QString refused = GUI::ScriptFile::read(path, read);
        if (!refused.isEmpty())
            throw Exception(QString("Cannot read file %1: %2.").arg(path, refused));
        script = loadedScript = read.text;
    });
}

void Builder::define(QString input, QString value)
{
    abort->guard([&] {
        // An empty name is found between every two characters.
        if (input.isEmpty()) {
            WARNING("define: the name to replace is empty; the script was not changed.");
            return;
        }
        QStringList lines = script.split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (!line.contains(QLatin1String("#define"), Qt::CaseInsensitive))
                line.replace(input, value, Qt::CaseSensitive);
        script = lines.join(QLatin1Char('\n'));
    });
}

void Builder::prepend(QString prescript)
{
    // A later define() also reaches the added text, an earlier one does not. The newline keeps the
    // two parts from running together on one line.
    abort->guard([&] { script = prescript + QLatin1Char('\n') + script; });
}

void Builder::append(QString postscript)
{
    abort->guard([&] { script = script + QLatin1Char('\n') + postscript; });
}

void Builder::reset()
{
    // Undoes the edits made since the last load; the output size and the scene in the viewer stay
    // as they are.
    abort->guard([&] { script = loadedScript; });
}

void Builder::build()
{
    abort->guard([&] { buildScript(); });
}

void Builder::buildScript()
{
    // Declared first, so that it lets the viewer paint only after the rule
    // set is gone.
    RedrawLock lock(engine);
    Model::Rendering::OpenGLRenderer renderer(engine);
    renderer.begin();
    Parser::Preprocessor preprocessor;
    Parser::Tokenizer tokenizer(preprocessor.process(script, 0));
    Parser::VexelScriptParser parser(&tokenizer);
    // Owned here, so the rule set is freed even if resolving or building throws. The builder below
    // only gets a plain pointer and has to be finished with it before this method returns.
    const std::unique_ptr<Model::RuleSet> ruleSet(parser.parseRuleset());
    ruleSet->resolveNames();
    Model::Builder builder(&renderer, ruleSet.get(), false);
    builder.build();
    // Throwing here skips both renderer.end() and the hand-over of the ray tracer commands, so a
    // cancelled build never passes on its commands.
    if (builder.wasCancelled())
        throw Exception("User cancelled");
    renderer.end();
    engine->setRaytracerCommands(builder.getRaytracerCommands());
}

void Builder::renderToFile(QString fileName, bool overwrite)
{
    abort->guard([&] {
        const QString path = resolve(fileName);
        // Calls the unguarded form, as this already runs inside the guard. The redraw lock is
        // released when it returns, which the painting below depends on.
        buildScript();
        engine->requireRedraw();
        // Paints the new scene before its picture is taken; user input
        // waits, so nothing can change the view in between.
        for (int pass = 0; pass < 2; ++pass) {
            engine->update();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // Takes the viewer's frame buffer, so the size given to setSize() plays no part here.
        saveImage(engine->grabFrameBuffer(false), path, overwrite);
    });
}

void Builder::raytraceToFile(QString fileName, bool overwrite)
{
    abort->guard([&] {
        const QString path = resolve(fileName);
        const QImage image = raytrace();
        // A render that had nothing to do never started the box, whose flag
        // may still tell of an earlier cancel.
        if (!image.isNull() && mainWindow->getProgressBox()->canceled)
            throw Exception("User cancelled");
        saveImage(image, path, overwrite);
    });
}

// Returns the image without judging whether the render was cancelled; raytraceToFile() checks that
// before saving.
QImage Builder::raytrace()
{
    // Only the progress box stays usable: its button cancels the render.
    const GUI::WindowLock lock(mainWindow, mainWindow->getProgressBox());
    VelmoraCore::GLEngine::RayTracer rayTracer(engine, mainWindow->getProgressBox(), false);
    INFO(QString("Raytracing %1x%2 image...").arg(width).arg(height));
    return rayTracer.calculateImage(width, height);
}

void Builder::templateRenderToFile(QString templateName, QString fileName, bool overwrite)
{
    abort->guard([&] { templateRender(templateName, fileName, overwrite); });
}

void Builder::templateRender(const QString& templateName, const QString& fileName, bool overwrite)
{
    const QString path = resolve(fileName);
    if (!overwrite && QFileInfo::exists(path))
        throw Exception("File already exists: " + path
                        + ". Set 'overwrite' argument to true or use another filename.");
    const QString templatePath = QDir(GUI::MainWindow::getTemplateDir()).absoluteFilePath(templateName);
    INFO("Starting Template Renderer: " + path);
    Model::Rendering::Template templ;
    try {
        QFile file(templatePath);
        templ.read(file);
    } catch (const Exception& error) {
        // A missing or broken template costs this file only.
        WARNING(error.getMessage());
        ++failedOutputCount;
        return;
    }
    // Reports its own failures, in the log alone: a box would stop the
    // program until someone answers it.
    if (!mainWindow->templateRender(path, templ, script, width, height, false, GUI::FailureReport::Log))
        ++failedOutputCount;
}

void Builder::saveImage(const QImage& image, const QString& fileName, bool overwrite)
{
    const QFileInfo info(fileName);
    const QString absolute = info.absoluteFilePath();
    if (info.exists()) {
        if (!overwrite
            && QMessageBox::question(nullptr, "File Error", "Overwrite file: " + absolute + "?",
                                     QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
                   != QMessageBox::Ok) {
            WARNING("Cancelled save.");
            return;
        }
        INFO("Overwriting: " + absolute);
    }
    QString reason;
    if (GUI::ImageSaver::write(image, fileName, info.suffix().toLatin1(), reason)) {
        INFO("Saved: " + absolute);
        return;
    }
    WARNING("Failed to save: " + absolute + " (" + reason + ")");
    ++failedOutputCount;
}

void Builder::execute(QString fileName, QString args, bool waitForFinish)
{
    abort->guard([&] { runProgram(fileName, args, waitForFinish); });
}

void Builder::runProgram(QString fileName, const QString& args, bool waitForFinish)
{
    const QHash<QString, QString> environment = CommandLine::environmentValues(QProcess::systemEnvironment());
    // Quotes are removed after the substitution, so those that come from an environment value go
    // too.
    fileName = CommandLine::substitute(fileName, environment).remove(QLatin1Char('"'));
    const QFileInfo program(fileName);
    const QString programPath = program.absoluteFilePath();
    INFO("Working Directory: " + program.absolutePath());
    INFO("Command: " + fileName);
    INFO("Args: " + CommandLine::substitute(args, environment));
    // Splitting comes before substitution, so a value with blanks stays one argument: if DIR is
    // "my files", then %DIR% gives one argument, not two.
    QStringList arguments = CommandLine::split(args, CommandLine::EmptyWords::Drop);
    for (QString& argument : arguments)
        argument = CommandLine::substitute(argument, environment);

    QProcess process;
    // A bare name is looked up in PATH; a path must not be taken relative to
    // the working directory the program is started in.
    process.setProgram(fileName.contains(QLatin1Char('/')) ? programPath : fileName);
    process.setArguments(arguments);
    // For a bare name this is the current directory, as the name is resolved against it.
    process.setWorkingDirectory(program.absolutePath());
    if (!waitForFinish) {
        // Detached, so that it outlives this process object and the run.
        if (!process.startDetached())
            throw Exception("Could not start process: " + programPath);
        return;
    }
    process.start();
    // Waits up to 30 seconds. A failed start has to be caught here, because the loop in
    // waitForProgram() would take a process that is not running for one that has ended.
    if (!process.waitForStarted(30000))
        throw Exception("Could not start process: " + programPath);
    waitForProgram(process, programPath);
}

void Builder::waitForProgram(QProcess& process, const QString& programPath)
{
    // Minimum and maximum of 0 give a busy indicator, since the program's progress is unknown.
    QProgressDialog dialog("Executing " + programPath, "Abort", 0, 0, mainWindow);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.show();
    QElapsedTimer clock;
    clock.start();
    while (process.state() != QProcess::NotRunning) {
        // The window is closing: the process object ends the program.
        if (abort->isAborted())
            return;
        // Handling events keeps the Abort button working and lets a close of the window set the
        // abort flag; the wait of at most 100 ms below keeps the loop from spinning.
        QApplication::processEvents();
        process.waitForFinished(100);
        dialog.setLabelText("Executing " + programPath
                            + QString("\n\nRunning for %1 seconds...").arg(clock.elapsed() / 1000));
        if (dialog.wasCanceled()) {
            process.kill();
            // Lets the killed program end before the exception destroys the process object.
            process.waitForFinished();
            throw Exception("User cancelled: " + programPath);
        }
    }
    INFO("Executed " + programPath + " " + QString("in %1 seconds...").arg(clock.elapsed() / 1000));
    // Tested first, because the exit code means nothing after a crash. A crash or a non-zero code
    // is only logged and the run goes on, while a cancel throws.
    if (process.exitStatus() == QProcess::CrashExit)
        WARNING("The program crashed: " + programPath);
    else if (process.exitCode() != 0)
        WARNING(QString("Exit code: %1").arg(process.exitCode()));
    else
        INFO(QString("Exit code: %1").arg(process.exitCode()));
}

void Builder::setSize(int w, int h)
{
    abort->guard([&] {
        qint64 newWidth = w, newHeight = h;
        const qint64 viewerWidth = engine->width(), viewerHeight = engine->height();
        if (w == 0 && h == 0) {
            newWidth = viewerWidth;
            newHeight = viewerHeight;
        } else if (h == 0) {
            // A viewer without area has no aspect ratio: a square stands in,
            // as in the ray tracer.
            newHeight = viewerWidth == 0 ? newWidth : newWidth * viewerHeight / viewerWidth;
        } else if (w == 0) {
            newWidth = viewerHeight == 0 ? newHeight : newHeight * viewerWidth / viewerHeight;
        }
        // Checked after the missing side has been worked out and before anything is stored, so a
        // refused size, negative ones included, leaves the old pair intact.
        if (!isUsableImageSize(newWidth, newHeight)) {
            WARNING(QString("setSize: %1x%2 is not a usable image size; keeping %3x%4.")
                        .arg(newWidth)
                        .arg(newHeight)
                        .arg(width)
                        .arg(height));
            return;
        }
        width = int(newWidth);
        height = int(newHeight);
    });
}

} // namespace JavaScriptSupport
} // namespace Ramifex
