#pragma once

#include <QByteArray>
#include <QString>

namespace Ramifex {
namespace Model {
namespace Rendering {

// The bounds an XML document from outside must keep before the DOM reader
// may take it. That reader recurses once per element level, to read the
// document, to write it back and to release it, and it holds every entity
// reference expanded in memory; a deeply nested or entity-laden file
// overflows the stack or fills the memory before the reader could refuse
// it. A render template is a few levels deep and small, so the bounds leave
// it ample room.
class XmlDocumentLimits {
public:
    // Reading, writing back and releasing take about 1.3 KB of stack per
    // level: 128 levels need some 170 KB, a third of the smallest thread
    // stacks in use (512 KB) and a fiftieth of the GUI thread's.
    static constexpr int maximumDepth = 128;
    static constexpr qint64 maximumExpandedCharacters = 16 * 1024 * 1024;

    // Whether the document keeps within both bounds. When it does not, the
    // reason and where the first excess starts are given as the DOM reader
    // gives a parse failure. A document that is malformed in another way
    // passes: the DOM reader reports that itself, at the same place.
    static bool check(const QString& document, QString* message, int* line, int* column);
    // The same for a file's bytes, decoded as the DOM reader decodes them.
    static bool check(const QByteArray& content, QString* message, int* line, int* column);
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
