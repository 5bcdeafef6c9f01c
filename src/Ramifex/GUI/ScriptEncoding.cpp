#include "Ramifex/GUI/ScriptEncoding.h"

#include <QTextCodec>
#include <QtEndian>

namespace Ramifex {
namespace GUI {

const QByteArray ScriptEncoding::utf8 = "UTF-8";
const QByteArray ScriptEncoding::latin1 = "ISO-8859-1";

namespace {

// A byte order mark is read and written as the character it is, so that
// the codecs neither drop nor add one on their own.
QString textOf(const QByteArray& bytes, QTextCodec* codec)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

// Qt's UTF-32 writer pads its bytes with four zeros for every character
// beyond U+FFFF, so UTF-32 is written here.
QByteArray utf32BytesOf(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const uint code : text.toUcs4()) {
        const quint32 stored = bigEndian ? qToBigEndian(code) : qToLittleEndian(code);
        bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    return bytes;
}

QByteArray bytesOf(const QString& text, const ScriptEncoding::Format& format)
{
    const QString marked = format.byteOrderMark ? QChar(QChar::ByteOrderMark) + text : text;
    if (format.codec == "UTF-32LE" || format.codec == "UTF-32BE")
        return utf32BytesOf(marked, format.codec == "UTF-32BE");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(format.codec)->fromUnicode(marked.constData(), marked.size(), &state);
}

} // namespace

QString ScriptEncoding::Format::name() const
{
    return codec == latin1 ? QStringLiteral("Latin-1") : QString::fromLatin1(codec);
}

ScriptEncoding::Decoded ScriptEncoding::decode(const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName(utf8));
    QString text = textOf(bytes, codec);
    Format format{codec->name(), text.startsWith(QChar::ByteOrderMark)};
    if (format.byteOrderMark)
        text.remove(0, 1);
    // The decoders let some broken input through (UTF-32 past the last code
    // point or holding half a surrogate pair) and replace the rest; a
    // sequence cut off at the end they leave out. Only bytes that the codec
    // writes back unchanged are read with it.
    if (bytesOf(text, format) != bytes) {
        text = QString::fromLatin1(bytes.constData(), bytes.size());
        format = {latin1, false};
    }
    // Dropped from the characters, not from the bytes, as a byte 13 in
    // UTF-16 or UTF-32 may belong to any character.
    text.remove(QLatin1Char('\r'));
    return {text, format};
}

QByteArray ScriptEncoding::encode(const QString& text, const Format& format)
{
#ifdef Q_OS_WIN
    return bytesOf(QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")), format);
#else
    return bytesOf(text, format);
#endif
}

bool ScriptEncoding::canEncode(const QString& text, const Format& format)
{
    // UTF-8 is where a text goes that its own encoding cannot hold; it
    // writes any text the editor can hold, a stray half of a surrogate pair
    // as a question mark.
    if (format.codec == utf8)
        return true;
    const Format unmarked{format.codec, false};
    return textOf(bytesOf(text, unmarked), QTextCodec::codecForName(format.codec)) == text;
}

} // namespace GUI
} // namespace Ramifex
