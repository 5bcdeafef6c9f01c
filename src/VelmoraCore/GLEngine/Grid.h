#pragma once

#include "VelmoraCore/GLEngine/Object3D.h"

namespace VelmoraCore {
namespace GLEngine {

// The wire frame of a parallelepiped, drawn unlit; rays never hit it.
class Grid : public Object3D {
public:
    Grid(Math::Vector3f base, Math::Vector3f dir1, Math::Vector3f dir2, Math::Vector3f dir3);

    QString name() const override;
    void draw() override;

    Math::Vector3f base, dir1, dir2, dir3;
};

} // namespace GLEngine
} // namespace VelmoraCore
