#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/RaytraceTriangle.h"

#include <QVector>

namespace VelmoraCore {
namespace GLEngine {

// A solid parallelepiped: a corner and three edge vectors.
class Box : public Object3D {
public:
    Box(Math::Vector3f base, Math::Vector3f dir1, Math::Vector3f dir2, Math::Vector3f dir3);

    QString name() const override;
    void draw() override;
    bool intersectsRay(RayInfo* ray) const override;
    bool intersectsAABB(Math::Vector3f from, Math::Vector3f to) const override;
    void prepareForRaytracing() override;

    QVector<RaytraceTriangle> triangles;
    Math::Vector3f base, dir1, dir2, dir3;
    // Outward normals of the three faces meeting at `base` (right-handed box).
    Math::Vector3f normal1, normal2, normal3;
    Math::Vector3f centre;
    Math::Vector3f axis1, axis2, axis3;
    float half1, half2, half3;
    // Sheared boxes are hit through their triangles, decided by
    // prepareForRaytracing.
    bool useTriangles = false;
    // Two or more edges of (almost) zero length, or a corner or edge that is
    // not finite: nothing left to hit.
    bool degenerate = false;

private:
    bool intersectsSlabs(RayInfo* ray) const;
};

} // namespace GLEngine
} // namespace VelmoraCore
