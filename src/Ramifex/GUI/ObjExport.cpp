/*
 * Runs one OBJ export from start to end: options, file name, build, write. Each of the two dialogs
 * can end the run before the seed is set or anything is built. After that the pipeline fills a
 * renderer made for this run, and the file is written from it. An Exception thrown on the way
 * becomes a log line instead of leaving the command.
 */
#include "Ramifex/GUI/ObjExport.h"

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/GUI/ObjDialog.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/Rendering/ObjRenderer.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace VelmoraCore::Logging;

namespace Ramifex {
namespace GUI {

ObjExport::ObjExport(MainWindow* window, BuildPipeline pipeline) : window(window), pipeline(std::move(pipeline))
{
}

void ObjExport::run()
{
    // Stores its settings when it goes, on every path out of here.
    ObjDialog dialog(window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int latitude = dialog.latitude();
    const int longitude = dialog.longitude();
    const QString fileName = QFileDialog::getSaveFileName(window, MainWindow::tr("Save As"),
                                                          QStringLiteral("output.obj"));
    // getSaveFileName returns an empty string when the user cancels.
    if (fileName.isEmpty()) {
        INFO("User cancelled.");
        return;
    }
    // The seed box as it stands: an export right after a Build exports the
    // structure in the viewer.
    Model::RandomSources::setSeed(window->getSeed());
    const QString text = window->getTextEdit()->toPlainText();
    INFO(QString("Random seed: %1").arg(window->getSeed()));
    // Building and writing share one handler, so a build that throws never reaches write and
    // leaves the chosen file alone.
    try {
        Model::Rendering::ObjRenderer renderer(latitude, longitude, dialog.groupByTagging(), dialog.groupByColor());
        pipeline.run(&renderer, text, window->getSeed());
        INFO("Writing to file: " + QFileInfo(fileName).absoluteFilePath());
        write(renderer, fileName);
    } catch (const VelmoraCore::Exceptions::Exception& error) {
        WARNING(error.getMessage());
    }
}

void ObjExport::write(Model::Rendering::ObjRenderer& renderer, const QString& fileName)
{
    // The lambda borrows the renderer, which lives on the stack of run().
    const bool written = writeTextFile(window, fileName,
                                       [&renderer](QTextStream& stream) { return renderer.writeObj(stream); });
    if (written)
        INFO("File saved.");
}

} // namespace GUI
} // namespace Ramifex
