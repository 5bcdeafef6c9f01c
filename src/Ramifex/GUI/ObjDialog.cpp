/*
 * Builds the form for the OBJ export options and keeps its values in QSettings between uses. The
 * constructor fills two check boxes and two spin boxes from four keys, the accessors read the
 * widgets live, and the destructor writes the widgets back under the same keys. The widgets hold
 * the options while the dialog lives, so a caller must read them before it is destroyed.
 */
#include "Ramifex/GUI/ObjDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Ramifex {
namespace GUI {

namespace {

// The constructor and the destructor must use the same keys; a renamed key makes stored choices
// fall back to the defaults.
const char* const groupByTaggingKey = "ObjDialog/groupByTagging";
const char* const groupByColorKey = "ObjDialog/groupByColor";
const char* const latResolutionKey = "ObjDialog/latResolution";
const char* const longResolutionKey = "ObjDialog/longResolution";

// The range comes first, so that a stored value outside it is clamped.
QSpinBox* resolutionSpinBox(QWidget* parent, const QSettings& settings, const char* key)
{
    auto* box = new QSpinBox(parent);
    box->setMinimum(2);
    box->setMaximum(40);
    // No stored value gives 10. A stored 100 becomes 40, and text that is no number converts to 0
    // and so becomes 2.
    box->setValue(settings.value(QLatin1String(key), 10).toInt());
    return box;
}

} // namespace

ObjDialog::ObjDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Obj Export Settings"));
    const QSettings settings;
    auto* layout = new QVBoxLayout(this);

    groupByTaggingCheckBox = new QCheckBox(QStringLiteral("Group by Tagging"), this);
    // With nothing stored yet, tagging starts ticked and color unticked.
    groupByTaggingCheckBox->setChecked(settings.value(QLatin1String(groupByTaggingKey), true).toBool());
    layout->addWidget(groupByTaggingCheckBox);
    groupByColorCheckBox = new QCheckBox(QStringLiteral("Group by Color"), this);
    groupByColorCheckBox->setChecked(settings.value(QLatin1String(groupByColorKey), false).toBool());
    layout->addWidget(groupByColorCheckBox);

    auto* resolution = new QHBoxLayout();
    resolution->addWidget(new QLabel(QStringLiteral("Sphere resolution: Latitude: "), this));
    latitudeSpinBox = resolutionSpinBox(this, settings, latResolutionKey);
    resolution->addWidget(latitudeSpinBox);
    resolution->addWidget(new QLabel(QStringLiteral(" divs, Longitude: "), this));
    longitudeSpinBox = resolutionSpinBox(this, settings, longResolutionKey);
    resolution->addWidget(longitudeSpinBox);
    resolution->addWidget(new QLabel(QStringLiteral(" divs."), this));
    layout->addLayout(resolution);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    // accept and reject set the result of exec(); neither touches the stored settings.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The widgets are still alive here, because the QWidget base destructor deletes the child widgets
// only after this body has run.
ObjDialog::~ObjDialog()
{
    QSettings settings;
    settings.setValue(QLatin1String(groupByTaggingKey), groupByTaggingCheckBox->isChecked());
    settings.setValue(QLatin1String(groupByColorKey), groupByColorCheckBox->isChecked());
    settings.setValue(QLatin1String(latResolutionKey), latitudeSpinBox->value());
    settings.setValue(QLatin1String(longResolutionKey), longitudeSpinBox->value());
}

int ObjDialog::latitude() const
{
    return latitudeSpinBox->value();
}

int ObjDialog::longitude() const
{
    return longitudeSpinBox->value();
}

bool ObjDialog::groupByTagging() const
{
    return groupByTaggingCheckBox->isChecked();
}

bool ObjDialog::groupByColor() const
{
    return groupByColorCheckBox->isChecked();
}

} // namespace GUI
} // namespace Ramifex
