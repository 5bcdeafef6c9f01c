#include "Ramifex/GUI/TextFileWriter.h"

#include "Ramifex/GUI/WaitCursor.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>

namespace Ramifex {
namespace GUI {

bool writeTextFile(QWidget* parent, const QString& fileName, const std::function<bool(QTextStream&)>& fill)
{
    QSaveFile file(fileName);
    bool written = false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        WaitCursor wait;
        QTextStream out(&file);
        out.setCodec("UTF-8");
        written = fill(out) && file.commit();
    }
    if (!written) {
        // The window's own texts, as its other messages have them.
        const char* context = "Ramifex::GUI::MainWindow";
        QMessageBox::warning(parent, QCoreApplication::translate(context, "Ramifex"),
                             QCoreApplication::translate(context, "Cannot write file %1:\n%2.")
                                 .arg(fileName, file.errorString()),
                             QMessageBox::Ok);
    }
    return written;
}

bool writeTextFile(QWidget* parent, const QString& fileName, const QString& text, const QByteArray& codec)
{
    return writeTextFile(parent, fileName, [&text, &codec](QTextStream& out) {
        out.setCodec(codec.constData());
        out << text;
        out.flush();
        return out.status() == QTextStream::Ok;
    });
}

} // namespace GUI
} // namespace Ramifex
