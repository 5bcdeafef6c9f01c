#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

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
    // A span that may reach over lines, with its markers, look and block state.
    struct Section {
        const QString& opener;
        const QString& closer;
        const QTextCharFormat* format;
        int state;
    };

    // Comments before CDATA sections.
    std::array<Section, 2> sections() const;
    // Whether an open section continues through the whole line; colours it
    // when it does.
    bool continuesSection(const QString& text, const Section& section);
    void highlightCharacters(const QString& text);

    QTextCharFormat tagFormat;
    QTextCharFormat cdataFormat;
    QTextCharFormat textFormat;
    QTextCharFormat attributeFormat;
    QTextCharFormat commentFormat;
};

} // namespace GUI
} // namespace Ramifex
