/*
 * Checks how VexelScriptHighlighter colours script text by reading the format ranges that
 * highlighting leaves in each block's layout. Highlighted puts a text into an editor and
 * highlights it at once; lines() then turns each block into "kind@start+length" items and states()
 * lists the blocks' user states, so results compare as plain strings and integers. The
 * table-driven test runs one text per row. The other two change a user state or the text
 * afterwards and look at the same blocks again.
 */
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

#include "Ramifex/GUI/VexelScriptHighlighter.h"

using Ramifex::GUI::VexelScriptHighlighter;

namespace {

// Names a format by what the user sees.
QString kindOf(const QTextCharFormat& format)
{
    // Tested first, so a yellow background wins whatever the text colour is. A format without a
    // background yields a default black brush and falls through.
    if (format.background().color() == QColor(255, 255, 0))
        return "error";
    const QColor colour = format.foreground().color();
    const bool bold = format.fontWeight() == QFont::Bold;
    if (colour == QColor(128, 0, 128) && bold)
        return "keyword";
    if (colour == QColor(128, 128, 0) && bold)
        return "primitive";
    if (colour == QColor(0, 0, 255) && bold)
        return "blue"; // braces, random terms and preprocessor lines
    if (colour == QColor(0, 128, 0) && format.fontWeight() == QFont::Normal)
        return "comment";
    // Carries the colour's name, for example "other(#ff0000)", so that a failing comparison shows
    // what was painted.
    return QString("other(%1)").arg(colour.name());
}

// "kind@start+length" for every coloured range of the block, in order.
QString describe(const QTextBlock& block)
{
    // The highlighter puts its colours into the layout's formats, not into the document's
    // character formats, so this is where they must be read. A line without colours gives an empty
    // string.
    QStringList ranges;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        ranges << QString("%1@%2+%3").arg(kindOf(range.format)).arg(range.start).arg(range.length);
    return ranges.join(' ');
}

struct Highlighted {
    explicit Highlighted(const QString& text) : highlighter(&editor)
    {
        editor.setPlainText(text);
        // Highlights straight away, so layouts and states can be read without running the event
        // loop.
        highlighter.rehighlight();
    }
    QStringList lines() const
    {
        QStringList described;
        for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
            described << describe(b);
        return described;
    }
    // In the rows below a state of 1 means that a block comment is still open at the end of the
    // line, and 0 that none is.
    QList<int> states() const
    {
        QList<int> states;
        for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
            states << b.userState();
        return states;
    }
    // Declared before the highlighter on purpose: the highlighter's constructor is given this
    // editor, and members are destroyed in reverse order, so the editor outlives it.
    QTextEdit editor;
    VexelScriptHighlighter highlighter;
};

} // namespace

class TestVexelScriptHighlighter : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void errorMarkShowsOnceThenNormalColours();
    void openingACommentRecoloursTheLinesBelow();
};

void TestVexelScriptHighlighter::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QList<int>>("states");

    QTest::newRow("keywords, number uncoloured") << "set maxdepth 100"
        << QStringList{"keyword@0+3 keyword@4+8"} << QList<int>{0};
    // "x1" and "sets" only begin with keywords and stay uncoloured. The last token starts at 16
    // and is 13 long, both colons included.
    QTest::newRow("keywords and primitives in any case, whole tokens only") << "SET Box x1 sets Sphere::Shiny"
        << QStringList{"keyword@0+3 primitive@4+3 primitive@16+13"} << QList<int>{0};
    QTest::newRow("primitive forms") << "box sphere::shiny triangle[0,0,0;1,0,0;0,1,0]"
        << QStringList{"primitive@0+3 primitive@4+13 primitive@18+27"} << QList<int>{0};
    // A single colon, an unknown word and a blank inside the triangle's brackets each prevent the
    // colour.
    QTest::newRow("not primitives") << "sphere:shiny mesh triangle[0,0,0; 1,0,0]"
        << QStringList{""} << QList<int>{0};
    // The first term covers 14 characters; the second has no closing bracket and gets nothing.
    QTest::newRow("random terms") << "random[-1,2.5] random[1,2"
        << QStringList{"blue@0+14"} << QList<int>{0};
    QTest::newRow("rule with blanks") << "rule r1 { x 1 box }"
        << QStringList{"keyword@0+4 blue@8+1 keyword@10+1 primitive@14+3 blue@18+1"} << QList<int>{0};
    QTest::newRow("braces touching a primitive") << "rule r1 {box}"
        << QStringList{"keyword@0+4 blue@8+1 primitive@9+3 blue@12+1"} << QList<int>{0};
    QTest::newRow("tabs delimit tokens") << "\tx 2\tbox"
        << QStringList{"keyword@1+1 primitive@5+3"} << QList<int>{0};
    QTest::newRow("preprocessor line as a whole, // has no effect") << "#define size 3 // rule box"
        << QStringList{"blue@0+26"} << QList<int>{0};
    QTest::newRow("line comment") << "box // turn x"
        << QStringList{"primitive@0+3 comment@4+9"} << QList<int>{0};
    QTest::newRow("line comment at the very end") << "box //"
        << QStringList{"primitive@0+3 comment@4+2"} << QList<int>{0};
    QTest::newRow("line comment hides a block comment start") << "box // a /*\nsphere"
        << QStringList{"primitive@0+3 comment@4+7", "primitive@0+6"} << QList<int>{0, 0};
    QTest::newRow("block comment on one line") << "/* note */ box\nbox"
        << QStringList{"comment@0+10 primitive@11+3", "primitive@0+3"} << QList<int>{0, 0};
    QTest::newRow("block comment over three lines") << "x /* start\nmiddle box\nend */ sphere"
        << QStringList{"keyword@0+1 comment@2+8", "comment@0+10", "comment@0+6 primitive@7+6"}
        << QList<int>{1, 1, 0};
    QTest::newRow("opening star does not close") << "/*/ still open\n*/ box"
        << QStringList{"comment@0+14", "comment@0+2 primitive@3+3"} << QList<int>{1, 0};
    // "box" touches the comment and loses its colour, while "sphere" right after the comment
    // starts a new token at 8.
    QTest::newRow("token before a comment is dropped") << "box/*c*/sphere"
        << QStringList{"comment@3+5 primitive@8+6"} << QList<int>{0};
    QTest::newRow("closing delimiter outside a comment is text") << "a*/ box"
        << QStringList{"primitive@4+3"} << QList<int>{0};
    QTest::newRow("block comment inside a preprocessor line") << "#define a /* b\nbox */ box"
        << QStringList{"blue@0+10 comment@10+4", "comment@0+6 primitive@7+3"} << QList<int>{1, 0};
    // The middle line has nothing to paint, yet it must pass the state 1 on, or the third line
    // would not be seen as the end of a comment.
    QTest::newRow("empty line keeps a comment open") << "/*\n\n*/"
        << QStringList{"comment@0+2", "", "comment@0+2"} << QList<int>{1, 1, 0};
}

void TestVexelScriptHighlighter::lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, formats);
    QFETCH(QList<int>, states);
    Highlighted highlighted(text);
    QCOMPARE(highlighted.lines(), formats);
    QCOMPARE(highlighted.states(), states);
}

void TestVexelScriptHighlighter::errorMarkShowsOnceThenNormalColours()
{
    Highlighted highlighted("rule r1 {\n  x 1 box\n}");
    QTextBlock marked = highlighted.editor.document()->findBlockByNumber(1);
    // The user state is the request: the next highlighting of this block paints the whole line, 9
    // characters here, and uses the mark up by leaving -1, Qt's value for a state that was never
    // set.
    marked.setUserState(VexelScriptHighlighter::ErrorMark);
    highlighted.highlighter.rehighlightBlock(marked);
    QCOMPARE(highlighted.lines()[1], QString("error@0+9"));
    QCOMPARE(marked.userState(), -1);

    // With the mark used up, the same call now gives the normal colours and the ordinary state 0.
    highlighted.highlighter.rehighlightBlock(marked);
    QCOMPARE(highlighted.lines()[1], QString("keyword@2+1 primitive@6+3"));
    QCOMPARE(marked.userState(), 0);
}

void TestVexelScriptHighlighter::openingACommentRecoloursTheLinesBelow()
{
    Highlighted highlighted("box\nsphere\ngrid");
    QTextCursor cursor(highlighted.editor.document());
    cursor.insertText("/*");
    // Only the first line was edited. The lines below change because QSyntaxHighlighter goes on to
    // the next block as long as a block's state changes.
    QCOMPARE(highlighted.lines(), QStringList({"comment@0+5", "comment@0+6", "comment@0+4"}));
    QCOMPARE(highlighted.states(), QList<int>({1, 1, 1}));
    cursor.setPosition(0);
    // Removes just the slash. The "*box" that remains is no primitive, so the first line ends up
    // without colour.
    cursor.deleteChar();
    QCOMPARE(highlighted.lines(), QStringList({"", "primitive@0+6", "primitive@0+4"}));
}

QTEST_MAIN(TestVexelScriptHighlighter)
#include "tst_vexelscripthighlighter.moc"
