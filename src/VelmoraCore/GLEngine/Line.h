#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"

namespace VelmoraCore {
namespace GLEngine {

// A line segment drawn unlit; rays never hit it. Its bounding box stays at
// the origin.
class Line : public Object3D {
public:
    Line(Math::Vector3f startPoint, Math::Vector3f endPoint);

    QString name() const override;
    void draw() override;

    Math::Vector3f startPoint, endPoint;
};

} // namespace GLEngine
} // namespace VelmoraCore
