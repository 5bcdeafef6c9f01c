#include "WindowFixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using RamifexTest::DialogAnswerer;
using RamifexTest::WindowFixture;

// A save writes back every character the user did not edit as the file held
// it, in the encoding and with the byte order mark it was read with, and the
// editor says how it read a script that is not UTF-8.
class TestScriptEncoding : public QObject {
    Q_OBJECT
private slots:
    void editedLineIsTheOnlyChange_data();
    void editedLineIsTheOnlyChange();
    void lossySaveAsksFirst_data();
    void lossySaveAsksFirst();
};

namespace {

const QByteArray latin1Script = "// caf\xe9 na\xefve \xa9 1999\nbox\n";
// "//č" (U+010D, whose low byte is a carriage return) and "box", line ends
// from Windows.
const QByteArray utf16LeScript("\xff\xfe/\0/\0\x0d\x01\r\0\n\0b\0o\0x\0\r\0\n\0", 22);
const QByteArray utf16BeScript("\xfe\xff\0/\0/\x01\x0d\0\r\0\n\0b\0o\0x\0\r\0\n", 22);

QByteArray bytes(const char* data, int size)
{
    return QByteArray(data, size);
}

// Replaces the editor's line `line`, as a user typing there would.
void editLine(Ramifex::GUI::TextEdit* editor, int line, const QString& text)
{
    QTextCursor cursor(editor->document()->findBlockByNumber(line));
    cursor.select(QTextCursor::LineUnderCursor);
    cursor.insertText(text);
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
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("Latin-1") << latin1Script << QString::fromUtf8("// café naïve © 1999\nbox\n") << true << 1
                             << QByteArray("// caf\xe9 na\xefve \xa9 1999\nsphere\n");
    QTest::newRow("UTF-8") << QByteArray("// caf\xc3\xa9\nbox\n") << QString::fromUtf8("// café\nbox\n") << false << 1
                           << QByteArray("// caf\xc3\xa9\nsphere\n");
    QTest::newRow("UTF-8 cut off inside a character")
        << QByteArray("box\n//\xc3") << QString::fromLatin1("box\n//\xc3") << true << 1 << QByteArray("box\nsphere");
    QTest::newRow("every byte above ASCII") << QByteArray("//\x80\x9f\xff\nbox") << QString::fromLatin1("//\x80\x9f\xff\nbox")
                                            << true << 1 << QByteArray("//\x80\x9f\xff\nsphere");
    QTest::newRow("NUL bytes, not UTF-8") << bytes("\x89" "ab\n\0\0\nef\n", 10)
                                          << QString::fromLatin1("\x89" "ab\n\0\0\nef\n", 10) << true << 0
                                          << bytes("sphere\n\0\0\nef\n", 13);
    QTest::newRow("NUL bytes in UTF-8") << bytes("a\0b\nbox\n", 8) << QString::fromLatin1("a\0b\nbox\n", 8) << false << 1
                                        << bytes("a\0b\nsphere\n", 11);
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0" "b\nbox\n") << QString::fromUtf8("a\u00a0b\nbox\n") << false
                                    << 1 << QByteArray("a\xc2\xa0" "b\nsphere\n");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b\nbox\n") << QString::fromUtf8("a\u2028b\nbox\n")
                                    << false << 1 << QByteArray("a\xe2\x80\xa8" "b\nsphere\n");
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xef\xbb\xbf// caf\xc3\xa9\nbox\n") << QString::fromUtf8("// café\nbox\n") << false << 1
        << QByteArray("\xef\xbb\xbf// caf\xc3\xa9\nsphere\n");
    QTest::newRow("UTF-16LE with byte order mark")
        << utf16LeScript << QString::fromUtf8("//č\nbox\n") << false << 1
        << bytes("\xff\xfe/\0/\0\x0d\x01\n\0s\0p\0h\0e\0r\0e\0\n\0", 24);
    QTest::newRow("UTF-16BE with byte order mark")
        << utf16BeScript << QString::fromUtf8("//č\nbox\n") << false << 1
        << bytes("\xfe\xff\0/\0/\x01\x0d\0\n\0s\0p\0h\0e\0r\0e\0\n", 24);
    QTest::newRow("UTF-16 with half a surrogate pair")
        << bytes("\xff\xfe\x00\xd8\n\0b\0o\0x\0", 12) << QString(QChar(0xd800)) + "\nbox" << false << 1
        << bytes("\xff\xfe\x00\xd8\n\0s\0p\0h\0e\0r\0e\0", 18);
    QTest::newRow("UTF-32LE with byte order mark")
        << bytes("\xff\xfe\0\0\x00\xf6\x01\0\n\0\0\0b\0\0\0", 16) << QString::fromUtf8("\xf0\x9f\x98\x80\nb") << false << 1
        << bytes("\xff\xfe\0\0\x00\xf6\x01\0\n\0\0\0s\0\0\0p\0\0\0h\0\0\0e\0\0\0r\0\0\0e\0\0\0", 36);
    // A code point past the last one and half a surrogate pair, which the
    // UTF-32 reader lets through but no UTF-32 writer writes back.
    QTest::newRow("UTF-32 that holds no characters")
        << bytes("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nbox", 16)
        << QString::fromLatin1("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nbox", 16) << true << 1
        << bytes("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nsphere", 19);
}

void TestScriptEncoding::editedLineIsTheOnlyChange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    QFETCH(int, line);
    QFETCH(QByteArray, saved);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", bytes);
    fixture.log.clear();
    fixture.window->loadFile(file);
    QCOMPARE(fixture.editor()->scriptText(), shown);
    QCOMPARE(fixture.log.warnings(), warned ? QStringList{notUtf8Warning(file)} : QStringList{});

    editLine(fixture.editor(), line, "sphere");
    QVERIFY(fixture.window->save());
    QCOMPARE(WindowFixture::read(file), saved);
}

// Where the encoding read cannot hold the text or the editor could not keep
// every character read, Save asks before writing; once written, the file
// holds what the editor shows, and the next Save asks nothing.
void TestScriptEncoding::lossySaveAsksFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QByteArray>("savedAgain");
    const QString latin1Question = "This script was read as Latin-1, which cannot hold every character it holds now.\n"
                                   "Save %1 as UTF-8?";
    QTest::newRow("new character, Cancel: nothing written")
        << latin1Script << notUtf8Warning("%1") << 1 << QString::fromUtf8("€ 5") << latin1Question << "Cancel"
        << latin1Script << QByteArray();
    QTest::newRow("new character, Save: as UTF-8")
        << latin1Script << notUtf8Warning("%1") << 1 << QString::fromUtf8("€ 5") << latin1Question << "Save"
        << QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\n\xe2\x82\xac 5\n")
        << QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\nbox\n");

    const QByteArray separated = "a\xe2\x80\xa9" "b\nbox\n";
    const QString separatorWarning = "%1 holds characters that the editor shows as line breaks (paragraph separators): "
                                     "a save writes line feeds in their place.";
    const QString separatorQuestion = "This script held characters that the editor shows as line breaks (paragraph "
                                      "separators).\nSave %1 with line feeds in their place?";
    QTest::newRow("paragraph separator, Cancel: nothing written")
        << separated << separatorWarning << 2 << "sphere" << separatorQuestion << "Cancel" << separated << QByteArray();
    QTest::newRow("paragraph separator, Save: as a line feed")
        << separated << separatorWarning << 2 << "sphere" << separatorQuestion << "Save"
        << QByteArray("a\nb\nsphere\n") << QByteArray("a\nb\nbox\n");
}

void TestScriptEncoding::lossySaveAsksFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    QFETCH(int, line);
    QFETCH(QString, edit);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, savedAgain);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", bytes);
    fixture.log.clear();
    fixture.window->loadFile(file);
    QCOMPARE(fixture.log.warnings(), QStringList{warning.arg(file)});
    editLine(fixture.editor(), line, edit);

    DialogAnswerer* asked = DialogAnswerer::clickButton(answer);
    QCOMPARE(fixture.window->save(), answer == "Save");
    QVERIFY(asked->answered());
    QCOMPARE(asked->dialogText(), question.arg(file));
    QCOMPARE(WindowFixture::read(file), saved);
    QCOMPARE(fixture.window->getTabInfo().last().unsaved, answer != "Save");
    if (answer == "Save") {
        editLine(fixture.editor(), line, "box");
        QVERIFY(fixture.window->save());
        QCOMPARE(WindowFixture::read(file), savedAgain);
    }
}

RAMIFEX_WINDOW_TEST_MAIN(TestScriptEncoding)
#include "tst_scriptencoding.moc"
