#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"

namespace VelmoraCore {
namespace GLEngine {

// A single point drawn unlit; rays never hit it.
class Dot : public Object3D {
public:
    explicit Dot(Math::Vector3f position);

    QString name() const override;
    void draw() override;

    Math::Vector3f position;
};

} // namespace GLEngine
} // namespace VelmoraCore
