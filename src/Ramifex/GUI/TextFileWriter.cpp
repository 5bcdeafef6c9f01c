#include "Ramifex/GUI/TextFileWriter.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace Ramifex {
namespace GUI {

bool TextFileWriter::write(const QString& fileName, const QString& text, QString& errorString)
{
    QSaveFile file(fileName);
    bool written = false;
    if (file.open(QFile::WriteOnly | QFile::Text)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTextStream out(&file);
        out.setCodec("UTF-8");
        out << text;
        out.flush();
        written = out.status() == QTextStream::Ok && file.commit();
        QApplication::restoreOverrideCursor();
    }
    errorString = file.errorString();
    return written;
}

} // namespace GUI
} // namespace Ramifex
