/*
 * Binds a real parameter's default and range to a slider control and reads it back as text in 'g'
 * format, so 1234567 becomes 1.23457e+06 and 0.5 stays 0.5.
 */
#include "Ramifex/GUI/FloatWidget.h"

#include "Ramifex/GUI/ComboSlider.h"
#include "Ramifex/Parser/FloatParameter.h"

namespace Ramifex {
namespace GUI {

FloatWidget::FloatWidget(QWidget* parent, const Parser::FloatParameter& parameter)
    : VariableWidget(parent, parameter.getName()),
      comboSlider(new ComboSlider(parameter.getDefaultValue(), parameter.getFrom(), parameter.getTo(), this))
{
    addValueWidget(comboSlider);
}

QString FloatWidget::getValueAsText() const
{
    return QString::number(comboSlider->getValue(), 'g', 6);
}

} // namespace GUI
} // namespace Ramifex
