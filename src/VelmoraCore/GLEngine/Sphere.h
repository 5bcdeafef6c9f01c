#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"

namespace VelmoraCore {
namespace GLEngine {

// A sphere; all spheres draw through one display list of the unit sphere.
class Sphere : public Object3D {
public:
    Sphere(Math::Vector3f centre, float radius);

    QString name() const override;
    void draw() override;
    bool intersectsRay(RayInfo* ray) const override;
    bool intersectsAABB(Math::Vector3f from, Math::Vector3f to) const override;

    // The unit-sphere list of the current context, compiled on first use;
    // 0 when there is no current context.
    static unsigned int sharedDisplayList();

    Math::Vector3f centre;
    float radius;
};

} // namespace GLEngine
} // namespace VelmoraCore
