/*
 * Runs scripts through a real Preprocessor and a VariableEditor and checks both the rows of
 * sliders the editor shows and the text it substitutes. The helper build() does one whole round:
 * the preprocessor handles the script first, and the editor then updates its rows from it and
 * writes their values into the processed text. The editor is the only state carried from one round
 * to the next, so tests that call build() twice on it show what survives a rebuild. The helpers
 * rows(), row() and sliderOf() read the panel back through Qt's layout and child lists.
 */
#include "Ramifex/GUI/VariableEditor.h"
#include "Ramifex/GUI/VariableWidget.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "support/CapturingLogger.h"

#include <QDoubleSpinBox>
#include <QLayout>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

using Ramifex::GUI::VariableEditor;
using Ramifex::GUI::VariableWidget;
using Ramifex::Parser::Preprocessor;
using RamifexTest::CapturingLogger;

namespace {

const QString tooMany = "More than 100 recursive preprocessor substitutions... breaking.";

struct Build {
    QString text;
    bool showGui;
};

// What the Build command does: preprocess, then let the editor substitute.
Build build(VariableEditor& editor, const QString& script)
{
    Preprocessor preprocessor;
    const QString processed = preprocessor.process(script, 0);
    // showGui starts as true, so a test that expects false passes only if the editor really wrote
    // the flag.
    Build result{QString(), true};
    result.text = editor.updateFromPreprocessor(&preprocessor, processed, &result.showGui);
    return result;
}

// The panel top to bottom: "name=value" per row, "spacer" for the stretch.
QStringList rows(const VariableEditor& editor)
{
    QStringList found;
    const QLayout* layout = editor.QWidget::layout();
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* row = dynamic_cast<VariableWidget*>(item->widget()))
            found << row->getName() + "=" + row->getValueAsText();
        else if (item->widget())
            found << "widget";
        else
            found << "spacer";
    }
    return found;
}

// Searches direct children of the editor, not its layout, and gives null when no row has the name.
// Callers that dereference the result must ask for a name the last build created.
VariableWidget* row(const VariableEditor& editor, const QString& name)
{
    for (QWidget* widget : editor.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* row = dynamic_cast<VariableWidget*>(widget);
        if (row && row->getName() == name)
            return row;
    }
    return nullptr;
}

QSlider* sliderOf(const VariableEditor& editor, const QString& name)
{
    return row(editor, name)->findChild<QSlider*>();
}

} // namespace

// QtTest runs the private slots in declared order; a slot ending in _data is not a test itself but
// fills the table for the slot it is named after. Each test makes its own editor, so none depends
// on another.
class TestVariableEditor : public QObject {
    Q_OBJECT

private slots:
    void showsOneRowPerSlider_data();
    void showsOneRowPerSlider();
    void keepsRowsAcrossRebuilds();
    void couplesSliderAndSpinBox();
    void keepsDegenerateRangesInBounds_data();
    void keepsDegenerateRangesInBounds();
    void reversedRangeReachesBothEnds_data();
    void reversedRangeReachesBothEnds();
    void substitutesInKeyOrder();
    void stopsAfter101Substitutions();
    void boundsMutuallyGrowingValues();
};

void TestVariableEditor::showsOneRowPerSlider_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("no sliders") << "#define k 2\nbox k" << QStringList{"spacer"} << "box 2";
    QTest::newRow("float and int")
        << "#define a 0.5 (float:0-1)\n#define n 3 (int:1-10)\nbox a n"
        << QStringList{"a=0.5", "n=3", "spacer"} << "box 0.5 3";
    // The first definition wins: q shows 1, not 2, in both the row and the text.
    QTest::newRow("two parameters of one name make one row")
        << "#define q 1 (float:0-2)\n#define q 2 (int:0-5)\nq" << QStringList{"q=1", "spacer"}
        << "1";
}

void TestVariableEditor::showsOneRowPerSlider()
{
    QFETCH(QString, script);
    QFETCH(QStringList, rows);
    QFETCH(QString, lastLine);

    VariableEditor editor(nullptr);
    const Build result = build(editor, script);
    // The fetched column hides the helper of the same name, hence the leading "::".
    QCOMPARE(::rows(editor), rows);
    // The spacer is in every expected list, so more than one entry means at least one slider.
    QCOMPARE(result.showGui, rows.size() > 1);
    // Section -1 is the text after the last "\r\n", which leaves out whatever the define lines
    // turned into.
    QCOMPARE(result.text.section("\r\n", -1), lastLine);
}

void TestVariableEditor::keepsRowsAcrossRebuilds()
{
    VariableEditor editor(nullptr);
    build(editor, "#define a 0.5 (float:0-1)\n#define n 3 (int:1-10)\n#define b 1 (float:0-1)\nbox a n b");
    sliderOf(editor, "a")->setValue(250);
    sliderOf(editor, "n")->setValue(7);

    // The user's values stay; a changed default, range or kind in the
    // script does not reach an existing row; a row whose name is gone goes.
    Build result = build(editor, "#define n 1 (float:0-1)\n#define a 0.9 (float:0-5)\nbox a n");
    QCOMPARE(rows(editor), (QStringList{"a=0.25", "n=7", "spacer"}));
    QCOMPARE(result.text.section("\r\n", -1), QString("box 0.25 7"));
    QVERIFY(result.showGui);

    // New rows come after the survivors, in parameter order.
    build(editor, "#define c 2 (int:0-9)\n#define b 0.1 (float:0-1)\n#define n 0 (float:0-1)");
    // Here b is 0.1, not its earlier default of 1: the second build dropped its row, so this one
    // is new and takes the current default.
    QCOMPARE(rows(editor), (QStringList{"n=7", "c=2", "b=0.1", "spacer"}));

    result = build(editor, "box a");
    QCOMPARE(rows(editor), QStringList{"spacer"});
    QVERIFY(!result.showGui);
    QCOMPARE(result.text, QString("box a"));
    // A row merely taken out of the layout would still be found as a child, so this also checks
    // that it has left the editor.
    QVERIFY(!row(editor, "n"));
}

void TestVariableEditor::couplesSliderAndSpinBox()
{
    VariableEditor editor(nullptr);
    build(editor, "#define f 0.5 (float:0-1)\n#define i 4 (int:2-8)");
    QSlider* slider = sliderOf(editor, "f");
    auto* spinBox = row(editor, "f")->findChild<QDoubleSpinBox*>();
    // A float slider counts thousandths of its range: 0.5 in 0-1 is position 500, and position 250
    // gives 0.25.
    QCOMPARE(slider->value(), 500);
    slider->setValue(250);
    QCOMPARE(spinBox->value(), 0.25);
    spinBox->setValue(0.75);
    QCOMPARE(slider->value(), 750);

    QSlider* intSlider = sliderOf(editor, "i");
    auto* intSpinBox = row(editor, "i")->findChild<QSpinBox*>();
    // An int slider's position is the value itself, so 4 in the range 2-8 sits at 4, not at an
    // offset of 2.
    QCOMPARE(intSlider->value(), 4);
    intSlider->setValue(6);
    QCOMPARE(intSpinBox->value(), 6);
    intSpinBox->setValue(3);
    QCOMPARE(intSlider->value(), 3);
}

void TestVariableEditor::keepsDegenerateRangesInBounds_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<int>("sliderPosition");
    QTest::addColumn<QString>("value");

    QTest::newRow("equal float bounds") << "#define v 2 (float:2-2)" << 0 << "2";
    QTest::newRow("equal float bounds, default above") << "#define v 5 (float:2-2)" << 0 << "2";
    // The default has to be clamped before it becomes a slider position, because converting a
    // double this large to int is undefined in C++.
    QTest::newRow("default far above") << "#define v 1e300 (float:0-1)" << 1000 << "1";
    QTest::newRow("default far below") << "#define v -1e300 (float:0-1)" << 0 << "0";
    QTest::newRow("equal int bounds, default above") << "#define v 9 (int:5-5)" << 5 << "5";
    QTest::newRow("int default below") << "#define v 0 (int:5-9)" << 5 << "5";
}

void TestVariableEditor::keepsDegenerateRangesInBounds()
{
    QFETCH(QString, definition);
    QFETCH(int, sliderPosition);
    QFETCH(QString, value);

    VariableEditor editor(nullptr);
    QCOMPARE(build(editor, definition + "\nbox v").text.section("\r\n", -1), "box " + value);
    QCOMPARE(sliderOf(editor, "v")->value(), sliderPosition);
    // Moving the slider of a zero-width range must leave the value whole.
    sliderOf(editor, "v")->setValue(sliderPosition + 1);
    // Dividing by a width of zero, as in (2-2)/(2-2), would yield nan.
    QVERIFY(!row(editor, "v")->getValueAsText().contains("nan"));
}

void TestVariableEditor::reversedRangeReachesBothEnds_data()
{
    QTest::addColumn<QString>("definition");
    QTest::newRow("float") << "#define v 5 (float:10-0)";
    QTest::newRow("int") << "#define v 5 (int:10-0)";
}

// Written the wrong way round, a range would pin the value to one end.
void TestVariableEditor::reversedRangeReachesBothEnds()
{
    QFETCH(QString, definition);
    VariableEditor editor(nullptr);
    CapturingLogger log;
    QCOMPARE(build(editor, definition + "\nbox v").text.section("\r\n", -1), QString("box 5"));
    QSlider* slider = sliderOf(editor, "v");
    // The slider's minimum must mean the smaller bound, 0, although the script writes 10 first.
    slider->setValue(slider->minimum());
    QCOMPARE(row(editor, "v")->getValueAsText(), QString("0"));
    slider->setValue(slider->maximum());
    QCOMPARE(row(editor, "v")->getValueAsText(), QString("10"));
}

void TestVariableEditor::substitutesInKeyOrder()
{
    // "a" sorts before "ab", so the a inside ab is replaced first.
    VariableEditor editor(nullptr);
    // Replacing a first turns "ab a" into "1b 1", after which no ab is left; definition order
    // would give "2 1".
    const Build result = build(editor, "#define ab 2 (float:0-5)\n#define a 1 (float:0-5)\nab a");
    QCOMPARE(result.text.section("\r\n", -1), QString("1b 1"));
}

void TestVariableEditor::stopsAfter101Substitutions()
{
    QStringList script;
    QStringList names;
    for (int i = 0; i < 102; ++i) {
        // Zero padding makes key order equal number order and keeps any name from being a prefix
        // of another, as v1 would be of v10.
        const QString name = QString("v%1").arg(i, 3, 10, QChar('0'));
        script << QString("#define %1 7 (int:0-9)").arg(name);
        names << name;
    }
    script << names.join(" ");

    CapturingLogger logger;
    VariableEditor editor(nullptr);
    const Build result = build(editor, script.join("\n"));
    QCOMPARE(logger.warnings(), QStringList{tooMany});
    QStringList expected;
    for (int i = 0; i < 101; ++i)
        expected << "7";
    // v000 to v100 use up the 101 substitutions, so the last name stays in the text.
    expected << "v101";
    QCOMPARE(result.text.section("\r\n", -1), expected.join(" "));
}

void TestVariableEditor::boundsMutuallyGrowingValues()
{
    // Each value holds the other name, so every substitution doubles the text.
    CapturingLogger logger;
    VariableEditor editor(nullptr);
    const Build result = build(editor, "#define 1 22 (float:0-99)\n#define 2 11 (float:0-99)\nbox 1");
    // The text after "box " grows 1, 22, 1111, 22222222 and so on, so 101 doublings could never
    // fit in memory. The length must stop by 1048576 characters, while the lower bound of 262144
    // proves that substitution really ran that far.
    QVERIFY(result.text.size() <= 1 << 20);
    QVERIFY(result.text.size() > 1 << 18);
    // Stopping on size gives the same single warning as stopping on the count.
    QCOMPARE(logger.warnings(), QStringList{tooMany});
}

QTEST_MAIN(TestVariableEditor)
#include "tst_variableeditor.moc"
