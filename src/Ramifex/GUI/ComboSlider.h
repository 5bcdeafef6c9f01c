#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QSlider;

namespace Ramifex {
namespace GUI {

// A slider and a spin box that show one real value within a range and
// follow each other; the slider has 1000 steps across the range.
class ComboSlider : public QWidget {
    Q_OBJECT

public:
    ComboSlider(double defaultValue, double minimum, double maximum, QWidget* parent = nullptr);

    double getValue() const;

public slots:
    void spinnerChanged(double);
    void sliderChanged(int);

private:
    int positionOf(double value) const;

    QSlider* slider;
    QDoubleSpinBox* spinBox;
    double minimum;
    double maximum;
};

} // namespace GUI
} // namespace Ramifex
