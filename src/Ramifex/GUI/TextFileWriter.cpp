#include "Ramifex/GUI/TextFileWriter.h"

#include "Ramifex/GUI/SaveFile.h"
#include "Ramifex/GUI/WaitCursor.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextStream>

namespace Ramifex {
namespace GUI {

namespace {

void reportFailure(QWidget* parent, const QString& fileName, const QString& reason, FailureReport report)
{
    if (report == FailureReport::Log) {
        VelmoraCore::Logging::WARNING(QString("Cannot write file %1: %2.").arg(fileName, reason));
        return;
    }
    // The window's own texts, as its other messages have them.
    const char* context = "Ramifex::GUI::MainWindow";
    QMessageBox::warning(parent, QCoreApplication::translate(context, "Ramifex"),
                         QCoreApplication::translate(context, "Cannot write file %1:\n%2.").arg(fileName, reason),
                         QMessageBox::Ok);
}

} // namespace

bool writeTextFile(QWidget* parent, const QString& fileName, const std::function<bool(QTextStream&)>& fill,
                   FailureReport report)
{
    SaveFile file(fileName);
    const bool written = file.write(QIODevice::WriteOnly | QIODevice::Text, [&fill](QIODevice& device, QString&) {
        const WaitCursor wait;
        QTextStream out(&device);
        out.setCodec("UTF-8");
        return fill(out);
    });
    if (!written)
        reportFailure(parent, fileName, file.errorString(), report);
    return written;
}

bool writeTextFile(QWidget* parent, const QString& fileName, const QString& text, FailureReport report,
                   const QByteArray& codec)
{
    return writeTextFile(
        parent, fileName,
        [&text, &codec](QTextStream& out) {
            out.setCodec(codec.constData());
            out << text;
            out.flush();
            return out.status() == QTextStream::Ok;
        },
        report);
}

} // namespace GUI
} // namespace Ramifex
