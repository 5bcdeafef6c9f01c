#pragma once

#include "VelmoraCore/GLEngine/RayInfo.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QVector>

namespace VelmoraCore {
namespace GLEngine {

// A triangle with interpolated normals and colours, the surface the ray
// tracer sees of boxes, meshes and triangles. Copied by value into lists.
class RaytraceTriangle final {
public:
    // Edges shorter than 1e-4 make a sliver that rays would hit unreliably.
    static constexpr float minimumSquaredEdge = 1e-8f;

    RaytraceTriangle() = default;
    RaytraceTriangle(Math::Vector3f p1, Math::Vector3f p2, Math::Vector3f p3,
                     Math::Vector3f normal1, Math::Vector3f normal2, Math::Vector3f normal3);

    bool intersect(RayInfo* ray) const;
    void expandBoundingBox(Math::Vector3f& from, Math::Vector3f& to) const;

    // Appends the two single-sided triangles of the quad q1 q2 q3 q4, hit by
    // rays travelling along (q2 - q1) x (q4 - q1).
    static void addQuad(Math::Vector3f q1, Math::Vector3f q2, Math::Vector3f q3, Math::Vector3f q4,
                        bool flip, QVector<RaytraceTriangle>* list, float r, float g, float b, float alpha);

    // The first triangle of the list that the ray hits decides.
    static bool intersectFirst(const QVector<RaytraceTriangle>& list, RayInfo* ray);

    void setColors(const float rgba[4]);

    Math::Vector3f p1, p2, p3;
    Math::Vector3f normal1, normal2, normal3;
    float color1[4] = {0, 0, 0, 0};
    float color2[4] = {0, 0, 0, 0};
    float color3[4] = {0, 0, 0, 0};
    // (X - p1) . weightAxis3 is the barycentric weight of p3 for a point X
    // of the plane; likewise for the other two vertices.
    Math::Vector3f weightAxis1, weightAxis2, weightAxis3;
    Math::Vector3f planeNormal;
    bool degenerate = true;
    bool singleSided = true;
};

} // namespace GLEngine
} // namespace VelmoraCore
