#pragma once

#include "VelmoraCore/GLEngine/RayInfo.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QString>

#include <memory>

namespace Ramifex {
namespace Model {
class PrimitiveClass;
}
} // namespace Ramifex

namespace VelmoraCore {
namespace GLEngine {

// Base of everything the viewer draws and the ray tracer hits: colour,
// bounding box, the ray tracer's index slot and the rule's material.
class Object3D {
public:
    Object3D() = default;
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;
    virtual ~Object3D();

    virtual QString name() const;
    // Draws into the current OpenGL context; the state it changes is not
    // restored, the viewer sets what it relies on before each pass.
    virtual void draw() = 0;
    virtual void setColor(Math::Vector3f rgb, float alpha);
    virtual bool intersectsRay(RayInfo* ray) const;
    virtual bool intersectsAABB(Math::Vector3f from, Math::Vector3f to) const;
    virtual void prepareForRaytracing();

    void getBoundingBox(Math::Vector3f& from, Math::Vector3f& to) const;
    void expandBoundingBox(Math::Vector3f& from, Math::Vector3f& to) const;
    static void extendAABB(Math::Vector3f& from, Math::Vector3f& to, Math::Vector3f point);

    float primaryColor[4] = {0, 0, 0, 1};
    Math::Vector3f from;
    Math::Vector3f to;
    int objectID = -1;
    // The material of the rule that made the object; the object keeps a
    // share, so the record lives on after its rule set is deleted.
    std::shared_ptr<Ramifex::Model::PrimitiveClass> primitiveClass;
    // Sort key of transparent objects, written by the viewer while painting.
    float depth = 0;

protected:
    // Immediate-mode helpers, called inside a glBegin block of the caller.
    static void vertex4(Math::Vector3f a, Math::Vector3f b, Math::Vector3f c, Math::Vector3f d);
    static void vertex4Reversed(Math::Vector3f a, Math::Vector3f b, Math::Vector3f c, Math::Vector3f d);
    static void vertex3(Math::Vector3f p1, Math::Vector3f p2, Math::Vector3f p3);
    static void vertex4Colored(const float colorA[4], Math::Vector3f centreA, Math::Vector3f a, Math::Vector3f b,
                               const float colorB[4], Math::Vector3f centreB, Math::Vector3f c, Math::Vector3f d);
    // True when the boxes overlap with some volume; touching does not count.
    bool boxOverlaps(Math::Vector3f cellFrom, Math::Vector3f cellTo) const;
};

} // namespace GLEngine
} // namespace VelmoraCore
