#include "WindowFixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using RamifexTest::DialogAnswerer;
using RamifexTest::WindowFixture;

// Scripts that are not UTF-8 come back byte for byte where the user did not
// edit them, and the editor says how it read them.
class TestScriptEncoding : public QObject {
    Q_OBJECT
private slots:
    void editedLineIsTheOnlyChange_data();
    void editedLineIsTheOnlyChange();
    void characterOutsideLatin1AsksBeforeSaving_data();
    void characterOutsideLatin1AsksBeforeSaving();
};

namespace {

const QByteArray latin1Script = "// caf\xe9 na\xefve \xa9 1999\nbox\n";

// Replaces the editor's second line, as a user typing there would.
void editSecondLine(Ramifex::GUI::TextEdit* editor, const QString& line)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(1));
    cursor.select(QTextCursor::LineUnderCursor);
    cursor.insertText(line);
}

QString notUtf8Warning(const QString& file)
{
    return file + " is not UTF-8: it is shown as Latin-1 and will be saved as Latin-1.";
}

} // namespace

void TestScriptEncoding::editedLineIsTheOnlyChange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Latin-1") << latin1Script << QString::fromUtf8("// café naïve © 1999\nbox\n") << true
                             << QByteArray("// caf\xe9 na\xefve \xa9 1999\nsphere\n");
    QTest::newRow("UTF-8") << QByteArray("// caf\xc3\xa9\nbox\n") << QString::fromUtf8("// café\nbox\n") << false
                           << QByteArray("// caf\xc3\xa9\nsphere\n");
    QTest::newRow("UTF-8 cut off inside a character")
        << QByteArray("box\n//\xc3") << QString::fromLatin1("box\n//\xc3") << true << QByteArray("box\nsphere");
    QTest::newRow("every byte above ASCII") << QByteArray("//\x80\x9f\xff\nbox") << QString::fromLatin1("//\x80\x9f\xff\nbox")
                                            << true << QByteArray("//\x80\x9f\xff\nsphere");
}

void TestScriptEncoding::editedLineIsTheOnlyChange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    QFETCH(QByteArray, saved);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", bytes);
    fixture.log.clear();
    fixture.window->loadFile(file);
    QCOMPARE(fixture.editor()->toPlainText(), shown);
    QCOMPARE(fixture.log.warnings(), warned ? QStringList{notUtf8Warning(file)} : QStringList{});

    editSecondLine(fixture.editor(), "sphere");
    QVERIFY(fixture.window->save());
    QCOMPARE(WindowFixture::read(file), saved);
}

void TestScriptEncoding::characterOutsideLatin1AsksBeforeSaving_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Cancel: nothing written") << "Cancel" << latin1Script;
    QTest::newRow("Save: as UTF-8") << "Save" << QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\n\xe2\x82\xac 5\n");
}

void TestScriptEncoding::characterOutsideLatin1AsksBeforeSaving()
{
    QFETCH(QString, answer);
    QFETCH(QByteArray, saved);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", latin1Script);
    fixture.window->loadFile(file);
    editSecondLine(fixture.editor(), QString::fromUtf8("€ 5"));

    DialogAnswerer* question = DialogAnswerer::clickButton(answer);
    QCOMPARE(fixture.window->save(), answer == "Save");
    QVERIFY(question->answered());
    QVERIFY2(question->dialogText().contains("Save " + file + " as UTF-8?"), qPrintable(question->dialogText()));
    QCOMPARE(WindowFixture::read(file), saved);
    QCOMPARE(fixture.window->getTabInfo().last().unsaved, answer != "Save");
    if (answer == "Save") {
        // Now a UTF-8 file: the next save asks nothing.
        editSecondLine(fixture.editor(), "box");
        QVERIFY(fixture.window->save());
        QCOMPARE(WindowFixture::read(file), QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\nbox\n"));
    }
}

RAMIFEX_WINDOW_TEST_MAIN(TestScriptEncoding)
#include "tst_scriptencoding.moc"
