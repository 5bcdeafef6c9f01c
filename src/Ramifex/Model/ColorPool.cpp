/*
 * Turns a textual description into a source of colours and draws from it on demand. The
 * constructor fixes the type and loads the image or list at once, so bad input throws there and
 * not during a draw. Each draw advances the shared colour stream by one call for a hue, grey or
 * list colour, two for a pixel and three for RGB.
 */
#include "Ramifex/Model/ColorPool.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "Ramifex/Model/RandomSources.h"
#include "VelmoraCore/Exceptions/Exception.h"

using VelmoraCore::Exceptions::Exception;

namespace Ramifex {
namespace Model {

ColorPool::ColorPool(QString description)
{
    description = description.toLower();
    if (description == "randomhue") {
        type = RandomHue;
    } else if (description == "greyscale" || description == "grayscale") {
        type = GreyScale;
    } else if (description == "randomrgb") {
        type = RandomRGB;
    } else if (description.startsWith("image:")) {
        type = Image;
        loadImage(description.remove("image:"));
    } else if (description.startsWith("list:")) {
        type = ColorList;
        parseColorList(description.remove("list:"));
    } else {
        throw Exception(QString("Could not understand the color pool: %1. Try: RandomHue, RandomRGB, "
                                "GrayScale, Image:test.png, List:#234,Red,Blue")
                            .arg(description));
    }
}

ColorPool::~ColorPool() = default;

void ColorPool::loadImage(QString fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (!QFile::exists(fileName))
        throw Exception(QString("Could not open file: %1").arg(path));
    // QImage reports a failed load as a null image, not an exception. Past this check there is at
    // least one pixel, so the largest coordinates in drawColor are never negative.
    picture = std::make_unique<QImage>(fileName);
    if (picture->isNull())
        throw Exception(QString("Could not parse image file: %1").arg(path));
}

void ColorPool::parseColorList(QString listText)
{
    // "#234,red,blue" gives three entries. Empty text still splits into one empty name, which is
    // invalid and throws, so a finished list is never empty.
    for (const QString& name : listText.split(",")) {
        QColor color;
        color.setNamedColor(name);
        if (!color.isValid())
            throw Exception(QString("Could not parse color in colorlist: %1").arg(listText));
        colorList.append(color);
    }
}

QColor ColorPool::drawColor()
{
    VelmoraCore::Math::RandomNumberGenerator& stream = *RandomSources::color;
    switch (type) {
    case RandomHue:
        return QColor::fromHsv(stream.getInt(359), 255, 255, 255);
    case GreyScale: {
        const int grey = stream.getInt(255);
        return QColor(grey, grey, grey, 255).toHsv();
    }
    case RandomRGB: {
        // Separate statements fix the order of the draws; as arguments of one call their order
        // would be unspecified, and a seed could give different colours.
        const int red = stream.getInt(255);
        const int green = stream.getInt(255);
        const int blue = stream.getInt(255);
        return QColor(red, green, blue, 255).toHsv();
    }
    case Image: {
        const int x = stream.getInt(picture->width() - 1);
        const int y = stream.getInt(picture->height() - 1);
        return QColor(picture->pixel(x, y)).toHsv();
    }
    case ColorList:
        return colorList[stream.getInt(colorList.size() - 1)];
    }
    return QColor();
}

} // namespace Model
} // namespace Ramifex
