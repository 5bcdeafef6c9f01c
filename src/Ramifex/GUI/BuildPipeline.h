#pragma once

#include "Ramifex/Model/RaytracerCommandList.h"

#include <QString>

#include <memory>

class QWidget;

namespace Ramifex {
namespace Model {
class RuleSet;
namespace Rendering {
class Renderer;
}
} // namespace Model
namespace GUI {

class VariableEditor;

// The road on which the window's commands build the script of a tab into a
// renderer: the preprocessor with the seed, the variables panel (its dock
// shown exactly when the script has sliders), the parser, name resolution,
// and the builder between the renderer's begin and end. Each command decides
// around it what a failure means to the user.
class BuildPipeline {
public:
    BuildPipeline(VariableEditor* variableEditor, QWidget* variablesDock);

    // Throws the ParseError or Exception of the step that fails; the rule
    // set is deleted on every path.
    void run(Model::Rendering::Renderer* renderer, const QString& text, int seed);
    // The front of the road alone, for a command that only checks the
    // script: the parsed rule set, names not yet resolved. `startMessage`
    // is logged once the text is preprocessed.
    std::unique_ptr<Model::RuleSet> parse(const QString& text, int seed, const char* startMessage);

    // The text the parser read, in which a parse error's position counts;
    // set once preprocessing is done.
    const QString& processedText() const { return processed; }
    // What the builder reported, after a run that did not throw.
    bool seedChanged() const { return seedChanged_; }
    int newSeed() const { return newSeed_; }
    const Model::RaytracerCommandList& raytracerCommands() const { return raytracerCommands_; }

private:
    VariableEditor* variableEditor;
    QWidget* variablesDock;
    QString processed;
    bool seedChanged_ = false;
    int newSeed_ = 0;
    Model::RaytracerCommandList raytracerCommands_;
};

} // namespace GUI
} // namespace Ramifex
