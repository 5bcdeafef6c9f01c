/*
 * Sends text or ready-made bytes to a file and tells of a failure in one place. The public
 * functions differ in open mode and in the callback that fills the device; writeFile hands that
 * callback to a SaveFile and calls reportFailure when the write did not succeed.
 */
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
        // Both values go into one arg call, so a "%2" inside a file name is not taken for a place
        // to fill.
        VelmoraCore::Logging::WARNING(QString("Cannot write file %1: %2.").arg(fileName, reason));
        return;
    }
    // The window's own texts, as its other messages have them.
    const char* context = "Ramifex::GUI::MainWindow";
    QMessageBox::warning(parent, QCoreApplication::translate(context, "Ramifex"),
                         QCoreApplication::translate(context, "Cannot write file %1:\n%2.").arg(fileName, reason),
                         QMessageBox::Ok);
}

bool writeFile(QWidget* parent, const QString& fileName, QIODevice::OpenMode mode, const SaveFile::Fill& fill,
               FailureReport report)
{
    SaveFile file(fileName);
    // The wait cursor lives only inside the callback, so it is gone before a warning box can open
    // below.
    const bool written = file.write(mode, [&fill](QIODevice& device, QString& writerReason) {
        const WaitCursor wait;
        return fill(device, writerReason);
    });
    if (!written)
        reportFailure(parent, fileName, file.errorString(), report);
    return written;
}

} // namespace

bool writeTextFile(QWidget* parent, const QString& fileName, const std::function<bool(QTextStream&)>& fill,
                   FailureReport report)
{
    return writeFile(
        parent, fileName, QIODevice::WriteOnly | QIODevice::Text,
        [&fill](QIODevice& device, QString&) {
            QTextStream out(&device);
            // Without this, Qt 5 would encode in the locale's character set.
            out.setCodec("UTF-8");
            return fill(out);
        },
        report);
}

bool writeTextFile(QWidget* parent, const QString& fileName, const QString& text, FailureReport report)
{
    return writeTextFile(
        parent, fileName,
        [&text](QTextStream& out) {
            out << text;
            // The stream buffers, so its status speaks for the device only after a flush; the
            // destructor's own flush would come too late for the result.
            out.flush();
            return out.status() == QTextStream::Ok;
        },
        report);
}

// A short write counts as a failure, while an empty array passes, since 0 bytes written equals its
// size.
bool writeEncodedTextFile(QWidget* parent, const QString& fileName, const QByteArray& encoded, FailureReport report)
{
    // Not in text mode, which would put a carriage return before every byte
    // 10 of a UTF-16 text on systems whose line ends are two characters.
    return writeFile(
        parent, fileName, QIODevice::WriteOnly,
        [&encoded](QIODevice& device, QString&) { return device.write(encoded) == encoded.size(); }, report);
}

} // namespace GUI
} // namespace Ramifex
