/*
 * Checks that widget values can be stored under a key and put back into another widget later. The
 * key is the widget's object name unless one is passed explicitly. The store is reached through
 * static functions and outlives each test, so the tests use distinct keys. The round trip stores
 * from one widget, restores into a second with a different value, and tries a third whose name is
 * unknown.
 */
#include <QtTest>

#include "VelmoraCore/Misc/WidgetStateStore.h"
#include "support/CapturingLogger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <memory>

using RamifexTest::CapturingLogger;
using VelmoraCore::Misc::WidgetStateStore;

namespace {

// A widget of one supported kind with a way to set and read its value as a
// text, so that one table covers every kind.
struct WidgetKind {
    // Returns a new widget without a parent, so the caller has to own it. The other two functions
    // cast without checking and must be given a widget from the same make.
    std::function<QWidget*()> make;
    std::function<void(QWidget*, QString)> set;
    std::function<QString(QWidget*)> get;
};

WidgetKind kind(const QString& name)
{
    if (name == "line edit")
        return {[] { return new QLineEdit; }, [](QWidget* w, QString v) { static_cast<QLineEdit*>(w)->setText(v); },
                [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }};
    if (name == "check box")
        return {[] { return new QCheckBox; },
                [](QWidget* w, QString v) { static_cast<QCheckBox*>(w)->setChecked(v == "1"); },
                [](QWidget* w) { return QString::number(static_cast<QCheckBox*>(w)->isChecked()); }};
    if (name == "spin box")
        return {[] {
                    auto* box = new QSpinBox;
                    // The default maximum of a QSpinBox is 99, which would clamp the stored 750.
                    box->setRange(0, 20000);
                    return box;
                },
                [](QWidget* w, QString v) { static_cast<QSpinBox*>(w)->setValue(v.toInt()); },
                [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }};
    if (name == "radio button")
        return {[] {
                    auto* button = new QRadioButton;
                    // An auto-exclusive button reacts to its siblings; switching that off lets it
                    // be checked and unchecked freely.
                    button->setAutoExclusive(false);
                    return button;
                },
                [](QWidget* w, QString v) { static_cast<QRadioButton*>(w)->setChecked(v == "1"); },
                [](QWidget* w) { return QString::number(static_cast<QRadioButton*>(w)->isChecked()); }};
    // A name matching none of the kinds above ends up here too, as a combo box.
    return {[] {
                auto* box = new QComboBox;
                // The last two items differ only in case. Restoring "pov-ray" must reach index 2,
                // while a search ignoring case would stop at index 1.
                box->addItems({"Sunflow-Colored", "POV-Ray", "pov-ray"});
                return box;
            },
            [](QWidget* w, QString v) { static_cast<QComboBox*>(w)->setCurrentText(v); },
            [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }};
}

} // namespace

class TestWidgetStateStore : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void comboKeepsItsItemForAnUnknownText();
    void unsupportedWidgetIsReported();
    void explicitKeyAndSharedNames();
};

void TestWidgetStateStore::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("other");
    QTest::newRow("line edit") << "line edit" << "/tmp/out.txt" << "";
    QTest::newRow("check box") << "check box" << "1" << "0";
    QTest::newRow("spin box") << "spin box" << "750" << "3";
    QTest::newRow("radio button") << "radio button" << "1" << "0";
    QTest::newRow("combo box, exact text") << "combo box" << "pov-ray" << "Sunflow-Colored";
}

// A value stored from one widget comes back into a new widget of the same
// name; a widget whose name was never stored keeps its own value.
void TestWidgetStateStore::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, other);
    // The local variable hides the function of the same name, hence the leading colons.
    const WidgetKind widgets = ::kind(kind);
    // A separate key per row keeps a value stored by one kind from being restored into another.
    const QString name = QString("roundTrip.") + QTest::currentDataTag();

    std::unique_ptr<QWidget> first(widgets.make());
    first->setObjectName(name);
    widgets.set(first.get(), stored);
    WidgetStateStore::storeWidget(first.get());
    QVERIFY(WidgetStateStore::contains(name));

    std::unique_ptr<QWidget> second(widgets.make());
    second->setObjectName(name);
    // Starting from a different value, such as 3 against a stored 750, proves that the result
    // comes from the store.
    widgets.set(second.get(), other);
    WidgetStateStore::restoreWidget(second.get());
    QCOMPARE(widgets.get(second.get()), stored);

    std::unique_ptr<QWidget> unknown(widgets.make());
    unknown->setObjectName(name + ".never");
    widgets.set(unknown.get(), other);
    WidgetStateStore::restoreWidget(unknown.get());
    QCOMPARE(widgets.get(unknown.get()), other);
}

void TestWidgetStateStore::comboKeepsItsItemForAnUnknownText()
{
    // No item has exactly this text. Applying the -1 of a failed search would clear the selection,
    // so index 1 has to stay.
    WidgetStateStore::setValue("combo.unknown", "POV-RAY");
    std::unique_ptr<QWidget> combo(kind("combo box").make());
    static_cast<QComboBox*>(combo.get())->setCurrentIndex(1);
    // This combo box has no object name; the value is found through the key passed here.
    WidgetStateStore::restoreWidget(combo.get(), "combo.unknown");
    QCOMPARE(static_cast<QComboBox*>(combo.get())->currentIndex(), 1);
}

void TestWidgetStateStore::unsupportedWidgetIsReported()
{
    CapturingLogger capture;
    // QDoubleSpinBox and QSpinBox share a base class, but neither derives from the other, so this
    // one is not covered by the spin box support.
    QDoubleSpinBox box;
    box.setObjectName("ratio");
    WidgetStateStore::storeWidget(&box);
    QCOMPARE(capture.warnings(), QStringList{"Unsupported widget: ratio"});
    QVERIFY(!WidgetStateStore::contains("ratio"));
    // Reading a key that was not stored gives an invalid QVariant.
    QCOMPARE(WidgetStateStore::value("ratio"), QVariant());
}

void TestWidgetStateStore::explicitKeyAndSharedNames()
{
    QLineEdit a, b;
    a.setObjectName("shared");
    b.setObjectName("shared");
    a.setText("first");
    WidgetStateStore::storeWidget(&a);
    b.setText("second");
    // Both widgets map to one key, so the later store replaces "first" with "second".
    WidgetStateStore::storeWidget(&b);
    QCOMPARE(WidgetStateStore::value("shared").toString(), QString("second"));

    // An explicit key takes the place of the object name; the entry under "shared" must stay as it
    // was.
    WidgetStateStore::storeWidget(&a, "explicit.key");
    QCOMPARE(WidgetStateStore::value("explicit.key").toString(), QString("first"));
    QCOMPARE(WidgetStateStore::value("shared").toString(), QString("second"));
}

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(TestWidgetStateStore)
#include "tst_widgetstatestore.moc"
