#pragma once

#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QColor>
#include <QString>
#include <QVector>

namespace Ramifex {
namespace Model {

class ColorPool;
class State;

// One composed change of a state, as a transformation list in braces
// writes it: an affine matrix in the frame's unit cube, a relative or
// absolute colour change (or a colour drawn from the pool) and an optional
// blend towards a fixed colour.
class Transformation {
public:
    Transformation() = default;

    // The state after this transformation; `pool` is used only when the
    // transformation draws a pool colour.
    State apply(const State& s, ColorPool* pool) const;
    // Makes this transformation act as itself followed by t.
    void append(const Transformation& t);
    // apply() without the copy, for the hot path that makes children.
    void applyTo(State& s, ColorPool* pool) const;
    // Whether each application draws a new colour from the pool.
    bool drawsPoolColor() const { return absoluteColor && deltaH > 360; }

    static Transformation createX(double d);
    static Transformation createY(double d);
    static Transformation createZ(double d);
    // Angles in radians, about the axis line through the cube centre.
    static Transformation createRX(double angle);
    static Transformation createRY(double angle);
    static Transformation createRZ(double angle);
    static Transformation createScale(double x, double y, double z);
    // Nine values, row by row, applied about the cube centre.
    static Transformation createMatrix(QVector<double> values);
    static Transformation createPlaneReflection(VelmoraCore::Math::Vector3f normal);
    static Transformation createHSV(float deltaH, float scaleS, float scaleV, float scaleAlpha);
    static Transformation createColor(QString name);
    static Transformation createBlend(QString colorName, double strength);

    VelmoraCore::Math::Matrix4f matrix;
    // Relative: the hue added. Absolute: the hue set; above 360 it marks a
    // colour drawn from the pool.
    float deltaH = 0;
    float scaleS = 1;
    float scaleV = 1;
    float scaleAlpha = 1;
    bool absoluteColor = false;
    QColor blendColor;
    double strength = 0;

private:
    void applyRelativeColor(State& s) const;
    void applyAbsoluteColor(State& s) const;
    void applyPoolColor(State& s, ColorPool* pool) const;
    void applyBlend(State& s) const;
};

} // namespace Model
} // namespace Ramifex
