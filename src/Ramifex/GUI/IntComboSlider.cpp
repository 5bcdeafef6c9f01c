/*
 * Keeps a slider and a spin box on one integer: a change in either calls a slot that copies the
 * value to the other, and getValue() reads the spin box.
 */
#include "Ramifex/GUI/IntComboSlider.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>

namespace Ramifex {
namespace GUI {

IntComboSlider::IntComboSlider(int defaultValue, int minimum, int maximum, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    slider->setValue(defaultValue);
    spinBox = new QSpinBox(this);
    spinBox->setMaximum(maximum);
    spinBox->setMinimum(minimum);
    spinBox->setValue(defaultValue);
    layout->addWidget(slider);
    layout->addWidget(spinBox);
    // The two slots call each other through these signals, but setValue() with an unchanged value
    // emits nothing, so the exchange ends after one round.
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &IntComboSlider::spinnerChanged);
    connect(slider, &QSlider::valueChanged, this, &IntComboSlider::sliderChanged);
}

int IntComboSlider::getValue() const
{
    return spinBox->value();
}

void IntComboSlider::spinnerChanged(int)
{
    slider->setValue(spinBox->value());
}

void IntComboSlider::sliderChanged(int)
{
    spinBox->setValue(slider->value());
}

} // namespace GUI
} // namespace Ramifex
