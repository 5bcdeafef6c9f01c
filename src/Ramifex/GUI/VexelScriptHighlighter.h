#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextEdit;

namespace Ramifex {
namespace GUI {

// Colours a VexelScript editor line by line: keywords, primitives, random
// terms, braces, comments and preprocessor lines. It also paints the line of
// the last failed build yellow until that line is highlighted again.
class VexelScriptHighlighter : public QSyntaxHighlighter {
public:
    // Block states kept by the document for each line.
    enum BlockState {
        NeverHighlighted = -1, // also what an error-marked line gets once shown
        OutsideComment = 0,
        InsideComment = 1,     // a block comment continues on the next line
        ErrorMark = 2          // stored by the Build command
    };

    // Attaches to the editor's document; the document, and so the editor,
    // owns the highlighter.
    explicit VexelScriptHighlighter(QTextEdit* editor);

protected:
    void highlightBlock(const QString& text) override;

private:
    void colourToken(const QString& token, int start);

    QTextCharFormat keywordFormat;
    QTextCharFormat braceFormat;
    QTextCharFormat primitiveFormat;
    QTextCharFormat commentFormat;
    QTextCharFormat errorFormat;
    QTextCharFormat randomFormat;
    QRegularExpression keywordRegExp;
    QRegularExpression primitiveRegExp;
    QRegularExpression randomRegExp;
};

} // namespace GUI
} // namespace Ramifex
