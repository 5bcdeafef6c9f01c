#pragma once

#include "Ramifex/Model/Transformation.h"

namespace Ramifex {
namespace Model {

// "count * { ... }": a transformation applied 1, 2, ... count times to make
// as many children.
struct TransformationLoop {
    int repetitions = 1;
    Transformation transformation;
};

} // namespace Model
} // namespace Ramifex
