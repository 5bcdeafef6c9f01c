#pragma once

#include <QString>

namespace Ramifex {
namespace Model {

// One "set" statement of a rule body or of the top level, executed by the
// builder each time the action is applied.
struct SetAction {
    QString key;
    QString value;
};

} // namespace Model
} // namespace Ramifex
