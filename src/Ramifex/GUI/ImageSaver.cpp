/*
 * Saves an image under a name whose extension picks the format, and builds the matching dialog
 * filter. save() checks the extension against the object's format list, lets the static write() do
 * the work and logs the result. write() does not see that list, so it checks the installed writers
 * itself.
 */
#include "Ramifex/GUI/ImageSaver.h"

#include "Ramifex/GUI/SaveFile.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QImageWriter>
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
    // The comparison is case-sensitive and the extension is lower-cased, so a format list given to
    // the constructor must be in lower case to match.
    if (!formats.contains(extension)) {
        WARNING("Invalid image extension.");
        QStringList names;
        for (const QByteArray& format : formats)
            names << QString::fromLatin1(format);
        WARNING("File must be one of the following types: " + names.join(','));
        return false;
    }
    QString reason;
    if (!write(image, fileName, extension, reason)) {
        WARNING("Save failed! Filename: " + fileName + " (" + reason + ")");
        return false;
    }
    INFO("Saved screenshot as: " + fileName);
    return true;
}

QByteArray ImageSaver::extensionOf(const QString& fileName)
{
    // "Shot.PNG" gives "png"; a name ending in a dot gives an empty extension.
    return fileName.section('.', -1).toLower().toUtf8();
}

bool ImageSaver::write(const QImage& image, const QString& fileName, const QByteArray& format, QString& reason)
{
    // Refused before a file is touched, so that what fails later is the
    // writing itself.
    if (image.isNull()) {
        reason = QStringLiteral("The image is empty");
        return false;
    }
    if (!QImageWriter::supportedImageFormats().contains(format.toLower())) {
        reason = QStringLiteral("No image writer for the format \"%1\"").arg(QString::fromLatin1(format));
        return false;
    }
    SaveFile file(fileName);
    const bool written = file.write(QIODevice::WriteOnly, [&](QIODevice& device, QString& writerReason) {
        // The writer gets a device, not a file name, so the format has to be passed explicitly.
        QImageWriter writer(&device, format);
        if (writer.write(image))
            return true;
        writerReason = writer.errorString();
        return false;
    });
    // `reason` is set on failure only; after a success it keeps what the caller had in it.
    if (!written)
        reason = file.errorString();
    return written;
}

} // namespace GUI
} // namespace Ramifex
