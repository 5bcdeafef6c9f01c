#pragma once

#include "Ramifex/Model/PrimitiveRule.h"
#include "VelmoraCore/Math/Vector3f.h"

namespace Ramifex {
namespace Model {

// A triangle with explicit corners in the unit cube of the calling frame,
// made by name resolution for a call like triangle[0,0,0;1,0,0;0,1,0].
class TriangleRule : public PrimitiveRule {
public:
    TriangleRule(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2, VelmoraCore::Math::Vector3f p3,
                 PrimitiveClass* classID);

    void apply(Builder* builder) override;

    VelmoraCore::Math::Vector3f getP1() const { return p1; }
    VelmoraCore::Math::Vector3f getP2() const { return p2; }
    VelmoraCore::Math::Vector3f getP3() const { return p3; }

private:
    VelmoraCore::Math::Vector3f p1;
    VelmoraCore::Math::Vector3f p2;
    VelmoraCore::Math::Vector3f p3;
};

} // namespace Model
} // namespace Ramifex
