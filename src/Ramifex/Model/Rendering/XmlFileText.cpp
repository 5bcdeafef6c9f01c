#include "Ramifex/Model/Rendering/XmlFileText.h"

#include <QSysInfo>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

enum Mib { Utf8 = 106, Utf16BE = 1013, Utf16LE = 1014, Utf16 = 1015, Utf32 = 1017, Utf32BE = 1018, Utf32LE = 1019 };

bool startsWith(const QByteArray& bytes, const char* prefix, int size)
{
    return bytes.size() >= size && std::equal(prefix, prefix + size, bytes.constData());
}

// The encoding to read the declaration in: a byte-order mark, or a first
// "<" written in four or two bytes, else UTF-8.
int firstGuess(const QByteArray& bytes)
{
    if (startsWith(bytes, "\0\0\xfe\xff", 4) || startsWith(bytes, "\xff\xfe\0\0", 4))
        return Utf32;
    if (startsWith(bytes, "<\0\0\0", 4))
        return Utf32LE;
    if (startsWith(bytes, "\0\0\0<", 4))
        return Utf32BE;
    if (startsWith(bytes, "\xfe\xff", 2) || startsWith(bytes, "\xff\xfe", 2))
        return Utf16;
    if (startsWith(bytes, "<\0", 2))
        return Utf16LE;
    if (startsWith(bytes, "\0<", 2))
        return Utf16BE;
    return Utf8;
}

// The encoding named in the XML declaration at the start of `text`, or
// nothing when there is none. Found in one pass, however the text goes on.
QString declaredEncoding(const QString& text)
{
    if (!text.startsWith(QLatin1String("<?xml")))
        return QString();
    const int end = text.indexOf(QLatin1Char('>'));
    return end < 0 ? QString() : XmlFileText::encodingNamedIn(text.leftRef(end));
}

// The codec reads values past U+10FFFF as characters: each 32-bit unit, in
// the order the codec took, must be a Unicode scalar value.
bool holdsOnlyScalarValues(const QByteArray& bytes, int mib)
{
    const bool bigEndian = mib == Utf32BE
                           || (mib == Utf32 && startsWith(bytes, "\0\0\xfe\xff", 4))
                           || (mib == Utf32 && !startsWith(bytes, "\xff\xfe\0\0", 4)
                               && QSysInfo::ByteOrder == QSysInfo::BigEndian);
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i + 4 <= bytes.size(); i += 4) {
        const quint32 unit = bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        if (unit > 0x10ffff || (unit >= 0xd800 && unit <= 0xdfff))
            return false;
    }
    return true;
}

bool decodeWith(QTextCodec* codec, const QByteArray& bytes, QString* text)
{
    QTextCodec::ConverterState state;
    *text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    const int mib = codec->mibEnum();
    return (mib != Utf32 && mib != Utf32BE && mib != Utf32LE) || holdsOnlyScalarValues(bytes, mib);
}

} // namespace

QString XmlFileText::encodingNamedIn(const QStringRef& declaration)
{
    const int name = declaration.indexOf(QLatin1String("encoding"));
    if (name < 0)
        return QString();
    const auto isQuote = [&declaration](int i) {
        return declaration.at(i) == QLatin1Char('"') || declaration.at(i) == QLatin1Char('\'');
    };
    const int end = declaration.size();
    int open = name;
    while (open < end && !isQuote(open))
        ++open;
    int close = open + 1;
    while (close < end && !isQuote(close))
        ++close;
    return close < end ? declaration.mid(open + 1, close - open - 1).toString() : QString();
}

QString XmlFileText::decode(const QByteArray& bytes, QString* failure)
{
    QTextCodec* codec = QTextCodec::codecForMib(firstGuess(bytes));
    QString text;
    bool decoded = decodeWith(codec, bytes, &text);
    const QString encoding = declaredEncoding(text);
    if (!encoding.isEmpty()) {
        QTextCodec* declared = QTextCodec::codecForName(encoding.toLatin1());
        if (!declared) {
            *failure = QStringLiteral("it declares the unknown encoding '%1'").arg(encoding);
            return QString();
        }
        if (declared->mibEnum() != codec->mibEnum()) {
            codec = declared;
            decoded = decodeWith(codec, bytes, &text);
            // A declaration must read the same in the encoding it names;
            // one that does not names an encoding the file is not in.
            if (decoded && declaredEncoding(text).compare(encoding, Qt::CaseInsensitive) != 0) {
                *failure = QStringLiteral("its bytes do not match the encoding '%1' that it declares").arg(encoding);
                return QString();
            }
        }
    }
    if (!decoded) {
        *failure = QStringLiteral("it is not valid %1").arg(QString::fromLatin1(codec->name()));
        return QString();
    }
    return text;
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
