#include "Ramifex/GUI/OutputFileName.h"

#include <QDir>
#include <QFileInfo>

namespace Ramifex {
namespace GUI {

namespace {

// A path cut into its folder part (with its trailing separator, as
// written), the name before the last dot and the extension from that dot.
struct PathParts {
    // "out.v2/img.tar.gz" gives "out.v2/", "img.tar" and ".gz".
    explicit PathParts(const QString& path)
    {
        const QString name = QFileInfo(path).fileName();
        folder = path.left(path.length() - name.length());
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        base = dot < 0 ? name : name.left(dot);
        extension = dot < 0 ? QString() : name.mid(dot);
    }

    QString folder;
    QString base;
    QString extension;
};

// The number a name part ends with, read as QString::toInt reads a decimal
// ("7" for " +007"), but of any length; empty when the text is no number.
QString numberIn(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QString();
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    int firstSignificant = 0;
    while (firstSignificant < digits.size() - 1 && digits[firstSignificant] == QLatin1Char('0'))
        ++firstSignificant;
    return digits.mid(firstSignificant);
}

// The next number, counted in its decimal digits so that a name may carry
// any number, however large, without overflow.
QString incremented(QString digits)
{
    int position = digits.size() - 1;
    for (; position >= 0 && digits[position] == QLatin1Char('9'); --position)
        digits[position] = QLatin1Char('0');
    if (position < 0)
        digits.prepend(QLatin1Char('1'));
    else
        digits[position] = QChar(digits[position].unicode() + 1);
    return digits;
}

} // namespace

QString OutputFileName::withoutExtension(const QString& path)
{
    const PathParts parts(path);
    return parts.folder + parts.base;
}

QString OutputFileName::withExtension(const QString& path, const QString& extension)
{
    return withoutExtension(path) + QLatin1Char('.') + extension;
}

QString OutputFileName::unique(const QString& path)
{
    PathParts parts(path);
    QString counter = QStringLiteral("2");
    const int dash = parts.base.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        const QString number = numberIn(parts.base.mid(dash + 1));
        if (!number.isEmpty()) {
            parts.base = parts.base.left(dash);
            counter = number;
        }
    }
    QString candidate = path;
    while (QFileInfo::exists(candidate)) {
        candidate = parts.folder + parts.base + QLatin1Char('-') + counter + parts.extension;
        counter = incremented(counter);
    }
    return candidate;
}

// An existing file passes too; asking about overwriting is left to the caller.
bool OutputFileName::isUsable(const QString& path)
{
    const QFileInfo info(path);
    return !info.fileName().isEmpty() && !info.isDir() && info.absoluteDir().exists();
}

} // namespace GUI
} // namespace Ramifex
