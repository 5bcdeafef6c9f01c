/*
 * Colours XML by painting spans and then correcting them. A line lying wholly inside an open
 * comment or CDATA section is painted in one go; other lines are walked character by character,
 * with markers recognised at their last character and the rest coloured by a few flags for tag,
 * attribute and quotes. The block state carries an open section from line to line, so it has to be
 * set or cleared whenever a section opens, continues or ends.
 */
#include "Ramifex/GUI/XmlHighlighter.h"

#include <QTextEdit>

namespace Ramifex {
namespace GUI {

namespace {

// Section holds references to these four strings, so they have to outlive each Section built from
// them.
const QString commentOpener = QStringLiteral("<!--");
const QString commentCloser = QStringLiteral("-->");
const QString cdataOpener = QStringLiteral("<![CDATA[");
const QString cdataCloser = QStringLiteral("]]>");

QTextCharFormat foreground(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

// Whether the marker ends at position i of the text.
bool endsAt(const QString& text, int i, const QString& marker)
{
    // For "a<!--" and i = 4 the start is 4 - 4 + 1 = 1; a negative start means that the text so
    // far is shorter than the marker.
    const int start = i - marker.length() + 1;
    return start >= 0 && text.midRef(start, marker.length()) == marker;
}

} // namespace

XmlHighlighter::XmlHighlighter(QTextEdit* parent)
    : QSyntaxHighlighter(parent),
      tagFormat(foreground(Qt::blue)),
      cdataFormat(foreground(Qt::darkBlue)),
      attributeFormat(foreground(Qt::red)),
      commentFormat(foreground(Qt::darkGreen))
{
}

std::array<XmlHighlighter::Section, 2> XmlHighlighter::sections() const
{
    return {{{commentOpener, commentCloser, &commentFormat, InComment},
             {cdataOpener, cdataCloser, &cdataFormat, InCData}}};
}

bool XmlHighlighter::continuesSection(const QString& text, const Section& section)
{
    // A line that no longer opens the section must not keep the state of
    // its last highlighting, or the lines below would stay coloured.
    if (previousBlockState() != section.state && currentBlockState() == section.state
        && !text.contains(section.opener))
        setCurrentBlockState(0);
    // A line that holds the closer is left to highlightCharacters(), which finds where the section
    // ends and clears the state.
    if (previousBlockState() == section.state && !text.contains(section.closer)) {
        setFormat(0, text.length(), *section.format);
        setCurrentBlockState(section.state);
        return true;
    }
    return false;
}

void XmlHighlighter::highlightBlock(const QString& text)
{
    for (const Section& section : sections())
        if (continuesSection(text, section))
            return;
    highlightCharacters(text);
}

void XmlHighlighter::highlightCharacters(const QString& text)
{
    const int length = text.length();
    bool started = false;
    bool quoted = false;
    bool inTag = false;
    bool inAttribute = false;
    // The markers' own characters passed through the character rules
    // before the marker was complete; what a section holds is no markup.
    auto forgetMarkup = [&]() { quoted = inTag = inAttribute = false; };
    // Each opener is looked for before its closer.
    const std::array<Section, 2> spans = sections();
    auto closeSection = [&](int from) {
        setFormat(from, length - from, textFormat);
        if (currentBlockState() != 0)
            setCurrentBlockState(0);
        started = false;
        forgetMarkup();
    };
    for (int i = 0; i < length; ++i) {
        bool closed = false;
        for (const Section& section : spans) {
            if (endsAt(text, i, section.opener)) {
                const int from = i - section.opener.length() + 1;
                // Paints to the line's end at once, and a closer later takes the rest back. In
                // "a<!--b-->" the opener paints from index 1, the closer is complete at index 8
                // and resets from index 6, so "<!--b" keeps the comment colour.
                setFormat(from, length - from, *section.format);
                setCurrentBlockState(section.state);
                started = true;
                forgetMarkup();
            }
            if (endsAt(text, i, section.closer)) {
                closeSection(i - section.closer.length() + 1);
                closed = true;
                break;
            }
        }
        // The closer's last character already has its format, and characters of an open section
        // must not be read as markup.
        if (closed || started)
            continue;
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // Inside quotes a blank or "=" is part of the value. In <a b="c d"> the first blank starts
        // the attribute colour, "=" ends it, and the blank between c and d changes nothing.
        if (!quoted) {
            if (c == QLatin1Char('<')) {
                inTag = true;
                inAttribute = false;
            } else if (c == QLatin1Char(' ')) {
                inAttribute = true;
            } else if (c == QLatin1Char('=')) {
                inAttribute = false;
            }
        }
        if (!inTag)
            setFormat(i, 1, textFormat);
        else
            setFormat(i, 1, inAttribute ? attributeFormat : tagFormat);
        // Cleared only after colouring, so that the ">" itself still gets the tag format.
        if (c == QLatin1Char('>'))
            inTag = false;
    }
}

} // namespace GUI
} // namespace Ramifex
