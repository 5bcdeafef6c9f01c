/*
 * Seeds an integer slider control with a parameter's default and range, places it in the named
 * row, and reads its value back as plain decimal digits, such as -12.
 */
#include "Ramifex/GUI/IntWidget.h"

#include "Ramifex/GUI/IntComboSlider.h"
#include "Ramifex/Parser/IntParameter.h"

namespace Ramifex {
namespace GUI {

IntWidget::IntWidget(QWidget* parent, const Parser::IntParameter& parameter)
    : VariableWidget(parent, parameter.getName()),
      intComboSlider(new IntComboSlider(parameter.getDefaultValue(), parameter.getFrom(), parameter.getTo(), this))
{
    addValueWidget(intComboSlider);
}

QString IntWidget::getValueAsText() const
{
    return QString::number(intComboSlider->getValue());
}

} // namespace GUI
} // namespace Ramifex
