#pragma once

#include "Ramifex/GUI/VariableWidget.h"

namespace Ramifex {
namespace Parser {
class IntParameter;
}

namespace GUI {

class IntComboSlider;

// A row for an integer slider parameter.
class IntWidget : public VariableWidget {
public:
    IntWidget(QWidget* parent, const Parser::IntParameter& parameter);

    QString getValueAsText() const override;

private:
    IntComboSlider* intComboSlider;
};

} // namespace GUI
} // namespace Ramifex
