#include "Ramifex/GUI/ComboSlider.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSlider>

#include <cmath>

namespace Ramifex {
namespace GUI {

namespace {
const int sliderSteps = 1000;
} // namespace

ComboSlider::ComboSlider(double defaultValue, double minimum, double maximum, QWidget* parent)
    : QWidget(parent), minimum(minimum), maximum(maximum)
{
    auto* layout = new QHBoxLayout(this);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, sliderSteps);
    slider->setValue(positionOf(defaultValue));
    spinBox = new QDoubleSpinBox(this);
    spinBox->setMaximum(maximum);
    spinBox->setMinimum(minimum);
    spinBox->setValue(defaultValue);
    layout->addWidget(slider);
    layout->addWidget(spinBox);
    connect(spinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ComboSlider::spinnerChanged);
    connect(slider, &QSlider::valueChanged, this, &ComboSlider::sliderChanged);
}

double ComboSlider::getValue() const
{
    return spinBox->value();
}

// Each side writes the other; Qt signals only real changes, so the exchange
// ends as soon as a write leaves a value as it was.
void ComboSlider::spinnerChanged(double)
{
    slider->setValue(positionOf(spinBox->value()));
}

void ComboSlider::sliderChanged(int)
{
    spinBox->setValue(minimum + (slider->value() / double(sliderSteps)) * (maximum - minimum));
}

// A range of width zero keeps the slider at its start; a value far outside
// the range stops it at an end before the step number could overflow.
int ComboSlider::positionOf(double value) const
{
    const double position = (value - minimum) / (maximum - minimum) * sliderSteps;
    if (maximum == minimum || std::isnan(position))
        return 0;
    return int(qBound(0.0, position, double(sliderSteps)));
}

} // namespace GUI
} // namespace Ramifex
