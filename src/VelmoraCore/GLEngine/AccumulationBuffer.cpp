#include "VelmoraCore/GLEngine/AccumulationBuffer.h"

#include <QMutexLocker>

#include <algorithm>
#include <thread>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
// Clamped at both ends: a strong reflection can drive a channel below 0,
// which must not wrap into a bright value. Not-a-number becomes 0 too.
int channel(double value)
{
    if (value > 1)
        return 255;
    if (value > 0)
        return int(value * 255);
    return 0;
}
} // namespace

AccumulationBuffer::AccumulationBuffer(int width, int height)
    : width(width), height(height), colors(std::size_t(width) * height), weights(std::size_t(width) * height, 0.0)
{
}

void AccumulationBuffer::addColumn(int column, const std::vector<Vector3f>& colours)
{
    QMutexLocker lock(&mutex);
    const std::size_t first = indexOf(column, 0);
    for (int y = 0; y < height; y++) {
        colors[first + y] += colours[y];
        weights[first + y] = 1.0;
    }
}

void AccumulationBuffer::addLayer(const std::vector<Vector3f>& sums, const std::vector<double>& layerWeights)
{
    QMutexLocker lock(&mutex);
    for (std::size_t i = 0; i < colors.size(); i++) {
        colors[i] += sums[i];
        weights[i] += layerWeights[i];
    }
}

QImage AccumulationBuffer::toImage(int threads) const
{
    QImage image(width, height, QImage::Format_RGB32);
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const std::size_t pixelsPerLine = std::size_t(image.bytesPerLine()) / sizeof(QRgb);
    // Each thread converts a band of rows, reading each column's run of the
    // band in order; no two threads write to the same image line.
    auto convertRows = [&](int top, int bottom) {
        for (int x = 0; x < width; x++)
            for (int y = top; y < bottom; y++)
                bits[std::size_t(y) * pixelsPerLine + x] = pixel(indexOf(x, y));
    };
    const int bands = std::max(1, std::min(threads, height));
    QMutexLocker lock(&mutex);
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; band++)
        helpers.emplace_back(convertRows, band * height / bands, (band + 1) * height / bands);
    convertRows(0, height / bands);
    for (std::thread& helper : helpers)
        helper.join();
    return image;
}

QRgb AccumulationBuffer::pixel(std::size_t i) const
{
    const double w = weights[i];
    if (w == 0)
        return qRgb(0, 0, 0);
    const double scale = 1 / w;
    const Vector3f c = colors[i];
    return qRgb(channel(c.x * scale), channel(c.y * scale), channel(c.z * scale));
}

} // namespace GLEngine
} // namespace VelmoraCore
