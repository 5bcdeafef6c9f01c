#include "Ramifex/Parser/Preprocessor.h"

#include "Ramifex/Parser/FloatParameter.h"
#include "Ramifex/Parser/IntParameter.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <utility>

using VelmoraCore::Logging::INFO;
using VelmoraCore::Logging::WARNING;
using VelmoraCore::Math::RandomNumberGenerator;

namespace Ramifex {
namespace Parser {

namespace {

const int maxSubstitutions = 100;
// Defines that expand into each other without naming themselves double a
// line at every step; a line never grows past this length (or its own, if
// longer), so memory stays bounded within the allowed substitutions.
const qint64 maxLineLength = 1 << 20;
const char* const tooManySubstitutions = "More than 100 recursive preprocessor substitutions... breaking.";

// \s must mean every Unicode space, as it does for the script editor.
QRegularExpression pattern(const char* text)
{
    return QRegularExpression(QString::fromLatin1(text), QRegularExpression::UseUnicodePropertiesOption);
}

// "#define size 0.5 (float:0-1)" is captured as size, 0.5 and 0-1.
const QRegularExpression floatSlider = pattern(R"(^#define\s([^\s]+)\s(.*)\s\(float:([^\s]*)\)$)");
const QRegularExpression intSlider = pattern(R"(^#define\s([^\s]+)\s(.*)\s\(int:([^\s]*)\)$)");
const QRegularExpression plainDefine = pattern(R"(^#define\s([^\s]+)\s(.*)$)");
const QRegularExpression randomTerm = pattern(R"(random\[([-+]?[0-9]*\.?[0-9]+),([-+]?[0-9]*\.?[0-9]+)\])");
// CR LF comes first, so that the pair counts as one line break and does not leave an empty line
// between its halves.
const QRegularExpression lineEnd = pattern("\r\n|\r|\n");

void warnRecursive(const QString& name, const QString& value)
{
    WARNING(QString("#define command is recursive - skipped: %1 -> %2").arg(name, value));
}

double toDouble(const QString& text, bool* ok) { return text.toDouble(ok); }
int toInt(const QString& text, bool* ok) { return text.toInt(ok, 10); }

// Both slider kinds read alike; only the number type and one message differ.
template <typename Parameter, typename Number>
void addSlider(const QRegularExpressionMatch& match, const char* intervalMessage,
               Number (*convert)(const QString&, bool*), QVector<GuiParameter*>& params)
{
    const QString name = match.captured(1);
    const QString defaultText = match.captured(2);
    const QString interval = match.captured(3);
    if (defaultText.contains(name)) {
        warnRecursive(name, defaultText);
        return;
    }
    const QStringList bounds = interval.split('-');
    if (bounds.size() != 2) {
        WARNING("Could not understand #define gui command: " + interval);
        return;
    }
    bool fromOk = false;
    bool toOk = false;
    Number from = convert(bounds[0], &fromOk);
    Number to = convert(bounds[1], &toOk);
    // The number reader takes "nan" and "inf", but a slider cannot move
    // between such ends, nor can a script build on the word it would give.
    if (!fromOk || !toOk || !std::isfinite(from) || !std::isfinite(to)) {
        WARNING(intervalMessage + interval);
        return;
    }
    bool defaultOk = false;
    const Number defaultValue = convert(defaultText, &defaultOk);
    if (!defaultOk || !std::isfinite(defaultValue)) {
        WARNING("Could not parse default argument in #define gui command: " + defaultText);
        return;
    }
    // A slider whose lower end lies above its upper one is pinned to one
    // value; the user meant the range between the two.
    if (from > to) {
        WARNING("Reversed interval in #define gui command, bounds swapped: " + interval);
        std::swap(from, to);
    }
    params.append(new Parameter(name, from, to, defaultValue));
}

// Equal terms in one line get one number; every line draws anew.
QString replaceRandomTerms(QString line, RandomNumberGenerator& stream)
{
    // Searching again from the start lets nested terms resolve from the inside out: once the inner
    // term of random[random[1,2],5] has become 1.5, random[1.5,5] matches in turn.
    for (QRegularExpressionMatch match = randomTerm.match(line); match.hasMatch();
         match = randomTerm.match(line)) {
        const double from = match.captured(1).toDouble();
        const double to = match.captured(2).toDouble();
        // A draw of 0.25 turns random[2,6] into 2 + 4 * 0.25 = 3; the bounds may also be written
        // in falling order.
        const double value = from + (to - from) * stream.getDouble();
        const QString number = QString::number(value, 'g', 6);
        const QString term = match.captured(0);
        INFO(QString("Random number: %1 -> %2 ").arg(term, number));
        line.replace(term, number);
    }
    return line;
}

} // namespace

Preprocessor::~Preprocessor()
{
    qDeleteAll(params);
}

QString Preprocessor::process(const QString& input, int seed)
{
    // One stream serves the whole text, so adding or removing a random term shifts the numbers of
    // the terms after it.
    RandomNumberGenerator stream;
    stream.setSeed(seed);
    QMap<QString, QString> defines;
    QStringList lines = input.split(lineEnd);
    for (QString& line : lines) {
        if (line.startsWith('#'))
            readCommand(line, defines);
        else
            line = replaceRandomTerms(substitute(line, defines), stream);
    }
    return lines.join("\r\n");
}

void Preprocessor::readCommand(const QString& line, QMap<QString, QString>& defines)
{
    // The slider patterns must be tried before the plain one, which matches slider lines too and
    // would take the interval as part of the value.
    QRegularExpressionMatch match = floatSlider.match(line);
    if (match.hasMatch()) {
        addSlider<FloatParameter>(match, "Could not parse float interval in #define gui command: ", &toDouble, params);
        return;
    }
    match = intSlider.match(line);
    if (match.hasMatch()) {
        INFO("INT");
        addSlider<IntParameter>(match, "Could not parse int interval in #define gui command: ", &toInt, params);
        return;
    }
    match = plainDefine.match(line);
    if (match.hasMatch()) {
        const QString name = match.captured(1);
        const QString value = match.captured(2);
        // This looks for the name anywhere in the value, not as a whole word: "#define r red" is
        // skipped because "red" contains "r".
        if (value.contains(name))
            warnRecursive(name, value);
        else
            defines[name] = value;
        return;
    }
    WARNING("Could not understand preprocessor command: " + line);
}

// Names match as bare substrings, and map order decides between overlapping ones: with a = 1 and
// ab = 2, the text "ab" becomes "1b". When a limit stops the loop, the text is returned as far as
// it was expanded.
QString Preprocessor::substitute(QString text, const QMap<QString, QString>& values)
{
    int substitutions = 0;
    auto entry = values.constBegin();
    while (entry != values.constEnd()) {
        if (substitutions > maxSubstitutions) {
            WARNING(tooManySubstitutions);
            break;
        }
        // Overlapping occurrences are counted too, so the length is never
        // underestimated.
        const int occurrences = text.count(entry.key());
        if (occurrences == 0) {
            ++entry;
            continue;
        }
        // Ten characters with two occurrences of a one-letter name and a four-letter value grow to
        // 10 + 2 * 3 = 16. The product is taken in 64 bits, since it may exceed an int before the
        // bound is checked.
        const qint64 grownLength = text.size() + qint64(occurrences) * (entry.value().size() - entry.key().size());
        if (grownLength > qMax<qint64>(maxLineLength, text.size())) {
            WARNING(tooManySubstitutions);
            break;
        }
        text.replace(entry.key(), entry.value());
        ++substitutions;
        entry = values.constBegin();
    }
    return text;
}

} // namespace Parser
} // namespace Ramifex
