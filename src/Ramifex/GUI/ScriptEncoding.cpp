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

// CRLF and a lone carriage return, the line ends of Windows and of old Macs,
// each become one line feed, as the editor shows each as one line break.
QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The code units a file is written in, as its byte order mark tells (one
// byte without a mark, or in UTF-8). Its line ends are counted in them, also
// where it does not decode.
class CodeUnits {
public:
    // `codec`: the one the file's mark names.
    explicit CodeUnits(const QByteArray& codec)
        : width(codec.startsWith("UTF-32") ? 4 : codec.startsWith("UTF-16") ? 2 : 1), bigEndian(codec.endsWith("BE"))
    {
    }

    // The bytes with CRLF and a lone carriage return each made a line feed,
    // counted in whole units; bytes after the last whole unit are kept.
    QByteArray withLineFeeds(const QByteArray& bytes) const
    {
        QByteArray result;
        result.reserve(bytes.size());
        const int whole = bytes.size() - bytes.size() % width;
        for (int at = 0; at < whole; at += width) {
            if (valueAt(bytes, at) != '\r')
                result.append(bytes.constData() + at, width);
            else if (at + width >= whole || valueAt(bytes, at + width) != '\n')
                result.append(lineFeed());
        }
        return result.append(bytes.constData() + whole, bytes.size() - whole);
    }

private:
    quint32 valueAt(const QByteArray& bytes, int at) const
    {
        quint32 value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | quint8(bytes[at + (bigEndian ? i : width - 1 - i)]);
        return value;
    }

    QByteArray lineFeed() const
    {
        QByteArray unit(width, '\0');
        unit[bigEndian ? width - 1 : 0] = '\n';
        return unit;
    }

    const int width;
    const bool bigEndian;
};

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
    // Taken from the characters, not from the bytes, as a byte 13 in UTF-16
    // or UTF-32 may belong to any character.
    text = withLineFeeds(text);
    const bool savesAsRead = bytesOf(text, format) == CodeUnits(codec->name()).withLineFeeds(bytes);
    return {text, format, savesAsRead};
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
