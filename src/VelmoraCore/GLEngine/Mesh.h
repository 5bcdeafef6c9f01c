#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/RaytraceTriangle.h"

#include <QVector>

namespace VelmoraCore {
namespace GLEngine {

// A four-sided tube between two frames, fading from the start colour
// (`primaryColor`) to the end colour (`secondaryColor`).
class Mesh : public Object3D {
public:
    Mesh(Math::Vector3f startBase, Math::Vector3f startDir1, Math::Vector3f startDir2,
         Math::Vector3f endBase, Math::Vector3f endDir1, Math::Vector3f endDir2);

    QString name() const override;
    void draw() override;
    bool intersectsRay(RayInfo* ray) const override;
    bool intersectsAABB(Math::Vector3f from, Math::Vector3f to) const override;
    void prepareForRaytracing() override;

    Math::Vector3f startBase, startDir1, startDir2;
    Math::Vector3f endBase, endDir1, endDir2;
    QVector<RaytraceTriangle> triangles;
    float secondaryColor[4] = {0, 0, 0, 1};

private:
    QVector<RaytraceTriangle> makeTriangles() const;
};

} // namespace GLEngine
} // namespace VelmoraCore
