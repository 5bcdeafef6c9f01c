#pragma once

#include "Ramifex/Model/Rule.h"

namespace Ramifex {
namespace Model {

class PrimitiveClass;

// A built-in primitive: sends one primitive, in the coordinates of the
// current frame and with the current colour, to the renderer.
class PrimitiveRule : public Rule {
public:
    enum PrimitiveType { Box = 0, Sphere = 1, Dot = 2, Grid = 3, Cylinder = 4, Line = 5, Mesh = 6, Template = 7, Other = 8 };

    PrimitiveRule(PrimitiveType type, PrimitiveClass* classID);

    void apply(Builder* builder) override;

    PrimitiveType getType() const { return type; }
    PrimitiveClass* getPrimitiveClass() const { return primitiveClass; }

protected:
    // Counts the object and sends the state's colour and alpha.
    void sendColor(Builder* builder) const;

    PrimitiveClass* primitiveClass; // not owned
    PrimitiveType type;

private:
    void drawMesh(Builder* builder) const;
};

} // namespace Model
} // namespace Ramifex
