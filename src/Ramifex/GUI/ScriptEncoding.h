#pragma once

#include <QByteArray>
#include <QString>

namespace Ramifex {
namespace GUI {

// How the bytes of a script file become the editor's text and back. Scripts
// are UTF-8 (or UTF-16/32 behind a byte order mark). An older script in a
// one-byte encoding does not decode as such; it is read as Latin-1, which
// gives every byte a character of its own, and written back in Latin-1, so
// that a save changes the bytes of no character that the user left alone.
class ScriptEncoding {
public:
    // The codec names for QTextCodec.
    static const QByteArray utf8;
    static const QByteArray latin1;

    struct Decoded {
        QString text;
        // The codec to save the text with: utf8 or latin1.
        QByteArray codec;
    };
    static Decoded decode(const QByteArray& bytes);

    // Whether the codec can write every character of the text.
    static bool canEncode(const QString& text, const QByteArray& codec);
};

} // namespace GUI
} // namespace Ramifex
