#pragma once

#include <QtGlobal>

namespace Ramifex {
namespace Model {
namespace Rendering {

// One corner of an OBJ entry: a vertex and, for shaded faces, its normal,
// both 1-based and local to the export group that holds the entry.
struct FaceCorner {
    // Marks a corner without a normal (points, lines, triangles, grid edges).
    static constexpr int noNormal = -1;

    int vertexIndex = 0;
    int normalIndex = noNormal;

    constexpr FaceCorner() = default;
    constexpr FaceCorner(int vertexIndex, int normalIndex) : vertexIndex(vertexIndex), normalIndex(normalIndex) {}

    bool hasNormal() const { return normalIndex != noNormal; }
    bool operator==(FaceCorner o) const { return vertexIndex == o.vertexIndex && normalIndex == o.normalIndex; }
    bool operator!=(FaceCorner o) const { return !(*this == o); }
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex

// Plain data: lets a growing corner list move by realloc instead of copying.
Q_DECLARE_TYPEINFO(Ramifex::Model::Rendering::FaceCorner, Q_PRIMITIVE_TYPE);
