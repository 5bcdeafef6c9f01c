#pragma once

#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace Ramifex {
namespace GUI {

// The options of the OBJ export: the sphere resolution and how primitives
// are grouped. They are read from the settings when the dialog is made and
// stored back when it goes, after OK and Cancel alike.
class ObjDialog : public QDialog {
    Q_OBJECT
public:
    explicit ObjDialog(QWidget* parent);
    ~ObjDialog() override;

    int latitude() const;
    int longitude() const;
    bool groupByTagging() const;
    bool groupByColor() const;

private:
    QSpinBox* latitudeSpinBox = nullptr;
    QSpinBox* longitudeSpinBox = nullptr;
    QCheckBox* groupByTaggingCheckBox = nullptr;
    QCheckBox* groupByColorCheckBox = nullptr;
};

} // namespace GUI
} // namespace Ramifex
