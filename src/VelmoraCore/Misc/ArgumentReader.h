#pragma once

#include <QChar>
#include <QString>

namespace VelmoraCore {
namespace Misc {

// Reads the values of a separator-delimited text one after the other. A bad
// or missing value is reported as a warning, never thrown, so a statement
// with a typo still runs with what could be read. Reads chain:
// `reader.readDouble(a).readDouble(b)`.
class ArgumentReader {
public:
    ArgumentReader(QString text, QChar separator);

    ArgumentReader& readInt(int& out);
    ArgumentReader& readBool(bool& out);
    ArgumentReader& readDouble(double& out);
    ArgumentReader& readFloat(float& out);

    // Whether every value read so far was there and converted; a caller that
    // must not act on a half-read statement checks it after its reads.
    bool allRead() const { return failures == 0; }

    // The warning for a setting's value that is refused while the setting
    // keeps `kept`: it names the first value that was missing or did not
    // read, else it says the value is out of range.
    void warnRefused(const QString& key, const QString& value, const QString& kept) const;
    // The same for a value that read but does not fit.
    static void warnOutOfRange(const QString& key, const QString& value, const QString& kept);

private:
    // Takes the next token off `rest`, counting it and warning when it is empty.
    QString nextToken();
    // `kind` is the reader's own word for what it expected, `plainKind` the
    // one a refusal names.
    void warnNotA(const QString& kind, const QString& token, const QString& plainKind);
    static void warnIgnored(const QString& key, const QString& value, const QString& why, const QString& kept);
    // Converts the next token; a failed conversion warns and yields 0.
    template <typename T, typename Convert>
    ArgumentReader& readNumber(T& out, Convert convert, const char* kind, const char* plainKind);

    QChar separator;
    QString fullText;
    QString rest;
    int count = 0;
    int failures = 0;
    // Why the first value that failed was not read.
    QString firstFailure;
};

} // namespace Misc
} // namespace VelmoraCore
