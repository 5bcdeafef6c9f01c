/*
 * Draws one triangle: it sends the colour, carries the three stored corners through the matrix of
 * the builder's current state and hands them to the renderer together with the primitive class.
 */
#include "Ramifex/Model/TriangleRule.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/Rendering/Renderer.h"

namespace Ramifex {
namespace Model {

TriangleRule::TriangleRule(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2,
                           VelmoraCore::Math::Vector3f p3, PrimitiveClass* classID)
    : PrimitiveRule(Other, classID), p1(p1), p2(p2), p3(p3)
{
    name = "Triangle";
}

void TriangleRule::apply(Builder* builder)
{
    sendColor(builder);
    const VelmoraCore::Math::AffineMatrix4f& m = builder->getState().matrix;
    builder->getRenderer()->drawTriangle(m * p1, m * p2, m * p3, primitiveClass);
}

} // namespace Model
} // namespace Ramifex
