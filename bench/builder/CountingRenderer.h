#pragma once

#include "Ramifex/Model/Rendering/Renderer.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

// A renderer that only counts primitives, and on request folds the bits of
// every number it is sent into a checksum, so that timing a build measures
// the expansion and nothing of a real renderer, while a changed result can
// still be seen.
class CountingRenderer : public Ramifex::Model::Rendering::Renderer {
public:
    using Vector3f = VelmoraCore::Math::Vector3f;
    using PrimitiveClass = Ramifex::Model::PrimitiveClass;

    void drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass*) override
    {
        primitives++;
        fold({base, dir1, dir2, dir3});
    }
    void drawMesh(Vector3f a, Vector3f b, Vector3f c, Vector3f d, Vector3f e, Vector3f f, PrimitiveClass*) override
    {
        primitives++;
        fold({a, b, c, d, e, f});
    }
    void drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass*) override
    {
        primitives++;
        fold({base, dir1, dir2, dir3});
    }
    void drawLine(Vector3f from, Vector3f to, PrimitiveClass*) override
    {
        primitives++;
        fold({from, to});
    }
    void drawDot(Vector3f position, PrimitiveClass*) override
    {
        primitives++;
        fold({position});
    }
    void drawSphere(Vector3f center, float radius, PrimitiveClass*) override
    {
        primitives++;
        fold({center, Vector3f(radius, 0, 0)});
    }
    void drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass*) override
    {
        primitives++;
        fold({p1, p2, p3});
    }
    void setColor(Vector3f rgb) override { fold({rgb}); }
    void setBackgroundColor(Vector3f) override {}
    void setAlpha(double alpha) override { fold({Vector3f(float(alpha), 0, 0)}); }
    void setPreviousColor(Vector3f rgb) override { fold({rgb}); }
    void setPreviousAlpha(double alpha) override { fold({Vector3f(float(alpha), 0, 0)}); }

    long long primitives = 0;
    // Off, the checksum costs one test per call.
    bool folding = false;
    std::uint64_t checksum = 0;

private:
    void fold(std::initializer_list<Vector3f> vectors)
    {
        if (!folding)
            return;
        for (const Vector3f& v : vectors) {
            for (float f : {v.x, v.y, v.z}) {
                std::uint32_t bits;
                std::memcpy(&bits, &f, sizeof bits);
                checksum = (checksum ^ bits) * 0x100000001b3ull;
                checksum ^= checksum >> 29;
            }
        }
    }
};
