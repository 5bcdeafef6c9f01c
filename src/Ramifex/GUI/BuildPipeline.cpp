/*
 * Turns script text into calls on a renderer: parse() takes the text as far as a rule set, and
 * run() resolves its names and builds it. The builder's results reach the members only after the
 * last step, so a run that throws keeps those of the run before, while the processed text may
 * already be the new one.
 */
#include "Ramifex/GUI/BuildPipeline.h"

#include "Ramifex/GUI/VariableEditor.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/Rendering/Renderer.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QWidget>

#include <memory>

namespace Ramifex {
namespace GUI {

BuildPipeline::BuildPipeline(VariableEditor* variableEditor, QWidget* variablesDock)
    : variableEditor(variableEditor), variablesDock(variablesDock)
{
}

std::unique_ptr<Model::RuleSet> BuildPipeline::parse(const QString& text, int seed, const char* startMessage)
{
    Parser::Preprocessor preprocessor;
    processed = preprocessor.process(text, seed);
    bool showGui = false;
    // The panel may return a different text, so the member is written again before the tokenizer
    // reads it: error positions count in this string.
    processed = variableEditor->updateFromPreprocessor(&preprocessor, processed, &showGui);
    variablesDock->setVisible(showGui);
    Parser::Tokenizer tokenizer(processed);
    Parser::VexelScriptParser parser(&tokenizer);
    VelmoraCore::Logging::INFO(startMessage);
    return std::unique_ptr<Model::RuleSet>(parser.parseRuleset());
}

void BuildPipeline::run(Model::Rendering::Renderer* renderer, const QString& text, int seed)
{
    renderer->begin();
    const std::unique_ptr<Model::RuleSet> ruleSet = parse(text, seed, "Started Vexelmont engine...");
    ruleSet->resolveNames();
    Model::Builder builder(renderer, ruleSet.get(), true);
    builder.build();
    renderer->end();
    seedChanged_ = builder.hasSeedChanged();
    newSeed_ = builder.getNewSeed();
    raytracerCommands_ = builder.getRaytracerCommands();
}

} // namespace GUI
} // namespace Ramifex
