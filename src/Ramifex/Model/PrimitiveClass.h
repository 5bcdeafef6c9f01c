#pragma once

#include <QString>

#include <memory>

namespace Ramifex {
namespace Model {

// The named material of primitive rules (box::shiny): the factors that the
// ray tracer reads and the name by which template and OBJ output pick a
// template or a group. The rule set holds its records through shared
// ownership; anything that keeps a record beyond the rule set (a viewer
// object) takes a share with shared_from_this(), so a record lives exactly as
// long as something points at it and repeated builds do not pile them up.
class PrimitiveClass : public std::enable_shared_from_this<PrimitiveClass> {
public:
    QString name; // empty for the default class
    double reflection = 0;
    double ambient = 0.6;
    double specular = 0.6;
    double diffuse = 0.6;
};

} // namespace Model
} // namespace Ramifex
