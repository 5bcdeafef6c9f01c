// Times the tokenizer and the parser on generated scripts of 1 000, 10 000
// and 100 000 rules and prints milliseconds per megabyte of script text.
// Lower-casing the whole text is the baseline the figures are compared with,
// since the machine is shared and noisy; equal figures per megabyte across
// the three sizes show that the time grows linearly with the script. The
// same statements written at the top level, without rule definitions, time
// the grammar apart from merging rules into the rule set.

#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

// Every rule uses the main forms of the language: modifiers with a
// retirement rule, transformation lists, loops, colours, a set statement,
// a class-qualified primitive, a triangle and both kinds of comment.
QString generateScript(int rules, bool defineRules)
{
    QString script;
    script.reserve(rules * 260);
    script += "set maxdepth 400\r\nset background #223344\r\nr0\r\n";
    for (int i = 0; i < rules; ++i) {
        const QString next = QString::number((i + 1) % rules);
        if (defineRules)
            script += "rule r" + QString::number(i) + " w 2 md 10 > r" + next + " {\r\n";
        script += "  { x 1 ry 45 s 0.9 hue 10 color #ff8800 } r" + next + " // go on\r\n";
        script += "  3 * { rz 30 b 0.95 } 2 * { y 0.5 a 0.9 } box::shiny\r\n";
        script += "  /* a note */ { matrix 1 0 0 0 1 0 0 0 1 blend red 0.5 } sphere\r\n";
        script += "  set seed 7 triangle[0,0,0; 1,0,0; 0,1,0]\r\n";
        if (defineRules)
            script += "}\r\n";
    }
    return script;
}

double megabytes(const QString& text)
{
    return text.toUtf8().size() / (1024.0 * 1024.0);
}

// The best of a few runs, in milliseconds: the least disturbed by others.
template <typename Work>
double bestOf(int runs, Work work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void parse(const QString& script)
{
    Ramifex::Parser::Tokenizer tokenizer(script);
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet(parser.parseRuleset());
}

void measure(int rules)
{
    const QString script = generateScript(rules, true);
    const double size = megabytes(script);
    const int runs = rules >= 100000 ? 1 : 5;

    int length = 0;
    const double baseline = bestOf(runs, [&] { length += script.toLower().size(); });
    const double tokenize = bestOf(runs, [&] { Ramifex::Parser::Tokenizer tokenizer(script); });
    const double total = bestOf(runs, [&] { parse(script); });
    std::printf("%7d rules %7.2f MB: tokenize %8.1f ms, tokenize+parse %8.1f ms = %6.1f ms/MB"
                " (%5.1f x lower-casing the text)%s\n",
                rules, size, tokenize, total, total / size, total / baseline, length > 0 ? "" : "?");

    const QString statements = generateScript(rules, false);
    const double statementsSize = megabytes(statements);
    const double statementsTotal = bestOf(runs, [&] { parse(statements); });
    std::printf("%7d bodies at top level %7.2f MB: tokenize+parse %8.1f ms = %6.1f ms/MB\n", rules,
                statementsSize, statementsTotal, statementsTotal / statementsSize);
    std::fflush(stdout);
}

} // namespace

int main()
{
    for (int rules : {1000, 10000, 100000})
        measure(rules);
    return 0;
}
