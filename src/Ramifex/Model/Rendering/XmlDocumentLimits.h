#pragma once

#include <QString>

namespace Ramifex {
namespace Model {
namespace Rendering {

// The bounds an XML document from outside must keep before the DOM reader
// may take it. That reader recurses once per element level, to read the
// document, to write it back and to release it, so a deeply nested file
// overflows the stack before the reader could refuse it. It also expands
// every entity reference in memory, capping only those nested in entities
// and splicing a reference together from a character reference and the
// text after it: a few declarations make it take minutes and gigabytes. A
// render template is a few levels deep and has no use for entities, so the
// bounds are a depth that leaves it ample room and no entity declaration
// at all.
//
// The DOM reader parses with the simple SAX reader; the check runs that same
// reader with handlers of its own, so it sees the document exactly as the
// DOM reader will, and stops it at the first excess: the first level too
// deep, or the first entity declaration, which the reader reports before it
// reads any content that could use the entity.
//
// Writing a document back is bounded as well: the writer escapes each
// markup character of a text or attribute value in place, moving the rest
// of the value each time, so its time grows with the square of a value's
// length. The check adds up the characters those escapes move.
class XmlDocumentLimits {
public:
    // Reading, writing back and releasing take about 1.3 KB of stack per
    // level: 128 levels need some 170 KB, a third of the smallest thread
    // stacks in use (512 KB) and a fiftieth of the GUI thread's.
    static constexpr int maximumDepth = 128;

    // The most a template may hold: bytes of a file, characters of a text,
    // which the template readers check before any parsing.
    // A template is a few kilobytes; at this size the densest markup costs
    // the reader and the writer under half a second and 150 MB.
    static constexpr int maximumSize = 2 * 1024 * 1024;

    // The most characters that escaping the values of a document back may
    // move, a fraction of a second's work. Long texts in CDATA sections and
    // texts of ordinary length with markup characters stay far below it.
    static constexpr qint64 maximumEscapingWork = 10000000000LL;

    // Whether the document keeps within the bounds. When it does not, the
    // reason and the reader's place at the excess are given as the DOM
    // reader gives a parse failure. A document that is malformed in another
    // way passes: the DOM reader reports that itself, at the same place.
    static bool check(const QString& document, QString* message, int* line, int* column);
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
