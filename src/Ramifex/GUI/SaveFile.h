#pragma once

#include <QIODevice>
#include <QSaveFile>
#include <QString>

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
    explicit SaveFile(const QString& fileName);

    // False, with the reason kept, when the temporary file cannot be made.
    bool open(QIODevice::OpenMode mode);
    // Replaces the target with what was written; false, with the reason
    // kept, when a write or the replacing failed.
    bool commit();
    // Drops what was written, once the writer has failed; `writerReason` is
    // the writer's own word for it, used when the system gave none.
    void cancel(const QString& writerReason = QString());

    QIODevice* device() { return &file; }
    // Why the file was not written, for example "No space left on device".
    QString errorString() const { return reason; }

private:
    void keepReason(const QString& writerReason);

    QSaveFile file;
    QString reason;
};

} // namespace GUI
} // namespace Ramifex
