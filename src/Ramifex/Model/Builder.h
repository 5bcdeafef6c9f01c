#pragma once

#include "Ramifex/Model/RaytracerCommandList.h"
#include "Ramifex/Model/RuleState.h"
#include "Ramifex/Model/State.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

namespace Ramifex {
namespace Model {

class ColorPool;
class PrimitiveClass;
class Rule;
class RuleSet;
namespace Rendering {
class Renderer;
}

// Expands a resolved rule set from its top-level rule into primitive, colour
// and camera calls on a renderer, within the limits that the script's "set"
// statements choose. Lives on its caller's stack for one build.
class Builder {
public:
    Builder(Rendering::Renderer* renderTarget, RuleSet* ruleSet, bool verbose);
    ~Builder();

    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Runs the whole expansion. Limits and Cancel end it normally; exceptions
    // of "set" statements and colour pools pass through to the caller.
    void build();

    // Executes one "set" statement; throws VelmoraCore::Exceptions::Exception.
    void setCommand(QString name, QString value);

    // What the rules use while a pending call is applied.
    State& getState() { return state; }
    QVector<RuleState>& getNextStack() { return nextStack; }
    // How many of `children` new pending calls an action may append to the
    // next stack (the first ones, in their order); fewer than asked once the
    // pending calls reach their bound.
    int admitPendingCalls(qint64 children);
    // Breadth-first, pending calls that would do nothing at all when applied
    // (their rule's own depth budget spent, no rule to retire into, no branch
    // seed) are counted, not stored: true when these `calls` of `rule`, made
    // from the current state with `callingRule`'s budget set to `newDepth`
    // (none when it is null), are such calls and have been counted.
    bool skipsInertCalls(const Rule* rule, const Rule* callingRule, int newDepth, int calls);
    // For an action that makes many children at once: gives the progress
    // dialog its events when they are due, and tells whether the user
    // pressed Cancel; `work` is what was done since the last call.
    bool cancelRequested(int work);
    ColorPool* getColorPool() const { return colorPool.get(); }
    // Whether any call of the rule set draws a mesh, the one reader of the
    // parent snapshots that children made under transformation lists carry.
    bool needsSnapshots() const { return snapshotsNeeded; }
    // `table` with `rule`'s budget set to `depth`. The states of one
    // generation mostly hold one and the same table, so the result is
    // remembered and handed out again, shared, instead of made anew.
    QMap<const Rule*, int> tableWithBudget(const QMap<const Rule*, int>& table, const Rule* rule, int depth);
    Rendering::Renderer* getRenderer() const { return renderTarget; }
    void increaseObjectCount() { objects++; }

    // Results, read by the caller after build().
    bool wasCancelled() const { return userCancelled; }
    int getObjectCount() const { return objects; }
    bool hasSeedChanged() const { return seedChanged; }
    int getNewSeed() const { return newSeed; }
    const RaytracerCommandList& getRaytracerCommands() const { return raytracerCommands; }

private:
    struct Progress;
    struct BudgetTable {
        QMap<const Rule*, int> source;
        const Rule* rule = nullptr;
        int depth = 0;
        QMap<const Rule*, int> result;
    };

    using Command = void (Builder::*)(const QString& value);

    void expandBreadthFirst(Progress& progress);
    void expandDepthFirst(Progress& progress);
    void takePending(RuleState& entry);
    void applyTakenState();
    bool isOutsideSizeLimits();
    qint64 pendingBound() const;
    // Breadth-first, the pending calls of the current generation, stored or not.
    qint64 pendingCount() const { return stack.size() + inertPending; }
    void logReport() const;

    void setRaytracerCommand(const QString& name, QString value);
    void setClassProperty(PrimitiveClass* primitiveClass, const QString& property, const QString& key,
                          const QString& value);
    void setMaxDepthCommand(const QString& value);
    void setColorPoolCommand(const QString& value);
    void ignoreCommand(const QString& value);
    void setRngCommand(const QString& value);
    void setSyncRandomCommand(const QString& value);
    void setMaxSizeCommand(const QString& value);
    void setMinSizeCommand(const QString& value);
    void setMaxObjectsCommand(const QString& value);
    void setSeedCommand(const QString& value);
    void setBackgroundCommand(const QString& value);
    void setScaleCommand(const QString& value);
    void setTranslationCommand(const QString& value);
    void setPivotCommand(const QString& value);
    void setRotationCommand(const QString& value);
    void setPerspectiveAngleCommand(const QString& value);
    void openGLCommand(const QString& value);
    void templateCommand(const QString& value);

    State state;
    bool userCancelled = false;
    QVector<RuleState> stack;
    QVector<RuleState> nextStack;
    Rendering::Renderer* renderTarget;
    RuleSet* ruleSet;
    bool verbose;
    int maxGenerations = 1000;
    int maxObjects = 100000;
    int objects = 0;
    int newSeed = 0;
    bool seedChanged = false;
    float minDim = 0;
    float maxDim = 0;
    bool syncRandom = false;
    int initialSeed = 0;
    Rule* currentRule = nullptr;
    std::unique_ptr<ColorPool> colorPool;
    RaytracerCommandList raytracerCommands;

    // Set by "set rng old"; the streams go back to the twister when the build
    // ends, so the old generator never outlives the build that asked for it.
    bool usesCLibraryGenerator = false;
    // Counters of one build, read by the end report.
    int generation = 0;
    int maxTerminated = 0;
    int minTerminated = 0;
    // Set once an action was refused pending calls.
    bool pendingLimitHit = false;
    // The largest object limit that a "set maxobjects" of the rule set names.
    qint64 largestScriptObjectLimit = 0;
    // Whether calls that would do nothing are counted instead of stored; the
    // rules whose calls do nothing once their budget is spent; how many such
    // calls the current and the next generation hold.
    bool inertCallsSkipped = false;
    // Sorted: a binary search finds a rule sooner than a hash would.
    QVector<const Rule*> rulesInertWhenSpent;
    qint64 inertPending = 0;
    qint64 inertNext = 0;
    // The progress of the build under way, null outside build().
    Progress* activeProgress = nullptr;
    bool snapshotsNeeded = true;
    // Tables with a budget set, by their source table. Depth-first, the
    // tables of the levels above the call being applied take turns, so
    // enough of them for a few dozen levels are remembered at once.
    BudgetTable budgetTables[64];
};

// Readers of the vector and matrix values of "set" statements.
VelmoraCore::Math::Vector3f parseVector3f(QString text, bool& ok);
VelmoraCore::Math::Matrix4f parseMatrix4f(QString text, bool& ok);

} // namespace Model
} // namespace Ramifex
