#include "Ramifex/GUI/ScriptFile.h"

#include "VelmoraCore/Misc/RegularFile.h"

#include <QFile>

namespace Ramifex {
namespace GUI {

QString ScriptFile::read(const QString& path, ScriptEncoding::Decoded& script)
{
    QFile file(path);
    // Not in text mode: line ends are taken from the characters, as a byte
    // 13 in UTF-16 may belong to any character.
    const QString refused = VelmoraCore::Misc::RegularFile::open(file);
    if (!refused.isEmpty())
        return refused;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return file.errorString();
    script = ScriptEncoding::decode(bytes);
    return QString();
}

} // namespace GUI
} // namespace Ramifex
