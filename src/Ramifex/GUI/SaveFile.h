#pragma once

#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <functional>

namespace Ramifex {
namespace GUI {

// Writes a file through a temporary one beside it, which replaces the old
// file only once every byte arrived: a failed write (a full disk, a vanished
// folder) leaves the old file as it was. Keeps the system's reason for a
// failure, which Qt's own error text loses when a write stops part of the
// way through (it then reads "Unknown error"), so that every writer can name
// it.
class SaveFile {
public:
    // Writes the content to the device; false when its writing failed, with
    // `writerReason` set where the writer has a word for it and the system
    // may have none.
    using Fill = std::function<bool(QIODevice& device, QString& writerReason)>;

    explicit SaveFile(const QString& fileName);

    // Opens the temporary file, lets `fill` write it and replaces the target
    // with it; false, with the reason kept, when any of these failed.
    bool write(QIODevice::OpenMode mode, const Fill& fill);

    // Why the file was not written, for example "No space left on device".
    QString errorString() const { return reason; }

private:
    // Fails the write, keeping its reason and dropping what was written.
    bool fail(const QString& writerReason = QString());
    void keepReason(const QString& writerReason);

    QSaveFile file;
    QString reason;
};

} // namespace GUI
} // namespace Ramifex
