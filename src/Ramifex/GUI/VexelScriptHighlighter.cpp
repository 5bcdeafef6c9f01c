/*
 * Scans one editor line character by character, gathers a token until a delimiter or the line's
 * end, and paints the token if one of three anchored patterns matches it. The state of the
 * previous line decides whether the scan begins inside a block comment, and the state set at the
 * end passes that on to the next line. A line marked with ErrorMark skips the scan and only gets
 * its background.
 */
#include "Ramifex/GUI/VexelScriptHighlighter.h"

#include <QTextEdit>

namespace Ramifex {
namespace GUI {

namespace {

QTextCharFormat foreground(QColor colour, int weight)
{
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontWeight(weight);
    return format;
}

// Tokens are matched as a whole, in any case.
QRegularExpression wholeToken(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

bool isDelimiter(QChar c)
{
    return c == '{' || c == '}' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

VexelScriptHighlighter::VexelScriptHighlighter(QTextEdit* editor)
    : QSyntaxHighlighter(editor->document())
{
    keywordFormat = foreground(QColor(128, 0, 128), QFont::Bold);
    braceFormat = foreground(QColor(0, 0, 255), QFont::Bold);
    primitiveFormat = foreground(QColor(128, 128, 0), QFont::Bold);
    commentFormat = foreground(QColor(0, 128, 0), QFont::Normal);
    errorFormat.setBackground(QColor(255, 255, 0));
    randomFormat = foreground(QColor(0, 0, 255), QFont::Bold);

    // Because the whole group is anchored, the order of the alternatives does not matter: "h"
    // cannot match the start of "hue".
    keywordRegExp = wholeToken(
        "(set|blend|recursion|maxsize|minsize|translation|pivot|rotation|scale|maxobjects|background|color|rule|"
        "a|alpha|matrix|h|hue|sat|b|brightness|v|x|y|z|rx|ry|rz|s|fx|fy|fz|maxdepth|weight|md|w)");
    primitiveRegExp = wholeToken(
        "(triangle\\[.*\\]|sphere(::\\w+)?|box(::\\w+)?|dot(::\\w+)?|line(::\\w+)?|grid(::\\w+)?)");
    randomRegExp = wholeToken("(random\\[[-+]?[0-9]*\\.?[0-9]+,[-+]?[0-9]*\\.?[0-9]+\\])");
}

void VexelScriptHighlighter::colourToken(const QString& token, int start)
{
    if (token.isEmpty())
        return;
    if (keywordRegExp.match(token).hasMatch())
        setFormat(start, token.length(), keywordFormat);
    if (primitiveRegExp.match(token).hasMatch())
        setFormat(start, token.length(), primitiveFormat);
    // The pattern allows no blank: "random[-1,0.5]" arrives as one token and matches, while
    // "random[-1, 0.5]" is split at the blank before it gets here.
    if (randomRegExp.match(token).hasMatch())
        setFormat(start, token.length(), randomFormat);
}

void VexelScriptHighlighter::highlightBlock(const QString& text)
{
    if (currentBlockState() == ErrorMark) {
        setFormat(0, text.length(), errorFormat);
        // Dropping the mark makes the next highlighting of this line take the normal path.
        setCurrentBlockState(NeverHighlighted);
        return;
    }

    bool inComment = previousBlockState() == InsideComment;
    int commentStart = 0;
    // The "*" of a "/*" opened on this line cannot also close the comment.
    int openingStar = -1;
    const bool preprocessorLine = text.startsWith('#');
    QString token;
    int tokenStart = 0;

    for (int i = 0; i < text.length(); ++i) {
        const QChar c = text[i];
        const QChar before = i > 0 ? text[i - 1] : QChar();
        if (inComment) {
            if (before == '*' && c == '/' && i - 1 != openingStar) {
                setFormat(commentStart, i - commentStart + 1, commentFormat);
                inComment = false;
                token.clear();
                tokenStart = i + 1;
            }
            continue;
        }
        if (before == '/' && c == '*') {
            inComment = true;
            commentStart = i - 1;
            openingStar = i;
            token.clear();
            continue;
        }
        if (preprocessorLine) {
            setFormat(0, text.length(), randomFormat);
            continue;
        }
        if (before == '/' && c == '/') {
            setFormat(i - 1, text.length() - (i - 1), commentFormat);
            break;
        }
        const bool last = i == text.length() - 1;
        // The last character ends a token as a delimiter does, but belongs to it and is added
        // first. In "{ box }" the blank at index 5 hands over "box" with start 2.
        if (isDelimiter(c) || last) {
            if (!isDelimiter(c))
                token += c;
            colourToken(token, tokenStart);
            if (c == '{' || c == '}')
                setFormat(i, 1, braceFormat);
            token.clear();
            tokenStart = i + 1;
            continue;
        }
        token += c;
    }

    if (inComment) {
        setFormat(commentStart, text.length() - commentStart, commentFormat);
        setCurrentBlockState(InsideComment);
    } else {
        setCurrentBlockState(OutsideComment);
    }
}

} // namespace GUI
} // namespace Ramifex
