#include "Ramifex/Model/Transformation.h"

#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/State.h"

#include <algorithm>
#include <cmath>

using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Model {

namespace {

// Brings a hue into [0, 360] the way stepping by whole turns would (so 720
// gives 360 and exactly 360 stays), in constant time however large the hue.
// A hue that is no number at all has no place on the circle: the colour
// keeps the hue it had.
float wrapHue(float hue, float fallback)
{
    if (!std::isfinite(hue))
        return fallback;
    if (hue > 360) {
        hue = std::fmod(hue, 360.0f);
        if (hue == 0)
            hue = 360;
    } else if (hue < 0) {
        hue = std::fmod(hue, 360.0f);
        if (hue < 0)
            hue += 360;
        else
            hue = 0; // a whole number of turns below zero ends at 0, never at -0
    }
    return hue;
}

// Clamps to [0, 1]; a result that is not a number keeps the old value.
float clampUnit(float value, float fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::min(1.0f, std::max(0.0f, value));
}

Matrix4f aboutCubeCentre(const Matrix4f& m)
{
    return Matrix4f::Translation(0.5f, 0.5f, 0.5f) * m * Matrix4f::Translation(-0.5f, -0.5f, -0.5f);
}

Transformation withMatrix(const Matrix4f& m)
{
    Transformation t;
    t.matrix = m;
    return t;
}

Transformation translation(double x, double y, double z)
{
    return withMatrix(Matrix4f::Translation(float(x), float(y), float(z)));
}

Transformation rotationAbout(Vector3f axis, Vector3f axisPoint, double angle)
{
    return withMatrix(Matrix4f::Translation(axisPoint.x, axisPoint.y, axisPoint.z) *
                      Matrix4f::Rotation(axis, float(angle)) *
                      Matrix4f::Translation(-axisPoint.x, -axisPoint.y, -axisPoint.z));
}

} // namespace

State Transformation::apply(const State& s, ColorPool* pool) const
{
    State result(s);
    applyTo(result, pool);
    return result;
}

void Transformation::applyTo(State& s, ColorPool* pool) const
{
    s.matrix = s.matrix * matrix;
    if (!absoluteColor)
        applyRelativeColor(s);
    else if (drawsPoolColor())
        applyPoolColor(s, pool);
    else
        applyAbsoluteColor(s);
    if (strength != 0)
        applyBlend(s);
}

void Transformation::applyRelativeColor(State& s) const
{
    s.hsv.x = wrapHue(s.hsv.x + deltaH, s.hsv.x);
    s.hsv.y = clampUnit(s.hsv.y * scaleS, s.hsv.y);
    s.hsv.z = clampUnit(s.hsv.z * scaleV, s.hsv.z);
    s.alpha = clampUnit(s.alpha * scaleAlpha, s.alpha);
}

void Transformation::applyAbsoluteColor(State& s) const
{
    s.hsv = Vector3f(deltaH, scaleS, scaleV);
    s.alpha = scaleAlpha;
}

void Transformation::applyPoolColor(State& s, ColorPool* pool) const
{
    const QColor c = pool->drawColor();
    s.hsv = Vector3f(c.hue(), c.saturation() / 255.0f, c.value() / 255.0f);
    s.alpha = 1;
}

void Transformation::applyBlend(State& s) const
{
    const double k = strength;
    const float w = 1 / float(k + 1);
    const float value = (s.hsv.z + k * blendColor.value() / 255.0) * w;
    const float saturation = (s.hsv.y + k * blendColor.saturation() / 255.0) * w;
    const float hue = (s.hsv.x + k * blendColor.hue()) * w;
    // A strength of -1 weighs by 1/0, and an endless strength turns the mean
    // into a non-number: such a blend has no sensible colour, so the colour
    // stays as it was rather than poisoning every primitive below it.
    if (!std::isfinite(value) || !std::isfinite(saturation) || !std::isfinite(hue))
        return;
    s.hsv = Vector3f(wrapHue(hue, s.hsv.x), clampUnit(saturation, s.hsv.y), clampUnit(value, s.hsv.z));
}

void Transformation::append(const Transformation& t)
{
    matrix = matrix * t.matrix;
    if (t.absoluteColor && absoluteColor) {
        deltaH = t.deltaH;
        scaleS = t.scaleS;
        scaleV = t.scaleV;
        scaleAlpha = t.scaleAlpha;
    } else {
        // Relative changes written before an absolute colour in one list
        // stay in effect on top of it, and those after it change it.
        absoluteColor = absoluteColor || t.absoluteColor;
        deltaH += t.deltaH;
        scaleS *= t.scaleS;
        scaleV *= t.scaleV;
        scaleAlpha *= t.scaleAlpha;
    }
    if (t.strength != 0) {
        blendColor = t.blendColor;
        strength = t.strength;
    }
}

Transformation Transformation::createX(double d)
{
    return translation(d, 0, 0);
}

Transformation Transformation::createY(double d)
{
    return translation(0, d, 0);
}

Transformation Transformation::createZ(double d)
{
    return translation(0, 0, d);
}

Transformation Transformation::createRX(double angle)
{
    return rotationAbout(Vector3f(1, 0, 0), Vector3f(0, 0.5f, 0.5f), angle);
}

Transformation Transformation::createRY(double angle)
{
    return rotationAbout(Vector3f(0, 1, 0), Vector3f(0.5f, 0, 0.5f), angle);
}

Transformation Transformation::createRZ(double angle)
{
    return rotationAbout(Vector3f(0, 0, 1), Vector3f(0.5f, 0.5f, 0), angle);
}

Transformation Transformation::createScale(double x, double y, double z)
{
    return withMatrix(aboutCubeCentre(Matrix4f::ScaleMatrix(float(x), float(y), float(z))));
}

Transformation Transformation::createMatrix(QVector<double> values)
{
    Matrix4f block;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++)
            block[row + 4 * column] = float(values.value(3 * row + column));
    return withMatrix(aboutCubeCentre(block));
}

Transformation Transformation::createPlaneReflection(Vector3f normal)
{
    return withMatrix(Matrix4f::PlaneReflection(normal));
}

Transformation Transformation::createHSV(float deltaH, float scaleS, float scaleV, float scaleAlpha)
{
    Transformation t;
    t.deltaH = deltaH;
    t.scaleS = scaleS;
    t.scaleV = scaleV;
    t.scaleAlpha = scaleAlpha;
    return t;
}

Transformation Transformation::createColor(QString name)
{
    Transformation t;
    t.absoluteColor = true;
    if (name.toLower() == "random") {
        t.deltaH = 1000; // above 360: drawn from the colour pool
        return t;
    }
    QColor c;
    c.setNamedColor(name);
    t.deltaH = c.hue();
    t.scaleAlpha = c.alpha() / 255.0f;
    t.scaleS = c.saturation() / 255.0f;
    t.scaleV = c.value() / 255.0f;
    return t;
}

Transformation Transformation::createBlend(QString colorName, double strength)
{
    Transformation t;
    t.blendColor.setNamedColor(colorName);
    t.strength = strength;
    return t;
}

} // namespace Model
} // namespace Ramifex
