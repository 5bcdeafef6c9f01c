#include "Ramifex/Model/Builder.h"

#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/PrimitiveRule.h"
#include "Ramifex/Model/RuleRef.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/Rendering/Renderer.h"
#include "Ramifex/Model/Rule.h"
#include "Ramifex/Model/RuleSet.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"
#include "VelmoraCore/Misc/ArgumentReader.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProgressDialog>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

using VelmoraCore::Exceptions::Exception;
using VelmoraCore::Logging::INFO;
using VelmoraCore::Logging::WARNING;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;
using VelmoraCore::Misc::ArgumentReader;

namespace Ramifex {
namespace Model {

namespace {

// The dialog gets its events at least this often, so that Cancel answers
// even while the shown percentage stands still.
const qint64 eventIntervalMs = 100;
// Reading the clock after every applied call would cost more than a small
// call itself; it is read after this much work (applied calls plus the
// children they made), which still takes well under the interval.
const int workBetweenClockReads = 64;
// Depth-first, the list of pending calls may well outgrow the object limit
// (one loop of many boxes under a small limit), but not without bound: this
// many calls take about a hundred megabytes.
const qint64 depthFirstPendingFloor = qint64(1) << 20;
// Breadth-first, the room for pending calls that each of the two vectors
// takes at the start, at most: some two hundred megabytes of address space.
const qint64 roomReservedAtOnce = qint64(1) << 21;
// The most entries a vector of pending calls can hold at all.
const qint64 vectorCeiling = (std::numeric_limits<int>::max() - 1024) / qint64(sizeof(RuleState));

QString progressLabel(int generation, int objects, int pending)
{
    return QString("Building objects...\r\n\r\nGeneration: %1\r\nObjects: %2\r\nPending rules: %3")
        .arg(generation)
        .arg(objects)
        .arg(pending);
}

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// Sets a class's shading factors from a value, all or none: a value that
// does not read, or a number that is not finite (which shades every hit on
// the class black), is refused and the factors keep what they had.
bool readClassFactors(const QString& key, const QString& value, std::initializer_list<double*> factors)
{
    ArgumentReader reader(value, QLatin1Char(','));
    std::vector<double> read;
    QStringList kept;
    for (double* factor : factors) {
        double number = 0;
        reader.readDouble(number);
        read.push_back(number);
        kept << numberText(*factor);
    }
    if (!reader.allRead() || !std::all_of(read.begin(), read.end(), [](double v) { return std::isfinite(v); })) {
        reader.warnRefused(key, value, kept.join(','));
        return false;
    }
    auto number = read.begin();
    for (double* factor : factors)
        *factor = *number++;
    return true;
}

// The statement's value read by `read`, or the failure message with the value.
template <typename Read>
auto readOrThrow(const QString& value, const char* message, Read read)
{
    bool ok = false;
    const auto result = read(value, ok);
    if (!ok)
        throw Exception(QString(message).arg(value));
    return result;
}

int toInt(const QString& value, const char* message)
{
    return readOrThrow(value, message, [](const QString& text, bool& ok) { return text.toInt(&ok, 10); });
}

float toFloat(const QString& value, const char* message)
{
    return readOrThrow(value, message, [](const QString& text, bool& ok) { return text.toFloat(&ok); });
}

double toDouble(const QString& value, const char* message)
{
    return readOrThrow(value, message, [](const QString& text, bool& ok) { return text.toDouble(&ok); });
}

// The numbers of a bracketed value written with single spaces between them.
QStringList bracketedParts(QString text)
{
    return text.remove(QLatin1Char('[')).remove(QLatin1Char(']')).split(QLatin1Char(' '));
}

bool toFloats(const QStringList& parts, float* out)
{
    for (int i = 0; i < parts.size(); i++) {
        bool ok = false;
        out[i] = parts[i].toFloat(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// Every rule written in the script, each definition of a name defined more
// than once among them, and the top-level rule first.
QList<const CustomRule*> scriptRulesIn(const RuleSet& ruleSet)
{
    QList<const CustomRule*> rules{ruleSet.getTopLevelRule()};
    for (const Rule* rule : ruleSet.getRules()) {
        if (const auto* custom = dynamic_cast<const CustomRule*>(rule))
            rules.append(custom);
        else if (const auto* ambiguous = dynamic_cast<const AmbiguousRule*>(rule))
            for (const CustomRule* definition : ambiguous->getRules())
                rules.append(definition);
    }
    return rules;
}

bool callsMesh(const QList<const CustomRule*>& rules)
{
    for (const CustomRule* rule : rules) {
        for (const RuleRef* ref : rule->getRuleRefs()) {
            const auto* primitive = dynamic_cast<const PrimitiveRule*>(ref->getRule());
            if (primitive && primitive->getType() == PrimitiveRule::Mesh)
                return true;
        }
    }
    return false;
}

QList<const SetAction*> statementsIn(const QList<const CustomRule*>& rules)
{
    QList<const SetAction*> statements;
    for (const CustomRule* rule : rules) {
        for (const Action& action : rule->getActions()) {
            if (action.getSetAction())
                statements.append(action.getSetAction());
        }
    }
    return statements;
}

// The largest number that a "set maxobjects" statement names, 0 without
// one: no object limit in force during the build can be larger, whichever
// statements run.
qint64 largestObjectLimitIn(const QList<const SetAction*>& statements)
{
    qint64 largest = 0;
    for (const SetAction* statement : statements) {
        bool ok = false;
        const int limit = statement->value.toInt(&ok, 10);
        if (statement->key == "maxobjects" && ok)
            largest = std::max(largest, qint64(limit));
    }
    return largest;
}

// The rules that do nothing at all once their own depth budget is spent (a
// limit, and no rule to retire into), sorted.
QVector<const Rule*> spentRulesDoingNothing(const QList<const CustomRule*>& rules)
{
    QVector<const Rule*> found;
    for (const CustomRule* rule : rules) {
        if (rule->getMaxDepth() != -1 && !rule->getRetirementRule())
            found.append(rule);
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool setsAny(const QList<const SetAction*>& statements, std::initializer_list<const char*> keys)
{
    for (const SetAction* statement : statements) {
        for (const char* key : keys) {
            if (statement->key == QLatin1String(key))
                return true;
        }
    }
    return false;
}

void useCLibraryGenerators(bool cLibrary)
{
    for (VelmoraCore::Math::RandomNumberGenerator* stream : {RandomSources::geometry, RandomSources::color}) {
        if (cLibrary)
            stream->useCLibraryGenerator();
        else
            stream->useMersenneTwister();
    }
}

} // namespace

// The progress dialog of one build and the clock that decides when it gets
// its events.
struct Builder::Progress {
    QProgressDialog dialog;
    int lastPercent = 0;
    QElapsedTimer sinceEvents;
    int workLeft = workBetweenClockReads;
    bool cancelled = false;

    explicit Progress(bool verbose)
        : dialog("Building objects...", "Cancel", 0, 100, nullptr)
    {
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(verbose ? 0 : 4000);
        if (verbose)
            dialog.show();
        dialog.setValue(0);
        sinceEvents.start();
    }

    // Shows a new percentage; a modal dialog processes its events then.
    void show(int percent, int generation, int objects, int pending)
    {
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        dialog.setLabelText(progressLabel(generation, objects, pending));
        dialog.setValue(percent);
    }

    // Called after every applied call with the work it did (itself and the
    // children it made); true once the user pressed Cancel.
    bool cancelledMeanwhile(int work)
    {
        workLeft -= work;
        if (cancelled || workLeft > 0)
            return cancelled;
        workLeft = workBetweenClockReads;
        if (sinceEvents.elapsed() < eventIntervalMs)
            return false;
        // Until the modal dialog shows, no input may reach other windows: a
        // second command must not start inside this build.
        QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
        sinceEvents.start();
        cancelled = dialog.wasCanceled();
        return cancelled;
    }
};

Builder::Builder(Rendering::Renderer* renderTarget, RuleSet* ruleSet, bool verbose)
    : renderTarget(renderTarget), ruleSet(ruleSet), verbose(verbose), colorPool(new ColorPool("RandomHue"))
{
}

Builder::~Builder() = default;

void Builder::build()
{
    objects = 0;
    generation = 0;
    maxTerminated = 0;
    minTerminated = 0;
    pendingLimitHit = false;
    const QList<const CustomRule*> scriptRules = scriptRulesIn(*ruleSet);
    snapshotsNeeded = callsMesh(scriptRules);
    const QList<const SetAction*> statements = statementsIn(scriptRules);
    largestScriptObjectLimit = largestObjectLimitIn(statements);
    // An applied call leaves a trace of its own, even when its rule does
    // nothing, only through its branch seed, the size limits and the
    // generation seed of "set syncrandom".
    inertCallsSkipped = !ruleSet->getRecurseDepth() && !syncRandom && minDim == 0 && maxDim == 0 &&
                        !setsAny(statements, {"syncrandom", "maxsize", "minsize"});
    rulesInertWhenSpent.clear();
    if (inertCallsSkipped)
        rulesInertWhenSpent = spentRulesDoingNothing(scriptRules);
    if (verbose)
        INFO("Starting builder...");

    // Whatever ends the build, the old generator does not outlive it; outside
    // build() no progress is shown and every call is stored.
    struct EndOfBuild {
        Builder& builder;
        ~EndOfBuild()
        {
            if (builder.usesCLibraryGenerator)
                useCLibraryGenerators(false);
            builder.usesCLibraryGenerator = false;
            builder.activeProgress = nullptr;
            builder.inertCallsSkipped = false;
        }
    } endOfBuild{*this};

    stack.clear();
    stack.append(RuleState{ruleSet->getTopLevelRule(), State()});

    Progress shown(verbose);
    activeProgress = &shown;
    if (ruleSet->getRecurseDepth())
        expandDepthFirst(shown);
    else
        expandBreadthFirst(shown);
    // Read before the final value, which resets the dialog's cancel flag.
    userCancelled = shown.dialog.wasCanceled();
    shown.dialog.setValue(100);
    shown.dialog.hide();
    if (verbose)
        logReport();
}

void Builder::logReport() const
{
    if (userCancelled)
        INFO("User terminated.");
    if (objects >= maxObjects) {
        INFO(QString("Terminated because maximum number of objects reached (%1).").arg(maxObjects));
        INFO("Use 'Set MaxObjects' command to increase this number.");
    }
    if (pendingCount() >= maxObjects || pendingLimitHit) {
        INFO(QString("Terminated because the number of pending rules reached (%1).").arg(maxObjects));
        INFO("Use 'Set MaxObjects' command to run for longer time.");
    }
    if (generation == maxGenerations) {
        INFO(QString("Terminated because maximum number of generations reached (%1).").arg(maxGenerations));
        INFO("Use 'Set Maxdepth' command to increase this number.");
    }
    if (maxTerminated != 0)
        INFO(QString("Terminated %1 branches, because the dimension was greater than max size (%2)")
                 .arg(maxTerminated)
                 .arg(numberText(maxDim)));
    if (minTerminated != 0)
        INFO(QString("Terminated %1 branches, because the dimension was less than min size (%2)")
                 .arg(minTerminated)
                 .arg(numberText(minDim)));
}

void Builder::expandBreadthFirst(Progress& progress)
{
    // The two generations alive at once never hold more calls than the
    // bound. Room for all of them from the start spares the copies that
    // growing would make, and the pages that fresh memory for every
    // generation would fault in again and again; pages that stay unused are
    // never touched and cost no memory. A bound beyond reason is left to
    // growth.
    const int room = int(std::min(pendingBound(), roomReservedAtOnce));
    stack.reserve(room);
    nextStack.reserve(room);
    if (syncRandom)
        RandomSources::geometry->getInt();
    inertPending = 0;
    inertNext = 0;
    while (pendingCount() > 0 && generation < maxGenerations && objects < maxObjects &&
           pendingCount() < maxObjects && !pendingLimitHit) {
        const int generationSeed = RandomSources::geometry->getInt();
        double fraction = 0;
        if (maxObjects >= 1)
            fraction = std::max(fraction, double(objects) / maxObjects);
        if (maxGenerations >= 1)
            fraction = std::max(fraction, double(generation) / maxGenerations);
        progress.show(int(fraction * 100), generation, objects, int(pendingCount()));
        if (progress.dialog.wasCanceled())
            return;

        generation++;
        // Cleared, the vector keeps its memory for the generation after next.
        nextStack.clear();
        inertNext = 0;
        for (RuleState& entry : stack) {
            const int childrenBefore = nextStack.size();
            takePending(entry);
            if (syncRandom)
                RandomSources::setSeed(generationSeed);
            applyTakenState();
            if (progress.cancelledMeanwhile(nextStack.size() - childrenBefore + 1))
                return;
        }
        stack.swap(nextStack);
        inertPending = inertNext;
    }
}

void Builder::expandDepthFirst(Progress& progress)
{
    if (maxGenerations > 0)
        ruleSet->setRulesMaxDepth(maxGenerations);

    // The next stack itself is the list of pending calls, the next one last:
    // the children that an application appends are turned round, so that
    // the first child is applied next.
    nextStack.clear();
    nextStack.append(stack.first());
    // The percentage moves only with the objects; most calls send none.
    int objectsShown = -1;
    while (!nextStack.isEmpty() && objects < maxObjects) {
        if (objects != objectsShown) {
            objectsShown = objects;
            progress.show(int(100.0 * objects / maxObjects), generation, objects, nextStack.size());
        }
        if (progress.dialog.wasCanceled())
            return;

        generation++;
        takePending(nextStack.last());
        nextStack.removeLast();
        const int firstChild = nextStack.size();
        applyTakenState();
        std::reverse(nextStack.begin() + firstChild, nextStack.end());
        if (progress.cancelledMeanwhile(nextStack.size() - firstChild + 1))
            return;
    }
}

// The entry is spent once taken: while its rule is applied, its state lives
// in `state`, where the rules and "set seed initial" find it.
void Builder::takePending(RuleState& entry)
{
    state = std::move(entry.state);
    currentRule = entry.rule;
    if (state.seed != 0) {
        RandomSources::setSeed(state.seed);
        state.seed = RandomSources::geometry->getInt();
    }
}

QMap<const Rule*, int> Builder::tableWithBudget(const QMap<const Rule*, int>& table, const Rule* rule, int depth)
{
    // Tables that share their data are equal; an empty table has no node.
    const quintptr identity = table.isEmpty() ? 0 : quintptr(&*table.constBegin());
    BudgetTable& remembered = budgetTables[(identity >> 4) % std::size(budgetTables)];
    if (!remembered.source.isSharedWith(table) || remembered.rule != rule || remembered.depth != depth) {
        remembered.source = table;
        remembered.rule = rule;
        remembered.depth = depth;
        remembered.result = table;
        remembered.result.insert(rule, depth);
    }
    return remembered.result;
}

// The bound is never below an object limit that the build can be under,
// so that it decides nothing that the limits would not decide as well.
qint64 Builder::pendingBound() const
{
    qint64 bound = std::max(qint64(maxObjects), largestScriptObjectLimit);
    if (ruleSet->getRecurseDepth())
        bound = std::max(bound, depthFirstPendingFloor);
    return std::min(bound, vectorCeiling);
}

int Builder::admitPendingCalls(qint64 children)
{
    const bool depthFirst = ruleSet->getRecurseDepth();
    if (pendingLimitHit && !depthFirst)
        return 0;
    const qint64 room = std::max(qint64(0), pendingBound() - nextStack.size() - inertNext);
    if (children <= room)
        return int(children);
    pendingLimitHit = true;
    // Breadth-first, pending calls beyond the bound outnumber any object
    // limit in force when the generation ends, so the generation is the
    // last: none of its children would ever be applied, and storing them
    // would only cost time and memory. The one trace they would have left
    // is the colour stream's position, for the pool colours they would have
    // drawn (with "set rng old", where both streams are the C library's one
    // generator, also the choices among definitions for the rest of the
    // generation).
    // Depth-first, the first children are applied next: as many as fit stay.
    return depthFirst ? int(room) : 0;
}

bool Builder::skipsInertCalls(const Rule* rule, const Rule* callingRule, int newDepth, int calls)
{
    if (!inertCallsSkipped || state.seed != 0 ||
        !std::binary_search(rulesInertWhenSpent.begin(), rulesInertWhenSpent.end(), rule))
        return false;
    int budget = newDepth;
    if (rule != callingRule) {
        const auto found = state.maxDepths.constFind(rule);
        if (found == state.maxDepths.constEnd())
            return false;
        budget = *found;
    }
    if (budget > 0)
        return false;
    inertNext += calls;
    return true;
}

bool Builder::cancelRequested(int work)
{
    return activeProgress && activeProgress->cancelledMeanwhile(work);
}

void Builder::applyTakenState()
{
    if ((maxDim != 0 || minDim != 0) && isOutsideSizeLimits())
        return;
    currentRule->apply(this);
}

bool Builder::isOutsideSizeLimits()
{
    const VelmoraCore::Math::AffineMatrix4f& frame = state.matrix;
    const float dimension = (frame * Vector3f(1, 1, 1) - frame * Vector3f(0, 0, 0)).length();
    if (maxDim != 0 && dimension > maxDim) {
        maxTerminated++;
        return true;
    }
    if (minDim != 0 && dimension < minDim) {
        minTerminated++;
        return true;
    }
    return false;
}

void Builder::setCommand(QString name, QString value)
{
    if (name.toLower().startsWith("raytracer::")) {
        setRaytracerCommand(name, value);
        return;
    }
    static const QHash<QString, Command> commands = {
        {"maxdepth", &Builder::setMaxDepthCommand},
        {"colorpool", &Builder::setColorPoolCommand},
        {"recursion", &Builder::ignoreCommand},
        {"rng", &Builder::setRngCommand},
        {"syncrandom", &Builder::setSyncRandomCommand},
        {"maxsize", &Builder::setMaxSizeCommand},
        {"minsize", &Builder::setMinSizeCommand},
        {"maxobjects", &Builder::setMaxObjectsCommand},
        {"seed", &Builder::setSeedCommand},
        {"background", &Builder::setBackgroundCommand},
        {"scale", &Builder::setScaleCommand},
        {"translation", &Builder::setTranslationCommand},
        {"pivot", &Builder::setPivotCommand},
        {"rotation", &Builder::setRotationCommand},
        {"perspective-angle", &Builder::setPerspectiveAngleCommand},
        {"opengl", &Builder::openGLCommand},
        {"template", &Builder::templateCommand},
    };
    const Command command = commands.value(name, nullptr);
    if (!command)
        throw Exception(QString("Unknown command: %1").arg(name));
    (this->*command)(value);
}

void Builder::setRaytracerCommand(const QString& name, QString value)
{
    const QString key = name.toLower().remove("raytracer::");
    value.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!key.contains("::")) {
        setClassProperty(ruleSet->getDefaultClass(), key, key, value);
        return;
    }
    const QStringList parts = key.split("::");
    const QString& className = parts[0];
    if (!ruleSet->existsPrimitiveClass(className)) {
        WARNING("Trying to set property for unused class: " + className);
        return;
    }
    setClassProperty(ruleSet->getPrimitiveClass(className), parts[1], key, value);
}

void Builder::setClassProperty(PrimitiveClass* primitiveClass, const QString& property, const QString& key,
                               const QString& value)
{
    if (property == "reflection") {
        readClassFactors(key, value, {&primitiveClass->reflection});
    } else if (property == "phong") {
        if (!readClassFactors(key, value,
                              {&primitiveClass->ambient, &primitiveClass->diffuse, &primitiveClass->specular}))
            return;
        const QString values = QString("ambient: %1, diffuse: %2, specular: %3")
                                   .arg(numberText(primitiveClass->ambient))
                                   .arg(numberText(primitiveClass->diffuse))
                                   .arg(numberText(primitiveClass->specular));
        if (primitiveClass->name.isEmpty())
            INFO("Default lightning set to: " + values);
        else
            INFO("Lightning for " + primitiveClass->name + " set to: " + values);
    } else {
        raytracerCommands.append(qMakePair(key, value));
    }
}

void Builder::setMaxDepthCommand(const QString& value)
{
    maxGenerations = toInt(value, "Command 'maxdepth' expected integer parameter. Found: %1");
    if (ruleSet->getRecurseDepth() && maxGenerations > 0)
        ruleSet->setRulesMaxDepth(maxGenerations);
}

void Builder::setColorPoolCommand(const QString& value)
{
    // The new pool is complete before the old one goes, so a rejected
    // description leaves the builder with a working pool.
    colorPool.reset(new ColorPool(value));
}

void Builder::ignoreCommand(const QString&)
{
}

void Builder::setRngCommand(const QString& value)
{
    const QString choice = value.toLower();
    if (choice == "old") {
        useCLibraryGenerators(true);
        usesCLibraryGenerator = true;
        WARNING("Using the old random number generators is an obsolete option.");
    } else if (choice == "new") {
        useCLibraryGenerators(false);
        usesCLibraryGenerator = false;
    } else {
        throw Exception("Command 'set rng' expects either 'old' or 'new' as argument.");
    }
}

void Builder::setSyncRandomCommand(const QString& value)
{
    const QString choice = value.toLower();
    if (choice != "true" && choice != "false")
        throw Exception(QString("Command 'syncrandom' expected either 'true' or 'false'. Found: %1").arg(value));
    syncRandom = choice == "true";
}

void Builder::setMaxSizeCommand(const QString& value)
{
    maxDim = toFloat(value, "Command 'maxsize' expected floating-point parameter. Found: %1");
}

void Builder::setMinSizeCommand(const QString& value)
{
    minDim = toFloat(value, "Command 'minsize' expected floating-point parameter. Found: %1");
}

void Builder::setMaxObjectsCommand(const QString& value)
{
    maxObjects = toInt(value, "Command 'maxobjects' expected integer parameter. Found: %1");
}

void Builder::setSeedCommand(const QString& value)
{
    if (value.toLower() == "initial") {
        if (initialSeed == 0)
            initialSeed = RandomSources::geometry->getInt();
        state.seed = initialSeed;
        return;
    }
    newSeed = toInt(value, "Command 'seed' expected integer parameter or 'initial'. Found: %1");
    RandomSources::setSeed(newSeed);
    seedChanged = true;
}

void Builder::setBackgroundCommand(const QString& value)
{
    QColor color;
    color.setNamedColor(value);
    if (!color.isValid())
        throw Exception(QString("Command 'background' expected a valid color identifier: Found: %1").arg(value));
    renderTarget->setBackgroundColor(Vector3f(color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f));
}

void Builder::setScaleCommand(const QString& value)
{
    renderTarget->setScale(toDouble(value, "Command 'scale' expected floating point parameter. Found: %1"));
}

void Builder::setTranslationCommand(const QString& value)
{
    renderTarget->setTranslation(
        readOrThrow(value, "Command 'translation' expected vector (such as [1 3 -10.1]). Found: %1", parseVector3f));
}

void Builder::setPivotCommand(const QString& value)
{
    renderTarget->setPivot(
        readOrThrow(value, "Command 'pivot' expected vector (such as [1 3 -10.1]). Found: %1", parseVector3f));
}

void Builder::setRotationCommand(const QString& value)
{
    renderTarget->setRotation(readOrThrow(
        value, "Command 'rotation' expected matrix (such as [1 0 0 0 1 0 0 0 1]). Found: %1", parseMatrix4f));
}

void Builder::setPerspectiveAngleCommand(const QString& value)
{
    renderTarget->setPerspectiveAngle(
        toDouble(value, "Command 'perspective-angle' expected floating point parameter. Found: %1"));
}

void Builder::openGLCommand(const QString&)
{
    INFO("Render commands for 'opengl' not impl'ed yet!");
}

void Builder::templateCommand(const QString& value)
{
    renderTarget->callCommand("template", value);
}

Vector3f parseVector3f(QString text, bool& ok)
{
    const QStringList parts = bracketedParts(text);
    float v[3];
    ok = parts.size() == 3 && toFloats(parts, v);
    return ok ? Vector3f(v[0], v[1], v[2]) : Vector3f();
}

Matrix4f parseMatrix4f(QString text, bool& ok)
{
    const QStringList parts = bracketedParts(text);
    float values[9];
    ok = parts.size() == 9 && toFloats(parts, values);
    Matrix4f m;
    if (ok) {
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                m[r + 4 * c] = values[3 * r + c];
    }
    return m;
}

} // namespace Model
} // namespace Ramifex
