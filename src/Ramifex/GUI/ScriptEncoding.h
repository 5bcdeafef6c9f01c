#pragma once

#include <QByteArray>
#include <QString>

namespace Ramifex {
namespace GUI {

// How the bytes of a script file become the editor's text and back, so that
// a save changes the bytes of no character that the user left alone. Scripts
// are UTF-8, or UTF-16/32 behind a byte order mark, and are written back in
// the encoding and with the mark they were read with. An older script in a
// one-byte encoding does not decode as such; it is read as Latin-1, which
// gives every byte a character of its own, and written back in Latin-1.
class ScriptEncoding {
public:
    // The codec names for QTextCodec.
    static const QByteArray utf8;
    static const QByteArray latin1;

    // How a file's text is written.
    struct Format {
        QByteArray codec = utf8;
        bool byteOrderMark = false;

        // The encoding's name, as the user knows it.
        QString name() const;
    };

    struct Decoded {
        // Line ends are line feeds: a CRLF and a lone carriage return are
        // each one.
        QString text;
        Format format;
        // Whether the text, written back in its format, gives the file's
        // bytes again, line ends aside. A file that starts with a UTF-16 or
        // UTF-32 mark but is read as Latin-1 does not: a byte 13 in it may
        // belong to a wide character, where the editor makes it a line break.
        bool savesAsRead = true;
    };
    static Decoded decode(const QByteArray& bytes);
    // The file's bytes for the text, with the platform's line ends.
    static QByteArray encode(const QString& text, const Format& format);

    // Whether the format writes every character of the text so that it
    // reads back the same.
    static bool canEncode(const QString& text, const Format& format);
};

} // namespace GUI
} // namespace Ramifex
