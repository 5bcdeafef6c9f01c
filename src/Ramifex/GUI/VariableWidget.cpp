/*
 * Lays out a row horizontally, the label first; subclasses append their value widget through
 * addValueWidget.
 */
#include "Ramifex/GUI/VariableWidget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Ramifex {
namespace GUI {

VariableWidget::VariableWidget(QWidget* parent, QString name)
    : QWidget(parent), name(std::move(name)), rowLayout(new QHBoxLayout(this))
{
    rowLayout->setSpacing(2);
    setContentsMargins(0, 0, 0, 0);
    // The parameter has been moved from, so the text is read from the member.
    rowLayout->addWidget(new QLabel(this->name, this));
}

void VariableWidget::addValueWidget(QWidget* widget)
{
    rowLayout->addWidget(widget);
}

} // namespace GUI
} // namespace Ramifex
