#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextEdit;

namespace Ramifex {
namespace GUI {

// Colours render-template XML in the template editor: comments and CDATA
// sections (which may span lines), tags, attribute names, quoted values and
// content. It does not check that the XML is well formed.
class XmlHighlighter : public QSyntaxHighlighter {
public:
    // Block states: the line leaves a comment or a CDATA section open.
    enum BlockState { InComment = 1, InCData = 2 };

    explicit XmlHighlighter(QTextEdit* parent);

protected:
    void highlightBlock(const QString& text) override;

private:
    // Whether an open section of `state` continues through the whole line;
    // colours it when it does.
    bool continuesSection(const QString& text, int state, const QString& opener, const QString& closer,
                          const QTextCharFormat& format);
    void highlightCharacters(const QString& text);

    QTextCharFormat tagFormat;
    QTextCharFormat cdataFormat;
    QTextCharFormat textFormat;
    QTextCharFormat attributeFormat;
    QTextCharFormat commentFormat;
};

} // namespace GUI
} // namespace Ramifex
