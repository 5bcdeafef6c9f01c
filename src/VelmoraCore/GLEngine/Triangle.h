#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/RaytraceTriangle.h"

namespace VelmoraCore {
namespace GLEngine {

// A single flat triangle, hit by rays from either side.
class Triangle : public Object3D {
public:
    Triangle(Math::Vector3f p1, Math::Vector3f p2, Math::Vector3f p3);

    QString name() const override;
    void draw() override;
    bool intersectsRay(RayInfo* ray) const override;
    bool intersectsAABB(Math::Vector3f from, Math::Vector3f to) const override;
    void prepareForRaytracing() override;

    RaytraceTriangle triangle;
    Math::Vector3f p1, p2, p3;
};

} // namespace GLEngine
} // namespace VelmoraCore
