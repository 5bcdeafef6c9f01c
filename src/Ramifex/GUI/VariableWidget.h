#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace Ramifex {
namespace GUI {

// One row of the variables panel: the name of a slider parameter and a
// widget that holds its current value as the next build substitutes it.
class VariableWidget : public QWidget {
public:
    // Lays out the row with its name label; the kind of row adds its own
    // value widget after the label.
    VariableWidget(QWidget* parent, QString name);

    // The current value as script text.
    virtual QString getValueAsText() const { return QString(); }

    QString getName() const { return name; }
    bool isUpdated() const { return updated; }
    void setUpdated(bool value) { updated = value; }

protected:
    void addValueWidget(QWidget* widget);

private:
    QString name;
    bool updated = false;
    QHBoxLayout* rowLayout;
};

} // namespace GUI
} // namespace Ramifex
