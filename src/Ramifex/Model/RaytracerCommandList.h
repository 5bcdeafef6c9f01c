#pragma once

#include <QPair>
#include <QString>
#include <QVector>

namespace Ramifex {
namespace Model {

// The ray tracer's settings of one build, as (key, value) pairs in the order
// their "set raytracer::" statements ran; a repeated key is kept twice, so the
// ray tracer applies the last one last.
using RaytracerCommandList = QVector<QPair<QString, QString>>;

} // namespace Model
} // namespace Ramifex
