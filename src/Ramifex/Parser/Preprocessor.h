#pragma once

#include <QMap>
#include <QString>
#include <QVector>

namespace Ramifex {
namespace Parser {

class GuiParameter;

// The first stage of a build: applies "#define" substitutions line by line,
// turns slider definitions into GuiParameters and replaces random[a,b] terms
// with numbers from a stream seeded for the call, so that one seed always
// gives one text. Reports problems as warnings and never fails.
class Preprocessor {
public:
    Preprocessor() = default;
    // Deletes the slider parameters: the variable editor copies what it needs
    // from them while the preprocessor is alive.
    ~Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    // Returns the lines joined with CR LF, which ends the tokenizer's line
    // comments. Appends to the parameters and never clears them, so use a
    // new preprocessor for every build.
    QString process(const QString& input, int seed);

    QVector<GuiParameter*> getParameters() const { return params; }

    // Replaces the names of `values` in `text`, walking the names in order
    // and starting again after every replacement, so that a value holding
    // other names is expanded further; at most 101 replacements, and never
    // past a length bound. Shared with the variable editor's substitution.
    static QString substitute(QString text, const QMap<QString, QString>& values);

private:
    void readCommand(const QString& line, QMap<QString, QString>& defines);

    QVector<GuiParameter*> params;
};

} // namespace Parser
} // namespace Ramifex
