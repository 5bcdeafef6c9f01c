#pragma once

#include "Ramifex/GUI/VariableWidget.h"

namespace Ramifex {
namespace Parser {
class FloatParameter;
}

namespace GUI {

class ComboSlider;

// A row for a real-valued slider parameter.
class FloatWidget : public VariableWidget {
public:
    FloatWidget(QWidget* parent, const Parser::FloatParameter& parameter);

    // Six significant digits, as numbers are written into scripts.
    QString getValueAsText() const override;

private:
    ComboSlider* comboSlider;
};

} // namespace GUI
} // namespace Ramifex
