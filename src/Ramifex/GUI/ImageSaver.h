#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace Ramifex {
namespace GUI {

// Writes screenshots and ray-traced images in the format that the file
// name's extension names, among those the installed image writers support.
// A write that fails leaves an existing file as it was.
class ImageSaver {
public:
    // The formats of the installed image writers, in their order.
    ImageSaver();
    explicit ImageSaver(QList<QByteArray> formats);

    // The save dialog's filter: "Image Files (*.bmp *.jpg *.png)".
    QString fileFilter() const;
    // Writes the image and logs the outcome; false when nothing was written.
    bool save(const QImage& image, const QString& fileName) const;
    // Writes without a word, for callers that report in their own terms;
    // on failure `reason` tells why, in the system's words where it was the
    // system that failed.
    static bool write(const QImage& image, const QString& fileName, const QByteArray& format, QString& reason);

private:
    // The text after the name's last ".", or the whole name, lower-cased.
    static QByteArray extensionOf(const QString& fileName);

    QList<QByteArray> formats;
};

} // namespace GUI
} // namespace Ramifex
