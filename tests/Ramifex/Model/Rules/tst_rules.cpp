/*
 * Checks how rules and actions turn a call into child calls and draw calls. A Harness joins a rule
 * set, a builder and a recording renderer; a test sets the builder's state, applies one rule or
 * action and looks at the children left on the builder's next stack, or at the lines the renderer
 * recorded. Its expand method repeats this over generations to follow the depth budgets. Where a
 * child's rule is compared or applied, resolveNames has to run first. Tests with random draws seed
 * RandomSources twice, once to predict the draws and once to run them.
 */
#include "support/CapturingLogger.h"
#include "support/RecordingRenderer.h"

#include "Ramifex/Model/Action.h"
#include "Ramifex/Model/AmbiguousRule.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/CustomRule.h"
#include "Ramifex/Model/PrimitiveRule.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/TriangleRule.h"
#include "VelmoraCore/Exceptions/Exception.h"

#include <QtTest>

#include <cmath>

using namespace Ramifex::Model;
using RamifexTest::CapturingLogger;
using RamifexTest::RecordingRenderer;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {

// Rotations take radians. The rounded constant does no harm, since the expected values are built
// from the same transformations.
const double degree = 3.14159265 / 180;

// A rule set, a recording renderer and a builder whose state the test sets
// before applying one rule or action, as the builder would before it applies
// a pending call.
struct Harness {
    RecordingRenderer renderer;
    RuleSet ruleSet;
    // Declared last because it takes the addresses of the two members above, which are built
    // before it and destroyed after it.
    Builder builder{&renderer, &ruleSet, false};

    // A script rule "name md limit > retirement { calls }", added to the set.
    CustomRule* addRule(const QString& name, int maxDepth, const QStringList& calls, const QString& retirement = {},
                        double weight = 1)
    {
        // A second rule under a name already taken does not replace the first: rule(name) then
        // gives the rule that chooses between them. The pointer returned here stays the single new
        // rule, which is what later changes to it need.
        auto rule = new CustomRule(name);
        rule->setMaxDepth(maxDepth);
        rule->setWeight(weight);
        for (const QString& call : calls)
            rule->appendAction(Action(call));
        if (!retirement.isEmpty())
            rule->setRetirementRule(retirement);
        ruleSet.addRule(rule);
        return rule;
    }

    // Gives the first rule of that name, or null if the set has none.
    Rule* rule(const QString& name) const
    {
        for (Rule* rule : ruleSet.getRules()) {
            if (rule->getName() == name)
                return rule;
        }
        return nullptr;
    }

    // The children that one application makes.
    QVector<RuleState> apply(Rule* rule, const State& state)
    {
        // The stack is emptied first, so the result holds the children of this application alone.
        // It is returned by value and outlives the next call. The renderer's lines are not cleared
        // and add up over several calls.
        builder.getNextStack().clear();
        builder.getState() = state;
        rule->apply(&builder);
        return builder.getNextStack();
    }

    // Applies an action outside any rule. With a calling rule the children record newDepth as its
    // remaining budget, exactly as given and without a look at the rule's own limit; with null
    // nothing is recorded. The snapshot is new for each call, so siblings share one only when a
    // whole rule is applied.
    QVector<RuleState> apply(const Action& action, const State& state, Rule* callingRule = nullptr, int newDepth = 0)
    {
        builder.getNextStack().clear();
        builder.getState() = state;
        SharedPreviousState snapshot;
        action.apply(&builder, callingRule, newDepth, snapshot);
        return builder.getNextStack();
    }

    // Expands generation by generation from one call of the rule and returns
    // the names of the draw calls in order.
    QStringList expand(const QString& name, int generations)
    {
        ruleSet.resolveNames();
        QVector<RuleState> pending{RuleState{rule(name), State()}};
        // A primitive draws in the generation after the one that called it. A rule that calls a
        // box and itself therefore gives six boxes in seven generations.
        for (int generation = 0; generation < generations && !pending.isEmpty(); generation++) {
            QVector<RuleState> next;
            // The entry's state travels with it, including the depth budgets, so the branches do
            // not use up each other's budget.
            for (const RuleState& entry : pending)
                next += apply(entry.rule, entry.state);
            pending = next;
        }
        QStringList names;
        for (const QString& line : renderer.drawLines())
            names << line.section(' ', 0, 0);
        return names;
    }
};

QStringList repeated(int times, const QString& text)
{
    QStringList list;
    for (int i = 0; i < times; i++)
        list << text;
    return list;
}

// The frame after each loop's transformation is applied its counter's
// number of times, in loop order, as products in the same order.
Matrix4f expectedMatrix(const QVector<TransformationLoop>& loops, const QVector<int>& counters)
{
    Matrix4f m;
    for (int i = 0; i < loops.size(); i++) {
        // Multiplied from the right, loop by loop: counters {2, 1} for a shift x and a turn ry
        // give x * x * ry. The other order would turn the shift as well.
        for (int n = 0; n < counters[i]; n++)
            m = m * loops[i].transformation.matrix;
    }
    return m;
}

} // namespace

using Loops = QVector<TransformationLoop>;
using Counters = QVector<QVector<int>>;
// The data tables keep their values in QVariant, so both types must be declared as metatypes. The
// macro has to stand outside any namespace, and the aliases are therefore global.
Q_DECLARE_METATYPE(Loops)
Q_DECLARE_METATYPE(Counters)

class TestRules : public QObject {
    Q_OBJECT

private slots:
    void actionChildrenInOdometerOrder_data();
    void actionChildrenInOdometerOrder();
    void childrenCarryBudgetAndSnapshot();
    void manyLoopsOfOneRepetition();
    void siblingsTakeTheParentFrameAsSnapshot();
    void loopChildrenMatchRepeatedApplication();
    void poolColoursAreDrawnAtEveryApplication();
    void setActionRunsTheStatement();
    void depthBudgets_data();
    void depthBudgets();
    void retirementGivesTheBudgetBack();
    void weightedChoice();
    void choiceWithoutReachableTotalTakesTheLast();
    void primitivesDraw_data();
    void primitivesDraw();
    void unknownPrimitiveTypeWarns();
    void ruleRefsInOrder();
};

void TestRules::actionChildrenInOdometerOrder_data()
{
    QTest::addColumn<Loops>("loops");
    QTest::addColumn<Counters>("children");

    const Transformation x = Transformation::createX(1);
    const Transformation ry = Transformation::createRY(90 * degree);
    QTest::newRow("one loop of one") << Loops{{1, x}} << Counters{{1}};
    // Three times two repetitions give six children. The first counter runs from 1 to 3 before the
    // second one moves, like the wheels of an odometer turned by the first wheel.
    QTest::newRow("first loop fastest")
        << Loops{{3, x}, {2, ry}} << Counters{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    QTest::newRow("zero repetitions still apply once") << Loops{{0, x}} << Counters{{1}};
    // Zero and negative counts act as one. The middle loop therefore adds its turn to all four
    // children but does not multiply their number.
    QTest::newRow("negative repetitions in the middle")
        << Loops{{2, x}, {-2, ry}, {2, x}} << Counters{{1, 1, 1}, {2, 1, 1}, {1, 1, 2}, {2, 1, 2}};
    // Only the second and the fifth loop repeat, so there are 2 * 3 children. The single loops
    // keep the counter 1, yet their transformations must still be applied at their place in the
    // order.
    QTest::newRow("single loops around repeated ones")
        << Loops{{1, ry}, {2, x}, {1, ry}, {1, x}, {3, ry}, {1, x}}
        << Counters{{1, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1}, {1, 1, 1, 1, 2, 1},
                    {1, 2, 1, 1, 2, 1}, {1, 1, 1, 1, 3, 1}, {1, 2, 1, 1, 3, 1}};
}

void TestRules::actionChildrenInOdometerOrder()
{
    QFETCH(Loops, loops);
    QFETCH(Counters, children);

    Harness h;
    Action action("box");
    for (const TransformationLoop& loop : loops)
        action.addTransformationLoop(loop);
    // resolveNames works through the rules of the set, so the action has to be in one of them. The
    // local action applied below must see the resolved rule too, or the comparison with the box
    // would fail.
    h.ruleSet.getTopLevelRule()->appendAction(action);
    h.ruleSet.resolveNames();

    const QVector<RuleState> made = h.apply(action, State());
    QCOMPARE(made.size(), children.size());
    for (int i = 0; i < made.size(); i++) {
        QCOMPARE(made[i].rule, h.rule("box"));
        QVERIFY2(made[i].state.matrix == expectedMatrix(loops, children[i]), qPrintable(QString::number(i)));
    }
}

void TestRules::childrenCarryBudgetAndSnapshot()
{
    Harness h;
    State parent;
    parent.matrix = Matrix4f::Translation(5, 0, 0);
    parent.hsv = Vector3f(90, 0.5f, 0.5f);
    parent.alpha = 0.75f;
    parent.seed = 9;
    parent.setPreviousState(Matrix4f::Translation(4, 0, 0), Vector3f(80, 1, 1), 1);
    Rule* caller = h.addRule("r", 4, {});
    Rule* other = h.addRule("q", 2, {});
    // A budget of a rule that takes no part in the call. It must reach the children unchanged next
    // to the caller's entry.
    parent.maxDepths.insert(other, 1);

    // An action without a loop leaves the frame alone, and the child keeps the snapshot its parent
    // had, the shift by 4, rather than getting the parent's own frame.
    const QVector<RuleState> plain = h.apply(Action("box"), parent, caller, 3);
    QCOMPARE(plain.size(), 1);
    QCOMPARE(plain[0].state.matrix, parent.matrix);
    QCOMPARE(plain[0].state.seed, 9);
    QCOMPARE(plain[0].state.maxDepths.value(caller), 3);
    QCOMPARE(plain[0].state.maxDepths.value(other), 1);
    QCOMPARE(plain[0].state.getPreviousState()->matrix, Matrix4f::Translation(4, 0, 0));

    // With a loop the child moves on from 5 to 6, and its snapshot becomes the frame it left, at
    // 5, with the parent's colour and alpha. Mesh later joins these two frames.
    const QVector<RuleState> looped = h.apply(Action(Transformation::createX(1), "box"), parent, caller, 2);
    QCOMPARE(looped[0].state.matrix, Matrix4f::Translation(6, 0, 0));
    QCOMPARE(looped[0].state.maxDepths.value(caller), 2);
    const PreviousState* snapshot = looped[0].state.getPreviousState();
    QCOMPARE(snapshot->matrix, parent.matrix);
    QCOMPARE(snapshot->hsv, parent.hsv);
    QCOMPARE(snapshot->alpha, parent.alpha);

    // Without a calling rule there is no limit to record, so the child has no entry for it at all.
    const QVector<RuleState> unlimited = h.apply(Action("box"), parent);
    QVERIFY(!unlimited[0].state.maxDepths.contains(caller));
}

void TestRules::manyLoopsOfOneRepetition()
{
    // Loops of one repetition are cheap to write in bulk; they must not
    // cost a level of recursion each.
    Harness h;
    Action action("box");
    // The repeated loop comes first and the single ones follow, so the total is two children, not
    // one for each loop.
    action.addTransformationLoop({2, Transformation::createY(1)});
    for (int i = 0; i < 200000; i++)
        action.addTransformationLoop({1, Transformation::createX(1)});
    const QVector<RuleState> made = h.apply(action, State());
    QCOMPARE(made.size(), 2);
    // The second child has the y step twice and all the x steps once. Whole numbers of this size
    // are exact in a float, so the sum does not drift.
    QCOMPARE(made[1].state.matrix * Vector3f(0, 0, 0), Vector3f(200000, 2, 0));
}

void TestRules::siblingsTakeTheParentFrameAsSnapshot()
{
    Harness h;
    auto rule = new CustomRule("r");
    rule->setMaxDepth(5);
    rule->appendAction(Action(Transformation::createX(1), "mesh"));
    rule->appendAction(Action("mesh"));
    // A set action runs at its place but makes no child. The three results are therefore actions
    // one, two and four.
    rule->appendAction(Action("background", "white"));
    rule->appendAction(Action(Transformation::createY(1), "mesh"));
    h.ruleSet.addRule(rule);
    h.ruleSet.resolveNames();

    State parent;
    parent.matrix = Matrix4f::Translation(3, 0, 0);
    parent.hsv = Vector3f(200, 0.5f, 1);
    parent.setPreviousState(Matrix4f::Translation(2, 0, 0), Vector3f(100, 1, 1), 0.5f);
    const QVector<RuleState> made = h.apply(rule, parent);
    QCOMPARE(made.size(), 3);
    // Both actions with a loop refer to the parent's frame, not to that of the sibling before
    // them. Alpha is 1 because the parent never set it. The limit of 5 leaves a budget of 4.
    for (int i : {0, 2}) {
        QCOMPARE(made[i].state.getPreviousState()->matrix, parent.matrix);
        QCOMPARE(made[i].state.getPreviousState()->hsv, parent.hsv);
        QCOMPARE(made[i].state.getPreviousState()->alpha, 1.0f);
        QCOMPARE(made[i].state.maxDepths.value(rule), 4);
    }
    // The sibling without a loop, in between, keeps the older snapshot at 2 although the action
    // before it has already taken a new one.
    QCOMPARE(made[1].state.getPreviousState()->matrix, Matrix4f::Translation(2, 0, 0));
    QCOMPARE(made[1].state.maxDepths.value(rule), 4);
    // The lowered budget is written to the children only. If it went into the builder's own state,
    // it would carry over to whatever reads that state next.
    QVERIFY(!h.builder.getState().maxDepths.contains(rule));
}

void TestRules::loopChildrenMatchRepeatedApplication()
{
    // Children of a long loop are made from their elder sibling; they must
    // be bit for bit what applying the transformation k times gives.
    Harness h;
    // The colour parts are here because they build on the colour reached so far, so a child's
    // colour depends on all the steps before it and not just on their number.
    Transformation t = Transformation::createRZ(10 * degree);
    t.append(Transformation::createScale(0.95, 0.95, 0.95));
    t.append(Transformation::createHSV(17, 0.9f, 1, 0.97f));
    t.append(Transformation::createBlend("yellow", 0.1));
    Action action("box");
    action.addTransformationLoop({40, t});
    action.addTransformationLoop({2, Transformation::createY(1)});

    const QVector<RuleState> made = h.apply(action, State());
    QCOMPARE(made.size(), 80);
    for (int i = 0; i < made.size(); i++) {
        // Child i has i % 40 + 1 steps of the first loop and i / 40 + 1 of the second. Child 41,
        // for example, has two of each.
        State expected;
        for (int n = 0; n <= i % 40; n++)
            expected = t.apply(expected, nullptr);
        for (int n = 0; n <= i / 40; n++)
            expected = Transformation::createY(1).apply(expected, nullptr);
        QVERIFY2(made[i].state.matrix == expected.matrix, qPrintable(QString::number(i)));
        QVERIFY2(made[i].state.hsv == expected.hsv, qPrintable(QString::number(i)));
        QCOMPARE(made[i].state.alpha, expected.alpha);
    }
}

void TestRules::poolColoursAreDrawnAtEveryApplication()
{
    Harness h;
    Action action("box");
    action.addTransformationLoop({3, Transformation::createColor("random")});

    RandomSources::setSeed(11);
    // The reference pool must draw in the same way as the one the builder uses, or the predicted
    // hues would not match.
    ColorPool reference("RandomHue");
    QVector<QColor> draws;
    for (int i = 0; i < 6; i++)
        draws << reference.drawColor();

    // Seeding again starts the same sequence over, so the action meets the draws just recorded.
    RandomSources::setSeed(11);
    const QVector<RuleState> made = h.apply(action, State());
    // Six draws for three children, and the last one of each child wins. If the children were made
    // from their elder sibling, only three draws would be needed and the second child would have
    // the hue of draws[1].
    QCOMPARE(made.size(), 3);
    // Child k applies the loop k times: draws 1, 2-3 and 4-6.
    QCOMPARE(made[0].state.hsv.x, float(draws[0].hue()));
    QCOMPARE(made[1].state.hsv.x, float(draws[2].hue()));
    QCOMPARE(made[2].state.hsv.x, float(draws[5].hue()));
}

void TestRules::setActionRunsTheStatement()
{
    Harness h;
    // The statement reaches the renderer at once, and nothing is left on the stack for later.
    QVERIFY(h.apply(Action("background", "#ff0000"), State()).isEmpty());
    QCOMPARE(h.renderer.lines(), QStringList{"setBackgroundColor 1 0 0"});
    // The name is not checked when the action is made: an unknown statement throws only when it is
    // applied, or from the constructor inside the same expression.
    QVERIFY_EXCEPTION_THROWN(h.apply(Action("nonsense", "1"), State()), VelmoraCore::Exceptions::Exception);
}

void TestRules::depthBudgets_data()
{
    QTest::addColumn<QString>("rules"); // "name limit retirement: calls", one per line
    QTest::addColumn<QStringList>("draws"); // in seven generations


    // A negative limit means none, so only the cap of seven generations ends the chain. The last
    // one draws the sixth box, and the call made beside that box is never applied.
    QTest::newRow("unlimited self call runs to the generation cap")
        << "r -1 -: box r" << repeated(6, "drawBox");
    // The budgets run 2, 1, 0. The fourth application finds 0 and, with no retirement rule, makes
    // nothing.
    QTest::newRow("limit 3 expands three times") << "r 3 -: box r" << repeated(3, "drawBox");
    // The fourth application finds the budget spent and applies s in its place, within the same
    // generation.
    QTest::newRow("limit 3 then retires into s")
        << "r 3 s: box r\ns -1 -: sphere" << (repeated(3, "drawBox") << "drawSphere");
    // The first call carries no budget yet and so expands. The call it makes finds the budget
    // spent.
    QTest::newRow("limit 0 behaves like 1") << "r 0 -: box r" << QStringList{"drawBox"};
    // q has no limit and hands on the budget of r in the state. The detour costs generations but
    // gives r no fresh start.
    QTest::newRow("rules between count along the chain")
        << "r 2 -: box q\nq -1 -: r" << repeated(2, "drawBox");
    // With its budget spent, r retires into itself and starts again at once. It must neither stop
    // nor recurse without end inside a single application.
    QTest::newRow("limit 0 retiring into itself ends every application")
        << "r 0 r: box r" << repeated(6, "drawBox");
    // The spent r hands over to s, which draws a sphere and is spent after one round, and hands
    // back to r. One generation holds one change, hence the strict alternation.
    QTest::newRow("ring of limit-0 rules retiring into each other")
        << "r 0 s: box r\ns 0 r: sphere s"
        << QStringList{"drawBox", "drawSphere", "drawBox", "drawSphere", "drawBox", "drawSphere"};
    QTest::newRow("negative limit retiring into itself") << "r -3 r: box r" << repeated(6, "drawBox");
}

void TestRules::depthBudgets()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, draws);

    Harness h;
    for (const QString& line : rules.split('\n')) {
        const QStringList head = line.section(':', 0, 0).split(' ');
        // The part after the colon begins with a space, which would give an empty first call if
        // empty parts were kept. In the head a "-" stands for no retirement rule.
        const QStringList calls = line.section(':', 1).split(' ', Qt::SkipEmptyParts);
        h.addRule(head[0], head[1].toInt(), calls, head[2] == "-" ? QString() : head[2]);
    }
    QCOMPARE(h.expand("r", 7), draws);
}

void TestRules::retirementGivesTheBudgetBack()
{
    Harness h;
    Rule* r = h.addRule("r", 3, {"box", "r"}, "s");
    h.addRule("s", -1, {"sphere", "r"});
    h.ruleSet.resolveNames();

    State used;
    // A stored budget of 0 puts r at the point where it must retire, without running the three
    // rounds before.
    used.maxDepths.insert(r, 0);
    // The children are those of s, not a call to s: the retirement rule is applied in the place of
    // r.
    const QVector<RuleState> made = h.apply(r, used);
    QCOMPARE(made.size(), 2);
    QCOMPARE(made[0].rule, h.rule("sphere"));
    QCOMPARE(made[1].rule, r);
    QCOMPARE(made[1].state.maxDepths.value(r), 3);
    // On retirement the full limit goes back into the builder's state itself, and the call to r
    // made by s takes it from there. An ordinary application leaves that state alone.
    QCOMPARE(h.builder.getState().maxDepths.value(r), 3);
    // Nine generations show two full rounds of three boxes and a sphere, so the budget given back
    // lasts as long as the first one.
    QCOMPARE(h.expand("r", 9).join(' '),
             "drawBox drawBox drawBox drawSphere drawBox drawBox drawBox drawSphere");
}

void TestRules::weightedChoice()
{
    bool sawFirst = false;
    bool sawSecond = false;
    for (int seed = 1; seed <= 30; seed++) {
        // A new harness for each seed, since adding the two rules again to the same set would
        // change the total weight.
        Harness h;
        h.addRule("r", -1, {"box"}, {}, 1);
        h.addRule("r", -1, {"sphere"}, {}, 3);
        h.ruleSet.resolveNames();

        RandomSources::setSeed(seed);
        // Reads in advance the number the choice will use. The second seeding comes after
        // resolveNames, so the choice gets the first draw of the sequence.
        const double r = RandomSources::geometry->getDouble();
        RandomSources::setSeed(seed);
        const QVector<RuleState> made = h.apply(h.rule("r"), State());
        QCOMPARE(made.size(), 1);
        // The weights 1 and 3 add up to 4. A draw of 0.2 gives 0.8, which the first rule covers,
        // while 0.5 gives 2 and passes on to the second. A product of exactly 1 still belongs to
        // the first.
        QVERIFY2(made[0].rule == h.rule(r * 4 > 1 ? "sphere" : "box"), qPrintable(QString::number(r)));
        (r * 4 > 1 ? sawSecond : sawFirst) = true;
    }
    // Without this check the loop would also pass if all thirty draws fell on the same rule.
    QVERIFY(sawFirst && sawSecond);
}

void TestRules::choiceWithoutReachableTotalTakesTheLast()
{
    CapturingLogger logger;
    Harness h;
    h.addRule("r", -1, {"box"}, {}, 1);
    // A weight that is not a number makes the total one too. Comparisons with it are false, so no
    // rule is ever reached by the draw.
    h.addRule("r", -1, {"sphere"}, {}, std::nan(""));
    h.ruleSet.resolveNames();
    const QVector<RuleState> made = h.apply(h.rule("r"), State());
    QCOMPARE(made.size(), 1);
    // The last rule is still applied after the warning, so the build goes on.
    QCOMPARE(made[0].rule, h.rule("sphere"));
    QCOMPARE(logger.warnings(), QStringList{"Assertion failed: in AmbiguousRule::apply"});
}

void TestRules::primitivesDraw_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("withSnapshot");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("objects");
    QTest::addColumn<QStringList>("infos");

    const QStringList colour{"setColor 0 1 0", "setAlpha 0.5"};
    // The frame is a scale of 2 moved to (1, 2, 3): the unit box starts there and has edges of
    // length 2. Colour and alpha must come before the draw call.
    QTest::newRow("box") << "box" << false << (colour + QStringList{"drawBox 1 2 3 2 0 0 0 2 0 0 0 2"}) << 1 << QStringList();
    QTest::newRow("grid") << "grid" << false << (colour + QStringList{"drawGrid 1 2 3 2 0 0 0 2 0 0 0 2"}) << 1
                          << QStringList();
    // The sphere sits in the middle of the unit box with radius 0.5. Its centre becomes 1 + 2 *
    // 0.5 = 2, then 3 and 4, and its radius 1.
    QTest::newRow("sphere") << "sphere" << false << (colour + QStringList{"drawSphere 2 3 4 1"}) << 1 << QStringList();
    QTest::newRow("dot") << "dot" << false << (colour + QStringList{"drawDot 2 3 4"}) << 1 << QStringList();
    QTest::newRow("line") << "line" << false << (colour + QStringList{"drawLine 1 3 4 3 3 4"}) << 1 << QStringList();
    // Counted as an object and its colour is set, but no draw call follows.
    QTest::newRow("cylinder draws nothing") << "cylinder" << false << colour << 1 << QStringList();
    // Sends neither colour nor alpha and does not count as an object.
    QTest::newRow("template only calls generic") << "template" << false << QStringList{"callGeneric"} << 0
                                                 << QStringList();
    QTest::newRow("template of a class") << "template::fancy" << false << QStringList{"callGeneric class=fancy"}
                                         << 0 << QStringList();
    // Without a snapshot there is no start face to draw from. The call logs a message and still
    // counts as an object.
    QTest::newRow("mesh without a parent frame") << "mesh" << false << colour << 1 << QStringList{"No prev"};
    // The previous colour and alpha come between the current ones and the draw call. The mesh then
    // lists the start frame, here the unit frame, before the current one.
    QTest::newRow("mesh from the parent frame")
        << "mesh" << true
        << (colour + QStringList{"setPreviousColor 0 0 1", "setPreviousAlpha 0.25", "drawMesh 0 0 0 1 0 0 0 1 0 1 2 3 2 0 0 0 2 0"})
        << 1 << QStringList();
    QTest::newRow("box of a class") << "box::shiny" << false
                                    << (colour + QStringList{"drawBox 1 2 3 2 0 0 0 2 0 0 0 2 class=shiny"}) << 1
                                    << QStringList();
    // The corner (0, 1, 0.5) becomes (1, 2 + 2, 3 + 1) = (1, 4, 4). The corners are logged as they
    // were written, before the frame is applied.
    QTest::newRow("triangle corners in the frame")
        << "triangle[0,0,0;1,0,0;0,1,0.5]" << false << (colour + QStringList{"drawTriangle 1 2 3 3 2 3 1 4 4"}) << 1
        << QStringList{"Found:0,0,0;1,0,0;0,1,0.5"};
}

void TestRules::primitivesDraw()
{
    QFETCH(QString, call);
    QFETCH(bool, withSnapshot);
    QFETCH(QStringList, lines);
    QFETCH(int, objects);
    QFETCH(QStringList, infos);

    // Created before the call is resolved, so it catches messages from resolving as well as from
    // drawing.
    CapturingLogger logger;
    Harness h;
    h.ruleSet.getTopLevelRule()->appendAction(Action(call));
    h.ruleSet.resolveNames();
    State state;
    state.matrix = Matrix4f::Translation(1, 2, 3) * Matrix4f::ScaleMatrix(2, 2, 2);
    state.hsv = Vector3f(120, 1, 1);
    state.alpha = 0.5f;
    if (withSnapshot)
        state.setPreviousState(Matrix4f(), Vector3f(240, 1, 1), 0.25f);

    // The rule is taken from the reference, because a name such as "box::shiny" or a triangle with
    // its corners must be applied as it was resolved. It is the only reference in the top rule.
    // Primitives leave no children.
    QVERIFY(h.apply(h.ruleSet.getTopLevelRule()->getRuleRefs()[0]->getRule(), state).isEmpty());
    QCOMPARE(h.renderer.lines(), lines);
    QCOMPARE(h.builder.getObjectCount(), objects);
    QCOMPARE(logger.infos(), infos);
}

void TestRules::unknownPrimitiveTypeWarns()
{
    CapturingLogger logger;
    // A value outside the enumeration does not throw: the rule gets an empty name and a warning.
    const PrimitiveRule rule(PrimitiveRule::PrimitiveType(9), nullptr);
    QCOMPARE(rule.getName(), QString());
    QCOMPARE(logger.warnings(), QStringList{"PrimitiveRule constructor: unknown PrimitiveType"});
    QCOMPARE(PrimitiveRule(PrimitiveRule::Other, nullptr).getName(), QString("other"));
}

void TestRules::ruleRefsInOrder()
{
    Harness h;
    h.addRule("r", 2, {"box", "q"}, "s");
    // The second rule of the same name is added to the first, and the references of both are then
    // read through the one rule that rule("r") gives.
    CustomRule* second = h.addRule("r", -1, {"dot"});
    // A set action calls no rule and must not appear among the references.
    second->appendAction(Action("maxdepth", "3"));
    second->appendAction(Action("line"));
    QStringList names;
    for (const RuleRef* ref : h.rule("r")->getRuleRefs())
        names << ref->getName();
    // The retirement rule s follows the calls of its own rule and comes before those of the second
    // one. The names can be read without resolveNames, so q and s need not exist.
    QCOMPARE(names, (QStringList{"box", "q", "s", "dot", "line"}));
    QVERIFY(PrimitiveRule(PrimitiveRule::Box, nullptr).getRuleRefs().isEmpty());
}

// The tests apply rules directly and never run a whole build, so no widget is made and an
// application object without a display is enough.
QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
