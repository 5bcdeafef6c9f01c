#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>
#include <memory>

namespace Ramifex {
namespace Model {

// The source of the colours that the colour "random" gives: random hues,
// greys or RGB colours, the pixels of an image, or a list of named colours,
// all drawn from the colour stream so that one seed gives one colouring.
class ColorPool {
public:
    enum PoolType { RandomHue = 0, GreyScale = 1, RandomRGB = 2, Image = 3, ColorList = 4 };

    // Throws VelmoraCore::Exceptions::Exception when the description is not
    // understood or its image or colours cannot be read.
    explicit ColorPool(QString description);
    ~ColorPool();

    // In HSV form, except list colours, which come as they were written.
    QColor drawColor();

    PoolType getType() const { return type; }

private:
    ColorPool(const ColorPool&) = delete;
    ColorPool& operator=(const ColorPool&) = delete;

    void loadImage(QString fileName);
    void parseColorList(QString listText);

    PoolType type = RandomHue;
    QVector<QColor> colorList;
    std::unique_ptr<QImage> picture; // image pools only
};

} // namespace Model
} // namespace Ramifex
