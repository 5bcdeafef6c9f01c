// Runs any text through the whole pipeline, preprocessor to builder, into a
// renderer that only counts. Exceptions are the pipeline's normal answer to a
// bad script; crashes, hangs and sanitizer reports are findings.

#include "CountingRenderer.h"

#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Exceptions/Exception.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Small limits keep one input fast: the object limit is forced low (the
// script cannot raise it), and a build still running after the budget is
// cancelled through its progress dialog, as a user would.
const char* const objectLimit = "2000";
const int budgetMs = 300;
// One call makes all its loop children at once, however many, before the
// budget can act; scripts whose single calls make more are not built.
const double childrenPerCallLimit = 100000;

double mostChildrenOfOneCall(const Ramifex::Model::CustomRule* rule)
{
    double most = 1;
    for (const Ramifex::Model::Action& action : rule->getActions()) {
        double children = 1;
        for (const Ramifex::Model::TransformationLoop& loop : action.getLoops())
            children *= std::max(1, loop.repetitions);
        most = std::max(most, children);
    }
    return most;
}

bool makesHugeCalls(const Ramifex::Model::RuleSet& ruleSet)
{
    QList<const Ramifex::Model::CustomRule*> definitions;
    for (const Ramifex::Model::Rule* rule : ruleSet.getRules()) {
        if (auto* custom = dynamic_cast<const Ramifex::Model::CustomRule*>(rule))
            definitions << custom;
        else if (auto* ambiguous = dynamic_cast<const Ramifex::Model::AmbiguousRule*>(rule))
            for (const Ramifex::Model::CustomRule* definition : ambiguous->getRules())
                definitions << definition;
    }
    for (const Ramifex::Model::CustomRule* definition : definitions) {
        if (mostChildrenOfOneCall(definition) > childrenPerCallLimit)
            return true;
    }
    return false;
}

void cancelRunningBuild()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
            dialog->cancel();
    }
}

void runPipeline(const QString& script)
{
    Ramifex::Parser::Preprocessor preprocessor;
    QString text = preprocessor.process(script, 1);
    text.replace("maxobjects", "maxobjectz", Qt::CaseInsensitive);
    Ramifex::Parser::Tokenizer tokenizer(text);
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet(parser.parseRuleset());
    ruleSet->resolveNames();
    if (makesHugeCalls(*ruleSet))
        return;

    CountingRenderer renderer;
    renderer.begin();
    Ramifex::Model::Builder builder(&renderer, ruleSet.get(), false);
    builder.setCommand("maxobjects", objectLimit);
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, &cancelRunningBuild);
    budget.start(budgetMs);
    builder.build();
    renderer.end();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ramifex::Model::RandomSources::setSeed(1);
    try {
        runPipeline(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    } catch (const VelmoraCore::Exceptions::Exception&) {
    }
    return 0;
}
