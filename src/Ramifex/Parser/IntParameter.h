#pragma once

#include "Ramifex/Parser/GuiParameter.h"

namespace Ramifex {
namespace Parser {

// A slider parameter over a range of integers. The range is taken as
// written: it need not be ordered, nor hold the default.
class IntParameter : public GuiParameter {
public:
    IntParameter(QString name, int from, int to, int defaultValue)
        : GuiParameter(std::move(name)), from(from), to(to), defaultValue(defaultValue) {}

    int getFrom() const { return from; }
    int getTo() const { return to; }
    int getDefaultValue() const { return defaultValue; }

private:
    int from;
    int to;
    int defaultValue;
};

} // namespace Parser
} // namespace Ramifex
