#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <QImage>
#include <QMutex>

#include <vector>

namespace VelmoraCore {
namespace GLEngine {

// The image sums that all workers add into, once per finished job, and that
// the previews and the final image are read from. Pixels are stored column
// after column: a finished column is then one contiguous run, added in a
// moment under the lock, instead of one cache line per row that the workers
// on the neighbouring columns fight over.
class AccumulationBuffer {
public:
    AccumulationBuffer(int width, int height);

    // A finished column: its colours are added and its weights set to 1.
    void addColumn(int column, const std::vector<Math::Vector3f>& colours);
    // Where pixel (x, y) lies in the buffer's arrays and in a layer's.
    std::size_t indexOf(int x, int y) const { return std::size_t(x) * height + y; }

    // A finished layer: sums and weights of every pixel, in the order of
    // indexOf.
    void addLayer(const std::vector<Math::Vector3f>& sums, const std::vector<double>& layerWeights);
    // Each pixel's colour over its weight; pixels without weight are black.
    // The final image, read once the workers are done, is converted on as
    // many threads as rendered it: the sums lie in the caches of their cores.
    QImage toImage(int threads = 1) const;

private:
    // The final colour of the pixel at index i.
    QRgb pixel(std::size_t i) const;

    int width;
    int height;
    std::vector<Math::Vector3f> colors;
    std::vector<double> weights;
    mutable QMutex mutex;
};

} // namespace GLEngine
} // namespace VelmoraCore
