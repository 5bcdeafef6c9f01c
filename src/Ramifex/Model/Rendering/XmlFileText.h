#pragma once

#include <QByteArray>
#include <QString>

namespace Ramifex {
namespace Model {
namespace Rendering {

// Decodes the bytes of an XML file once, so that every reader of the file
// sees the same characters. The encoding follows the file's byte-order mark,
// or the layout of its first "<" in a wide encoding, and then the encoding
// that its XML declaration names, however long that declaration is.
class XmlFileText {
public:
    // The file's text, or, when its bytes do not decode, an empty text and
    // the reason in `failure`: bytes that are not valid in the encoding, an
    // encoding that is unknown, or a declaration that does not read the
    // same in the encoding it names.
    static QString decode(const QByteArray& bytes, QString* failure);

    // The encoding that an XML declaration names: the quoted value after
    // "encoding" in `declaration`, the declaration's text with or without
    // its "<?xml" and "?>". Empty when it names none.
    static QString encodingNamedIn(const QStringRef& declaration);
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
