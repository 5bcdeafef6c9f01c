/*
 * Fills a viewer with the same 500 spheres, 500 boxes and ground slab on every build, then aims
 * its camera. The light is worked out in a separate later step, because it is placed relative to
 * the camera through the viewer's mapping from screen to scene. Both steps count on the lattice
 * being centred on the origin.
 */
#include "LatticeScene.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/Math/Matrix4f.h"

#include <cmath>
#include <memory>

using VelmoraCore::GLEngine::Box;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::Object3D;
using VelmoraCore::GLEngine::Sphere;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {
const int side = 10;
const float spacing = 1.1f;
const float sphereRadius = 0.35f;
const float boxEdge = 0.5f;
const float degrees = 3.14159265f / 180;

// The object comes from new and is not deleted here. Its copy of the shared pointer keeps the one
// material alive after the build returns.
void add(EngineWidget& viewer, Object3D* object, Vector3f color,
         const std::shared_ptr<Ramifex::Model::PrimitiveClass>& material)
{
    object->setColor(color, 1);
    object->primitiveClass = material;
    viewer.addObject(object);
}
} // namespace

void LatticeScene::build(EngineWidget& viewer)
{
    const auto material = std::make_shared<Ramifex::Model::PrimitiveClass>();
    // Half the lattice's extent, 9 * 1.1 / 2 = 4.95, so the centres run from -4.95 to 4.95 on each
    // axis.
    const float offset = (side - 1) * spacing / 2;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k) {
                const Vector3f centre = Vector3f(i, j, k) * spacing - Vector3f(offset, offset, offset);
                // A colour that changes across the lattice, so the picture shows its depth.
                const Vector3f tint(0.3f + 0.07f * i, 0.3f + 0.07f * j, 0.3f + 0.07f * k);
                // One step along an axis flips the parity, so spheres and boxes alternate in all
                // three directions.
                if ((i + j + k) % 2 == 0) {
                    add(viewer, new Sphere(centre, sphereRadius), Vector3f(1.0f, 0.55f, 0.2f) * 0.5f + tint * 0.5f,
                        material);
                } else {
                    const float h = boxEdge / 2;
                    add(viewer,
                        new Box(centre - Vector3f(h, h, h), Vector3f(boxEdge, 0, 0), Vector3f(0, boxEdge, 0),
                                Vector3f(0, 0, boxEdge)),
                        Vector3f(0.2f, 0.45f, 1.0f) * 0.5f + tint * 0.5f, material);
                }
            }
    // The slab's upper face: -4.95 - 0.35 - 0.05 = -5.35, which leaves a gap of 0.05 under the
    // lowest spheres.
    const float top = -offset - sphereRadius - 0.05f;
    add(viewer, new Box(Vector3f(-6, top - 0.5f, -6), Vector3f(12, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 12)),
        Vector3f(0.75f, 0.75f, 0.72f), material);

    viewer.setBackgroundColor(QColor::fromRgbF(0.12, 0.12, 0.12));
    viewer.setRotation(Matrix4f::Rotation(Vector3f(1, 0, 0), 22 * degrees)
                       * Matrix4f::Rotation(Vector3f(0, 1, 0), -32 * degrees));
    viewer.setScale(0.48);
    viewer.requireRedraw();
}

Vector3f LatticeScene::lightPosition(const EngineWidget& viewer)
{
    const Vector3f nearCentre = viewer.screenTo3D(viewer.width() / 2, viewer.height() / 2, 0);
    const Vector3f right = viewer.screenTo3D(viewer.width(), viewer.height() / 2, 0) - nearCentre;
    const Vector3f up = viewer.screenTo3D(viewer.width() / 2, 0, 0) - nearCentre;
    // The near plane's distance from the origin scales the offset: at 10 units the light sits 9 up
    // and 6 to the left. Normalizing first keeps the window's shape out of it.
    const float distance = nearCentre.length();
    return nearCentre + (up.normalized() * 0.9f - right.normalized() * 0.6f) * distance;
}
