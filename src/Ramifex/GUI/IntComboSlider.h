#pragma once

#include <QWidget>

class QSlider;
class QSpinBox;

namespace Ramifex {
namespace GUI {

// A slider and a spin box that show one integer within a range and follow
// each other, one slider step per integer.
class IntComboSlider : public QWidget {
    Q_OBJECT

public:
    IntComboSlider(int defaultValue, int minimum, int maximum, QWidget* parent = nullptr);

    int getValue() const;

public slots:
    void spinnerChanged(int);
    void sliderChanged(int);

private:
    QSlider* slider;
    QSpinBox* spinBox;
};

} // namespace GUI
} // namespace Ramifex
