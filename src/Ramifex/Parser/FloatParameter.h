#pragma once

#include "Ramifex/Parser/GuiParameter.h"

namespace Ramifex {
namespace Parser {

// A slider parameter over a range of real numbers. The range is taken as
// written: it need not be ordered, nor hold the default.
class FloatParameter : public GuiParameter {
public:
    FloatParameter(QString name, double from, double to, double defaultValue)
        : GuiParameter(std::move(name)), from(from), to(to), defaultValue(defaultValue) {}

    double getFrom() const { return from; }
    double getTo() const { return to; }
    double getDefaultValue() const { return defaultValue; }

private:
    double from;
    double to;
    double defaultValue;
};

} // namespace Parser
} // namespace Ramifex
