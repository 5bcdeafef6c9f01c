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

    // The warning for a setting's value that is refused, unread or out of
    // range, while the setting keeps `kept`.
    static void warnRefused(const QString& key, const QString& value, const QString& kept);

private:
    // Takes the next token off `rest`, counting it and warning when it is empty.
    QString nextToken();
    void warnNotA(const QString& kind, const QString& token);
    // Converts the next token; a failed conversion warns and yields 0.
    template <typename T, typename Convert>
    ArgumentReader& readNumber(T& out, Convert convert, const char* kind);

    QChar separator;
    QString fullText;
    QString rest;
    int count = 0;
    int failures = 0;
};

} // namespace Misc
} // namespace VelmoraCore
