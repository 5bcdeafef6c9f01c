/*
 * Draws one primitive in the current frame of the builder. The shape is defined in the unit cube,
 * and apply maps the points it needs through the state's matrix before handing them to the
 * renderer. Colour and alpha go out first, because the draw calls do not carry them; the state
 * keeps colour as HSV, so rgbOf converts it on the way. A mesh also needs the parent's frame and
 * colour, which drawMesh takes from the previous state.
 */
#include "Ramifex/Model/PrimitiveRule.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/Rendering/Renderer.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Misc/ColorUtils.h"

#include <cstring>

using VelmoraCore::Math::AffineMatrix4f;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;
using VelmoraCore::Misc::ColorUtils;

namespace Ramifex {
namespace Model {

namespace {

QString nameOf(PrimitiveRule::PrimitiveType type)
{
    // Indexed by the enum value, so the order must match PrimitiveType; the range check below
    // keeps the lookup inside the table.
    static const char* const names[] = {"box", "sphere", "dot", "grid", "cylinder", "line", "mesh", "template", "other"};
    if (type < PrimitiveRule::Box || type > PrimitiveRule::Other) {
        VelmoraCore::Logging::WARNING("PrimitiveRule constructor: unknown PrimitiveType");
        return QString();
    }
    return names[type];
}

// Neighbouring primitives mostly share their colour, so the last conversion
// is kept and handed out again for the same bits.
Vector3f rgbOf(Vector3f hsv)
{
    struct Conversion {
        Vector3f hsv;
        Vector3f rgb;
        bool made;
    };
    // Each thread has its own copy, so no lock is needed. The made flag starts false, which keeps
    // a first black (0, 0, 0) from matching the zeroed record.
    thread_local Conversion last{};
    // Compared bit by bit: 0 and -0 may convert differently, and a value
    // that is not a number equals nothing, not even itself.
    if (!last.made || std::memcmp(&hsv, &last.hsv, sizeof hsv) != 0) {
        last.hsv = hsv;
        last.rgb = ColorUtils::HSVtoRGB(hsv.x, hsv.y, hsv.z);
        last.made = true;
    }
    return last.rgb;
}

} // namespace

PrimitiveRule::PrimitiveRule(PrimitiveType type, PrimitiveClass* classID)
    : Rule(nameOf(type)), primitiveClass(classID), type(type)
{
}

void PrimitiveRule::sendColor(Builder* builder) const
{
    const State& state = builder->getState();
    builder->increaseObjectCount();
    builder->getRenderer()->setColor(rgbOf(state.hsv));
    builder->getRenderer()->setAlpha(state.alpha);
}

void PrimitiveRule::apply(Builder* builder)
{
    // Leaves before sendColor, so this path neither raises the object count nor sets a colour.
    if (type == Template) {
        builder->getRenderer()->callGeneric(primitiveClass);
        return;
    }
    sendColor(builder);
    const AffineMatrix4f& m = builder->getState().matrix;
    Rendering::Renderer* renderer = builder->getRenderer();
    const Vector3f origin = m * Vector3f(0, 0, 0);
    switch (type) {
    case Box:
    case Grid: {
        // Subtracting the mapped origin removes the translation and leaves the edge vector: with
        // scale 2 and shift (5, 0, 0), the point (1, 0, 0) maps to (7, 0, 0) and dir1 is (2, 0,
        // 0).
        const Vector3f dir1 = m * Vector3f(1, 0, 0) - origin;
        const Vector3f dir2 = m * Vector3f(0, 1, 0) - origin;
        const Vector3f dir3 = m * Vector3f(0, 0, 1) - origin;
        if (type == Box)
            renderer->drawBox(origin, dir1, dir2, dir3, primitiveClass);
        else
            renderer->drawGrid(origin, dir1, dir2, dir3, primitiveClass);
        break;
    }
    case Sphere: {
        const Vector3f center = m * Vector3f(0.5f, 0.5f, 0.5f);
        // The radius is the distance from the centre to the middle of the z = 0 face, so under
        // uneven scaling the frame's z axis alone decides it; a z scale of 2 gives radius 1.
        renderer->drawSphere(center, (center - m * Vector3f(0.5f, 0.5f, 0)).length(), primitiveClass);
        break;
    }
    case Dot:
        renderer->drawDot(m * Vector3f(0.5f, 0.5f, 0.5f), primitiveClass);
        break;
    case Line:
        renderer->drawLine(m * Vector3f(0, 0.5f, 0.5f), m * Vector3f(1, 0.5f, 0.5f), primitiveClass);
        break;
    case Mesh:
        drawMesh(builder);
        break;
    case Cylinder:
    case Other:
    case Template:
        break; // counted and coloured, but there is nothing to draw
    }
}

void PrimitiveRule::drawMesh(Builder* builder) const
{
    const State& state = builder->getState();
    const PreviousState* previous = state.getPreviousState();
    // Without a parent state there is no start face, so nothing is drawn, although apply has
    // already counted the object.
    if (!previous) {
        VelmoraCore::Logging::INFO("No prev");
        return;
    }
    Rendering::Renderer* renderer = builder->getRenderer();
    renderer->setPreviousColor(rgbOf(previous->hsv));
    renderer->setPreviousAlpha(previous->alpha);
    const Matrix4f& p = previous->matrix;
    const AffineMatrix4f& m = state.matrix;
    const Vector3f startBase = p * Vector3f(0, 0, 0);
    const Vector3f endBase = m * Vector3f(0, 0, 0);
    renderer->drawMesh(startBase, p * Vector3f(1, 0, 0) - startBase, p * Vector3f(0, 1, 0) - startBase, endBase,
                       m * Vector3f(1, 0, 0) - endBase, m * Vector3f(0, 1, 0) - endBase, primitiveClass);
}

} // namespace Model
} // namespace Ramifex
