#pragma once

#include "Ramifex/Model/Rendering/Renderer.h"

// A renderer that only counts primitives, so that timing a build measures the
// expansion and nothing of a real renderer.
class CountingRenderer : public Ramifex::Model::Rendering::Renderer {
public:
    using Vector3f = VelmoraCore::Math::Vector3f;
    using PrimitiveClass = Ramifex::Model::PrimitiveClass;

    void drawBox(Vector3f, Vector3f, Vector3f, Vector3f, PrimitiveClass*) override { primitives++; }
    void drawMesh(Vector3f, Vector3f, Vector3f, Vector3f, Vector3f, Vector3f, PrimitiveClass*) override
    {
        primitives++;
    }
    void drawGrid(Vector3f, Vector3f, Vector3f, Vector3f, PrimitiveClass*) override { primitives++; }
    void drawLine(Vector3f, Vector3f, PrimitiveClass*) override { primitives++; }
    void drawDot(Vector3f, PrimitiveClass*) override { primitives++; }
    void drawSphere(Vector3f, float, PrimitiveClass*) override { primitives++; }
    void drawTriangle(Vector3f, Vector3f, Vector3f, PrimitiveClass*) override { primitives++; }
    void setColor(Vector3f) override {}
    void setBackgroundColor(Vector3f) override {}
    void setAlpha(double) override {}
    void setPreviousColor(Vector3f) override {}
    void setPreviousAlpha(double) override {}

    long long primitives = 0;
};
