#include "Ramifex/GUI/ScriptEncoding.h"

#include <QTextCodec>

namespace Ramifex {
namespace GUI {

const QByteArray ScriptEncoding::utf8 = "UTF-8";
const QByteArray ScriptEncoding::latin1 = "ISO-8859-1";

ScriptEncoding::Decoded ScriptEncoding::decode(const QByteArray& bytes)
{
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName(utf8));
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    // A sequence cut off at the end counts as broken too.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return {text, utf8};
    return {QString::fromLatin1(bytes), latin1};
}

bool ScriptEncoding::canEncode(const QString& text, const QByteArray& codec)
{
    // UTF-8 writes any text the editor can hold, a stray half of a
    // surrogate pair as a replacement character.
    return codec == utf8 || QTextCodec::codecForName(codec)->canEncode(text);
}

} // namespace GUI
} // namespace Ramifex
