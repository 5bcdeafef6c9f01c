#include "VelmoraCore/Misc/ArgumentReader.h"

#include "VelmoraCore/Logging/Logging.h"

using namespace VelmoraCore::Logging;

namespace VelmoraCore {
namespace Misc {

ArgumentReader::ArgumentReader(QString text, QChar separator)
    : separator(separator), fullText(text), rest(text)
{
}

QString ArgumentReader::nextToken()
{
    ++count;
    const int at = rest.indexOf(separator);
    QString token;
    if (at < 0) {
        token = rest;
        rest.clear();
    } else {
        token = rest.left(at);
        rest = rest.mid(at + 1);
    }
    if (token.isEmpty())
        WARNING(QString("Expected argument number %1 for %2").arg(count).arg(fullText));
    return token;
}

void ArgumentReader::warnNotA(const QString& kind, const QString& token) const
{
    WARNING(QString("Expected argument number %1 to be %2. Found: %3").arg(count).arg(kind).arg(token));
}

ArgumentReader& ArgumentReader::readInt(int& out)
{
    const QString token = nextToken();
    bool ok = false;
    out = token.toInt(&ok);
    if (!ok)
        warnNotA("an integer", token);
    return *this;
}

ArgumentReader& ArgumentReader::readDouble(double& out)
{
    const QString token = nextToken();
    bool ok = false;
    out = token.toDouble(&ok);
    if (!ok)
        warnNotA("an double", token);
    return *this;
}

ArgumentReader& ArgumentReader::readFloat(float& out)
{
    const QString token = nextToken();
    bool ok = false;
    out = token.toFloat(&ok);
    if (!ok)
        warnNotA("an float", token);
    return *this;
}

ArgumentReader& ArgumentReader::readBool(bool& out)
{
    const QString token = nextToken();
    const QString word = token.toLower();
    if (word == "true")
        out = true;
    else if (word == "false")
        out = false;
    else
        warnNotA("either true or false", token);
    return *this;
}

} // namespace Misc
} // namespace VelmoraCore
