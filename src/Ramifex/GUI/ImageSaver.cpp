/*
 * Picks the image format from the file name's extension, refuses one that is not in the format
 * list, and otherwise encodes through a temporary file, with save() logging what write() silently
 * reports as a bool.
 */
#include "Ramifex/GUI/ImageSaver.h"

#include "VelmoraCore/Logging/Logging.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

using namespace VelmoraCore::Logging;

namespace Ramifex {
namespace GUI {

ImageSaver::ImageSaver()
    : ImageSaver(QImageWriter::supportedImageFormats())
{
}

ImageSaver::ImageSaver(QList<QByteArray> formats)
    : formats(std::move(formats))
{
}

QString ImageSaver::fileFilter() const
{
    QStringList patterns;
    for (const QByteArray& format : formats)
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Image Files (") + patterns.join(' ') + QStringLiteral(")");
}

bool ImageSaver::save(const QImage& image, const QString& fileName) const
{
    const QByteArray extension = extensionOf(fileName);
    // The name is checked before a file is opened, so an unknown extension leaves the disk
    // untouched.
    if (!formats.contains(extension)) {
        WARNING("Invalid image extension.");
        QStringList names;
        for (const QByteArray& format : formats)
            names << QString::fromLatin1(format);
        WARNING("File must be one of the following types: " + names.join(','));
        return false;
    }
    if (!write(image, fileName, extension)) {
        WARNING("Save failed! Filename: " + fileName);
        return false;
    }
    INFO("Saved screenshot as: " + fileName);
    return true;
}

QByteArray ImageSaver::extensionOf(const QString& fileName)
{
    // "shot.v2.PNG" gives "png", and a name without a dot, such as "png", gives itself.
    return fileName.section('.', -1).toLower().toUtf8();
}

bool ImageSaver::write(const QImage& image, const QString& fileName, const QByteArray& format)
{
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    // commit() also reports write errors that surfaced late, such as a full disk, and then the
    // target keeps its old content.
    return file.commit();
}

} // namespace GUI
} // namespace Ramifex
