/*
 * Checks XmlHighlighter by turning each line of an editor into a string with one letter per
 * character and comparing it with a pattern that can be read under the text. One colours()
 * overload reads the format ranges of a single block, the other collects the lines of the whole
 * document. The tests attach a highlighter before the text is set and never ask for highlighting
 * themselves, so the colours have to follow from the text changes alone.
 */
#include <QtTest>

#include "Ramifex/GUI/XmlHighlighter.h"

#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

using Ramifex::GUI::XmlHighlighter;

namespace {

// One letter per character: B blue (tag), b dark blue (CDATA), r red
// (attribute name), g dark green (comment), . the editor's default look.
QString colours(const QTextBlock& block)
{
    // A block's length counts its paragraph separator, hence the minus one; an empty line gives an
    // empty string.
    QString letters(block.length() - 1, QLatin1Char('.'));
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // A range may set something other than the text colour. Its characters keep the dot
        // instead of turning into "?".
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush))
            continue;
        const QColor colour = range.format.foreground().color();
        QChar letter = QLatin1Char('?');
        if (colour == QColor(Qt::blue))
            letter = QLatin1Char('B');
        else if (colour == QColor(Qt::darkBlue))
            letter = QLatin1Char('b');
        else if (colour == QColor(Qt::red))
            letter = QLatin1Char('r');
        else if (colour == QColor(Qt::darkGreen))
            letter = QLatin1Char('g');
        for (int i = range.start; i < range.start + range.length && i < letters.length(); ++i)
            letters[i] = letter;
    }
    return letters;
}

QStringList colours(QTextEdit& editor)
{
    QStringList lines;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        lines << colours(block);
    return lines;
}

} // namespace

class TestXmlHighlighter : public QObject {
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void removedOpenerFreesTheLinesBelow();
};

void TestXmlHighlighter::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Red covers the blank and the name, 5 characters; the "=", the quoted value and the ">" are
    // blue again.
    QTest::newRow("element with a quoted attribute")
        << "<p name=\"a b\">box</p>" << QStringList{"BBrrrrrBBBBBBB...BBBB"};
    QTest::newRow("comment over four lines")
        << "x <!-- a\nmiddle\nmore\nend --> <t>"
        << QStringList{"..gggggg", "gggggg", "gggg", "........BBB"};
    // Green stops before the closing "-->", which keeps the default look, and "b=c" outside a tag
    // is not taken for an attribute.
    QTest::newRow("comment on one line") << "<!-- c --> a b=c\n<u>"
                                         << QStringList{"ggggggg.........", "BBB"};
    QTest::newRow("CDATA over three lines")
        << "<p><![CDATA[ a\n<b> c\n]]> <q>" << QStringList{"BBBbbbbbbbbbbb", "bbbbb", "....BBB"};
}

void TestXmlHighlighter::colours()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTextEdit editor;
    new XmlHighlighter(&editor);
    editor.setPlainText(text);
    // The leading :: is needed because the test slot of the same name hides the free functions
    // inside the class.
    QCOMPARE(::colours(editor), expected);
}

// The opening line loses its "<!--": the lines that followed it are tags
// and text again, not a comment.
void TestXmlHighlighter::removedOpenerFreesTheLinesBelow()
{
    QTextEdit editor;
    new XmlHighlighter(&editor);
    editor.setPlainText("<!-- a\n<t>\n<u>");
    QCOMPARE(::colours(editor), (QStringList{"gggggg", "ggg", "ggg"}));
    QTextCursor cursor(editor.document());
    // Selects the four characters of "<!--", which leaves " a" on the first line.
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 4);
    cursor.removeSelectedText();
    QCOMPARE(::colours(editor), (QStringList{"..", "BBB", "BBB"}));
}

QTEST_MAIN(TestXmlHighlighter)
#include "tst_xmlhighlighter.moc"
