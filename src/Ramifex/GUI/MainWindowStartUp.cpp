// The start-up services of MainWindow: where its data directories are and
// the about box that shows the version record.
#include "Ramifex/GUI/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QTextStream>

#include "Ramifex/GUI/DataDirectories.h"
#include "VelmoraCore/Logging/Logging.h"

namespace Ramifex {
namespace GUI {

QString MainWindow::getMiscDir()
{
    return DataDirectories::miscDir();
}

QString MainWindow::getTemplateDir()
{
    return getMiscDir();
}

QString MainWindow::getExamplesDir()
{
    return DataDirectories::examplesDir();
}

void MainWindow::about()
{
    const QString miscDir = getMiscDir();
    QFile file(miscDir + QDir::separator() + "about.html");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        VelmoraCore::Logging::WARNING("Could not open about.html...");
        return;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QString text = in.readAll().replace("$VERSION$", version.toLongString());

    QMessageBox box(this);
    box.setText(text);
    box.setWindowTitle("About Ramifex");
    box.setIconPixmap(QPixmap(miscDir + QDir::separator() + "icon.jpg"));
    box.setMinimumWidth(800);
    // A message box fixes its own size when shown, which overrides a minimum
    // width; a spacer across its grid keeps it that wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(800, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.exec();
}

} // namespace GUI
} // namespace Ramifex
