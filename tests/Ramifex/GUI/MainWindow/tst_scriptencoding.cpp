#include "WindowFixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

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
    void uneditedSavesChangeOnlyLineEnds_data();
    void uneditedSavesChangeOnlyLineEnds();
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

QString notReadBackWarning(const QString& file)
{
    return file + " does not read back as the bytes it holds: a save changes more than its line ends.";
}

const QString notReadBackQuestion = "This script did not read back as the bytes its file holds: a save changes more "
                                    "than its line ends.\nSave %1 all the same?";

// What opening a file of the fixture table logs.
QStringList openWarnings(const QString& file, bool warned, bool asked)
{
    QStringList warnings;
    if (warned)
        warnings << notUtf8Warning(file);
    if (asked)
        warnings << notReadBackWarning(file);
    return warnings;
}

// Saves the current tab; where `asked`, Save must first ask whether to write
// more than new line ends, and is told to.
bool saveAnswering(WindowFixture& fixture, const QString& file, bool asked)
{
    if (!asked)
        return fixture.window->save();
    // Gone with the save, so that it answers no later dialog if none came.
    const std::unique_ptr<DialogAnswerer> answerer(DialogAnswerer::clickButton("Save"));
    const bool saved = fixture.window->save();
    return saved && answerer->answered() && answerer->dialogText() == notReadBackQuestion.arg(file);
}

} // namespace

void TestScriptEncoding::editedLineIsTheOnlyChange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("warned");
    // Save asks first: the file did not read back as its bytes.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("saved");
    // What a save without an edit writes, and again after the next opening.
    QTest::addColumn<QByteArray>("unedited");
    QTest::newRow("Latin-1") << latin1Script << QString::fromUtf8("// café naïve © 1999\nbox\n") << true << false << 1
                             << QByteArray("// caf\xe9 na\xefve \xa9 1999\nsphere\n") << latin1Script;
    QTest::newRow("UTF-8") << QByteArray("// caf\xc3\xa9\nbox\n") << QString::fromUtf8("// café\nbox\n") << false
                           << false << 1 << QByteArray("// caf\xc3\xa9\nsphere\n")
                           << QByteArray("// caf\xc3\xa9\nbox\n");
    QTest::newRow("UTF-8 cut off inside a character")
        << QByteArray("box\n//\xc3") << QString::fromLatin1("box\n//\xc3") << true << false << 1
        << QByteArray("box\nsphere") << QByteArray("box\n//\xc3");
    QTest::newRow("every byte above ASCII")
        << QByteArray("//\x80\x9f\xff\nbox") << QString::fromLatin1("//\x80\x9f\xff\nbox") << true << false << 1
        << QByteArray("//\x80\x9f\xff\nsphere") << QByteArray("//\x80\x9f\xff\nbox");
    QTest::newRow("NUL bytes, not UTF-8") << bytes("\x89" "ab\n\0\0\nef\n", 10)
                                          << QString::fromLatin1("\x89" "ab\n\0\0\nef\n", 10) << true << false << 0
                                          << bytes("sphere\n\0\0\nef\n", 13) << bytes("\x89" "ab\n\0\0\nef\n", 10);
    QTest::newRow("NUL bytes in UTF-8") << bytes("a\0b\nbox\n", 8) << QString::fromLatin1("a\0b\nbox\n", 8) << false
                                        << false << 1 << bytes("a\0b\nsphere\n", 11) << bytes("a\0b\nbox\n", 8);
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0" "b\nbox\n") << QString::fromUtf8("a\u00a0b\nbox\n") << false
                                    << false << 1 << QByteArray("a\xc2\xa0" "b\nsphere\n")
                                    << QByteArray("a\xc2\xa0" "b\nbox\n");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b\nbox\n") << QString::fromUtf8("a\u2028b\nbox\n")
                                    << false << false << 1 << QByteArray("a\xe2\x80\xa8" "b\nsphere\n")
                                    << QByteArray("a\xe2\x80\xa8" "b\nbox\n");
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xef\xbb\xbf// caf\xc3\xa9\nbox\n") << QString::fromUtf8("// café\nbox\n") << false << false << 1
        << QByteArray("\xef\xbb\xbf// caf\xc3\xa9\nsphere\n") << QByteArray("\xef\xbb\xbf// caf\xc3\xa9\nbox\n");
    // A lone carriage return is an old Mac's line end; the script would be
    // one comment without them.
    QTest::newRow("old Mac line ends")
        << QByteArray("// old mac\r{ s 2 } box\rrule r1 {\r  box\r}\r")
        << QString("// old mac\n{ s 2 } box\nrule r1 {\n  box\n}\n") << false << false << 1
        << QByteArray("// old mac\nsphere\nrule r1 {\n  box\n}\n")
        << QByteArray("// old mac\n{ s 2 } box\nrule r1 {\n  box\n}\n");
    QTest::newRow("line ends of every kind, one after the other")
        << QByteArray("box\r\r\nbox\n\rbox\r\n") << QString("box\n\nbox\n\nbox\n") << false << false << 2
        << QByteArray("box\n\nsphere\n\nbox\n") << QByteArray("box\n\nbox\n\nbox\n");
    QTest::newRow("UTF-16LE with byte order mark")
        << utf16LeScript << QString::fromUtf8("//č\nbox\n") << false << false << 1
        << bytes("\xff\xfe/\0/\0\x0d\x01\n\0s\0p\0h\0e\0r\0e\0\n\0", 24)
        << bytes("\xff\xfe/\0/\0\x0d\x01\n\0b\0o\0x\0\n\0", 18);
    QTest::newRow("UTF-16BE with byte order mark")
        << utf16BeScript << QString::fromUtf8("//č\nbox\n") << false << false << 1
        << bytes("\xfe\xff\0/\0/\x01\x0d\0\n\0s\0p\0h\0e\0r\0e\0\n", 24)
        << bytes("\xfe\xff\0/\0/\x01\x0d\0\n\0b\0o\0x\0\n", 18);
    // Written without its carriage return, the first character would make
    // the mark a UTF-32 one.
    QTest::newRow("UTF-16 lone carriage return")
        << bytes("\xff\xfe\x0d\0\0\0\x0d\x01", 8) << QString("\n") + QChar(0) + QChar(0x010d) << false << false << 0
        << bytes("\xff\xfe" "s\0p\0h\0e\0r\0e\0\n\0\0\0\x0d\x01", 20) << bytes("\xff\xfe\n\0\0\0\x0d\x01", 8);
    QTest::newRow("UTF-16 with half a surrogate pair")
        << bytes("\xff\xfe\x00\xd8\n\0b\0o\0x\0", 12) << QString(QChar(0xd800)) + "\nbox" << false << false << 1
        << bytes("\xff\xfe\x00\xd8\n\0s\0p\0h\0e\0r\0e\0", 18) << bytes("\xff\xfe\x00\xd8\n\0b\0o\0x\0", 12);
    // An odd last byte: read as Latin-1, the 13 of the UTF-16 carriage
    // return becomes a line break of its own.
    QTest::newRow("UTF-16 that does not decode")
        << bytes("\xff\xfe" "a\0\r\0\n\0b\0c", 11) << QString::fromLatin1("\xff\xfe" "a\0\n\0\n\0b\0c", 11) << true
        << true << 2 << bytes("\xff\xfe" "a\0\n\0\nsphere", 13) << bytes("\xff\xfe" "a\0\n\0\n\0b\0c", 11);
    QTest::newRow("UTF-32LE with byte order mark")
        << bytes("\xff\xfe\0\0\x00\xf6\x01\0\n\0\0\0b\0\0\0", 16) << QString::fromUtf8("\xf0\x9f\x98\x80\nb") << false
        << false << 1 << bytes("\xff\xfe\0\0\x00\xf6\x01\0\n\0\0\0s\0\0\0p\0\0\0h\0\0\0e\0\0\0r\0\0\0e\0\0\0", 36)
        << bytes("\xff\xfe\0\0\x00\xf6\x01\0\n\0\0\0b\0\0\0", 16);
    // A code point past the last one and half a surrogate pair, which the
    // UTF-32 reader lets through but no UTF-32 writer writes back.
    QTest::newRow("UTF-32 that holds no characters")
        << bytes("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nbox", 16)
        << QString::fromLatin1("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nbox", 16) << true << false << 1
        << bytes("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nsphere", 19)
        << bytes("\xff\xfe\0\0\0\0\x11\0\x00\xd8\0\0\nbox", 16);
}

void TestScriptEncoding::editedLineIsTheOnlyChange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    QFETCH(bool, asked);
    QFETCH(int, line);
    QFETCH(QByteArray, saved);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", bytes);
    fixture.log.clear();
    fixture.window->loadFile(file);
    QCOMPARE(fixture.editor()->scriptText(), shown);
    QCOMPARE(fixture.log.warnings(), openWarnings(file, warned, asked));

    editLine(fixture.editor(), line, "sphere");
    QVERIFY(saveAnswering(fixture, file, asked));
    QCOMPARE(WindowFixture::read(file), saved);
}

void TestScriptEncoding::uneditedSavesChangeOnlyLineEnds_data()
{
    editedLineIsTheOnlyChange_data();
}

// Opened again, what the first save wrote shows the same and is saved
// unchanged, without a question.
void TestScriptEncoding::uneditedSavesChangeOnlyLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    QFETCH(bool, asked);
    QFETCH(QByteArray, unedited);
    WindowFixture fixture;
    const QString file = fixture.write("old.vxl", bytes);
    fixture.window->loadFile(file);
    QVERIFY(saveAnswering(fixture, file, asked));
    QCOMPARE(WindowFixture::read(file), unedited);

    fixture.log.clear();
    fixture.window->loadFile(file);
    QCOMPARE(fixture.editor()->scriptText(), shown);
    QCOMPARE(fixture.log.warnings(), openWarnings(file, warned, false));
    QVERIFY(fixture.window->save());
    QCOMPARE(WindowFixture::read(file), unedited);
}

// Where the encoding read cannot hold the text or the editor could not keep
// every character read, Save asks before writing; once written, the file
// holds what the editor shows, and the next Save asks nothing.
void TestScriptEncoding::lossySaveAsksFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QByteArray>("savedAgain");
    const QString latin1Question = "This script was read as Latin-1, which cannot hold every character it holds now.\n"
                                   "Save %1 as UTF-8?";
    QTest::newRow("new character, Cancel: nothing written")
        << latin1Script << QStringList{notUtf8Warning("%1")} << 1 << QString::fromUtf8("€ 5") << latin1Question
        << "Cancel" << latin1Script << QByteArray();
    QTest::newRow("new character, Save: as UTF-8")
        << latin1Script << QStringList{notUtf8Warning("%1")} << 1 << QString::fromUtf8("€ 5") << latin1Question
        << "Save" << QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\n\xe2\x82\xac 5\n")
        << QByteArray("// caf\xc3\xa9 na\xc3\xafve \xc2\xa9 1999\nbox\n");

    const QByteArray separated = "a\xe2\x80\xa9" "b\nbox\n";
    const QString separatorWarning = "%1 holds characters that the editor shows as line breaks (paragraph separators): "
                                     "a save writes line feeds in their place.";
    const QString separatorQuestion = "This script held characters that the editor shows as line breaks (paragraph "
                                      "separators).\nSave %1 with line feeds in their place?";
    QTest::newRow("paragraph separator, Cancel: nothing written")
        << separated << QStringList{separatorWarning} << 2 << "sphere" << separatorQuestion << "Cancel" << separated
        << QByteArray();
    QTest::newRow("paragraph separator, Save: as a line feed")
        << separated << QStringList{separatorWarning} << 2 << "sphere" << separatorQuestion << "Save"
        << QByteArray("a\nb\nsphere\n") << QByteArray("a\nb\nbox\n");

    const QByteArray undecoded("\xff\xfe" "a\0\r\0\n\0b\0c", 11);
    QTest::newRow("more than line ends, Cancel: nothing written")
        << undecoded << QStringList{notUtf8Warning("%1"), notReadBackWarning("%1")} << 2 << "sphere"
        << notReadBackQuestion << "Cancel" << undecoded << QByteArray();
}

void TestScriptEncoding::lossySaveAsksFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);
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
    QCOMPARE(fixture.log.warnings(), warnings.replaceInStrings("%1", file));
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
