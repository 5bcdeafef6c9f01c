/*
 * Keeps one map of values for the whole process and copies values between it and Qt input widgets.
 * storeWidget and restoreWidget go through matching chains of casts, so a widget type added to one
 * needs a branch in the other. Both work out the key in the same way, which lets a new widget find
 * what an earlier one of the same name stored.
 */
#include "VelmoraCore/Misc/WidgetStateStore.h"

#include "VelmoraCore/Logging/Logging.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSpinBox>

namespace VelmoraCore {
namespace Misc {

namespace {

QMap<QString, QVariant>& values()
{
    // Made on first use, destroyed after main returns.
    static QMap<QString, QVariant> map;
    return map;
}

// Widgets of the same name share one entry when no key is given, and unnamed ones share the empty
// key.
QString keyFor(const QWidget* widget, const QString& key)
{
    return key.isEmpty() ? widget->objectName() : key;
}

void reportUnsupported(const QWidget* widget)
{
    Logging::WARNING("Unsupported widget: " + widget->objectName());
}

} // namespace

bool WidgetStateStore::contains(const QString& key)
{
    return values().contains(key);
}

QVariant WidgetStateStore::value(const QString& key)
{
    return values().value(key);
}

void WidgetStateStore::setValue(const QString& key, const QVariant& value)
{
    values().insert(key, value);
}

void WidgetStateStore::storeWidget(QWidget* widget, QString key)
{
    key = keyFor(widget, key);
    if (auto* lineEdit = qobject_cast<QLineEdit*>(widget))
        setValue(key, lineEdit->text());
    else if (auto* checkBox = qobject_cast<QCheckBox*>(widget))
        setValue(key, checkBox->isChecked());
    else if (auto* spinBox = qobject_cast<QSpinBox*>(widget))
        setValue(key, spinBox->value());
    else if (auto* radioButton = qobject_cast<QRadioButton*>(widget))
        setValue(key, radioButton->isChecked());
    else if (auto* comboBox = qobject_cast<QComboBox*>(widget))
        setValue(key, comboBox->currentText());
    else
        reportUnsupported(widget);
}

void WidgetStateStore::restoreWidget(QWidget* widget, QString key)
{
    key = keyFor(widget, key);
    // Without this return, the invalid QVariant for a missing key would empty a line edit or clear
    // a check box.
    if (!contains(key))
        return;
    const QVariant stored = value(key);
    if (auto* lineEdit = qobject_cast<QLineEdit*>(widget)) {
        lineEdit->setText(stored.toString());
    } else if (auto* checkBox = qobject_cast<QCheckBox*>(widget)) {
        checkBox->setChecked(stored.toBool());
    } else if (auto* spinBox = qobject_cast<QSpinBox*>(widget)) {
        spinBox->setValue(stored.toInt());
    } else if (auto* radioButton = qobject_cast<QRadioButton*>(widget)) {
        // The bool that storeWidget put in converts to 1 or 0.
        radioButton->setChecked(stored.toInt() != 0);
    } else if (auto* comboBox = qobject_cast<QComboBox*>(widget)) {
        // The entry is found by its text, so it is still chosen if the list's order has changed; a
        // text no longer listed leaves the current choice alone.
        const int index = comboBox->findText(stored.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            comboBox->setCurrentIndex(index);
    } else {
        reportUnsupported(widget);
    }
}

} // namespace Misc
} // namespace VelmoraCore
