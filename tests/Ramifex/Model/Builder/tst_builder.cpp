// Builds scripts through the whole pipeline (preprocessor, tokenizer, parser,
// name resolution, builder) into a recording renderer and checks the calls,
// the end report and the builder's results.

#include "support/CapturingLogger.h"
#include "support/ActWhen.h"
#include "support/RecordingRenderer.h"
#include "support/ScriptPipeline.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/ColorPool.h"
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/RuleSet.h"
#include "VelmoraCore/Exceptions/Exception.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QtTest>

#include <memory>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

using Ramifex::Model::Builder;
using Ramifex::Model::RaytracerCommandList;
using Ramifex::Model::RuleSet;
using RamifexTest::ActWhen;
using RamifexTest::CapturingLogger;
using RamifexTest::RecordingRenderer;

namespace {

// A renderer that takes its time over every box, so that one generation
// lasts long enough to be cancelled in the middle.
class SlowRenderer : public RecordingRenderer {
public:
    // Raised from inside the build and read by the cancel test's condition while that same build
    // is still running.
    int boxes = 0;

    // Stretches each box, counts it, then hands it to the recorder so that the recorded lines stay
    // complete.
    void drawBox(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1,
                 VelmoraCore::Math::Vector3f dir2, VelmoraCore::Math::Vector3f dir3,
                 Ramifex::Model::PrimitiveClass* classID) override
    {
        QElapsedTimer spent;
        spent.start();
        // Busy waiting for 20000 ns, or 20 microseconds, handles no events here. The 90000 boxes
        // of the largest cancel script would need at least 1.8 seconds, which leaves time for a
        // click.
        while (spent.nsecsElapsed() < 20000) {
        }
        boxes++;
        RecordingRenderer::drawBox(base, dir1, dir2, dir3, classID);
    }
};

// Everything one build leaves behind.
struct BuildResult {
    // Owns the rule set after the builder is gone, so tests can still look up its classes. It
    // stays null if parsing throws.
    std::unique_ptr<RuleSet> ruleSet;
    QStringList calls;      // the renderer's lines between begin and end
    QStringList infos;      // INFO lines from "Starting builder..." on
    QStringList warnings;
    QString error;          // the message of an exception that ended the pipeline
    // The fields from here on keep these defaults when the pipeline fails before a builder exists.
    bool cancelled = false;
    int objects = 0;
    bool seedChanged = false;
    int newSeed = 0;
    RaytracerCommandList raytracerCommands;
    bool hasColorPool = false;
};

// Runs one script from text to finished build and gathers the outcome, turning library exceptions
// into the error text. Pass a renderer only when the test must watch it during the build;
// otherwise a local one records the calls.
BuildResult buildScript(const QString& script, int seed = 1, RecordingRenderer* renderer = nullptr)
{
    RecordingRenderer ownRenderer;
    if (!renderer)
        renderer = &ownRenderer;
    // Created before parsing, so it is in place for the whole pipeline. Only the INFO lines are
    // trimmed to the builder's part below; the warnings are returned whole.
    CapturingLogger logger;
    BuildResult result;
    try {
        // The result owns the rule set and the builder gets a bare pointer, so the set must
        // outlive the builder. Here it does, as result is declared outside the block.
        result.ruleSet = RamifexTest::parseScript(script, seed);
        Builder builder(renderer, result.ruleSet.get(), true);
        // An inner try keeps a failed build from skipping the queries below. The test for failed
        // statements needs the colour pool that was set before the exception.
        try {
            builder.build();
        } catch (const VelmoraCore::Exceptions::Exception& e) {
            result.error = e.getMessage();
        }
        result.cancelled = builder.wasCancelled();
        result.objects = builder.getObjectCount();
        result.seedChanged = builder.hasSeedChanged();
        result.newSeed = builder.getNewSeed();
        result.raytracerCommands = builder.getRaytracerCommands();
        result.hasColorPool = builder.getColorPool() != nullptr;
    } catch (const VelmoraCore::Exceptions::Exception& e) {
        // Reached when the script does not get as far as build(), for example on a parse error.
        // The renderer's lines and the log are still collected.
        result.error = e.getMessage();
    }
    result.calls = renderer->lines();
    const QStringList infos = logger.infos();
    // If the start line was never logged, indexOf gives -1 and mid(-1) returns the whole list, so
    // earlier messages stay visible to the test.
    result.infos = infos.mid(infos.indexOf("Starting builder..."));
    result.warnings = logger.warnings();
    return result;
}

// Matches case-sensitively and keeps the order of the lines. End the prefix with a space to match
// a whole call name.
QStringList withPrefix(const QStringList& lines, const QString& prefix)
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// The names of the draw calls, in order.
QStringList drawNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines) {
        // Cuts at the first space: "drawBox 0 0 0" becomes "drawBox", while lines such as
        // "setColor 1 0 0" are skipped.
        if (line.startsWith("draw"))
            names << line.section(' ', 0, 0);
    }
    return names;
}

// These texts are compared with whole log lines, so they must match the builder's messages
// character for character. The limit replaces %1.
const QString generationsReached = "Terminated because maximum number of generations reached (%1).";
const QString useMaxdepth = "Use 'Set Maxdepth' command to increase this number.";
const QString objectsReached = "Terminated because maximum number of objects reached (%1).";
const QString useMaxObjects = "Use 'Set MaxObjects' command to increase this number.";
const QString pendingReached = "Terminated because the number of pending rules reached (%1).";
const QString useMaxObjectsLonger = "Use 'Set MaxObjects' command to run for longer time.";

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name with _data to
// fill its table. Each test makes its own builds through buildScript, so the tests share no
// members.
class TestBuilder : public QObject {
    Q_OBJECT

private slots:
    void limitsAndReport_data();
    void limitsAndReport();
    void depthFirstOrder_data();
    void depthFirstOrder();
    void definitionKeepsOwnLimitDepthFirst();
    void meshesStartAtTheParentFrame_data();
    void meshesStartAtTheParentFrame();
    void branchSeeds_data();
    void branchSeeds();
    void sameSeedSameCalls();
    void oldGeneratorActsForOneBuild();
    void setCommands_data();
    void setCommands();
    void seedCommandReportsNewSeed();
    void failedStatementKeepsEarlierDraws_data();
    void failedStatementKeepsEarlierDraws();
    void raytracerCommands_data();
    void raytracerCommands();
    void colorPools_data();
    void colorPools();
    void cancel_data();
    void cancel();
};

// The objects column is the number of shapes drawn. The report column holds the INFO lines
// expected after the start line, in order, and is empty for a build that ends by itself.
void TestBuilder::limitsAndReport_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("objects");
    QTest::addColumn<QStringList>("report");

    QTest::newRow("only settings") << "set background white" << 0 << QStringList();
    // The first generation only carries out the top-level statements. The box they call would be
    // drawn in the second, so nothing is drawn.
    QTest::newRow("maxdepth 1 leaves the top-level call pending")
        << "set maxdepth 1\nbox" << 0 << QStringList{generationsReached.arg(1), useMaxdepth};
    // Generation 1 calls r, generation 2 runs it, and its box is drawn in generation 3.
    // Generations 3 to 1000 draw one box each, which makes 998.
    QTest::newRow("self call runs 1000 generations")
        << "rule r { box r }\nr" << 998 << QStringList{generationsReached.arg(1000), useMaxdepth};
    // Generation 2 draws 8 boxes and r adds 9 calls. As 8 is below 10, generation 3 starts and is
    // finished, giving 8 + 9 = 17 objects. Both generations have 9 pending calls, just under the
    // pending limit.
    QTest::newRow("object limit completes the generation")
        << "set maxobjects 10\n8 * { x 1 } box\nr\nrule r { 9 * { y 1 } box }" << 17
        << QStringList{objectsReached.arg(10), useMaxObjects};
    // Ten pending calls already meet the limit of 10, so the generation that would draw them does
    // not begin.
    QTest::newRow("pending limit keeps a generation from starting")
        << "set maxobjects 10\n10 * { x 1 } box" << 0 << QStringList{pendingReached.arg(10), useMaxObjectsLonger};
    // The pending calls double with each generation: 65536 is still below the default limit of
    // 100000, and 131072 ends the build. The rule draws nothing, so the count stays 0.
    QTest::newRow("doubling calls stop at the pending limit")
        << "rule r { r r }\nr" << 0 << QStringList{pendingReached.arg(100000), useMaxObjectsLonger};
    // Pending calls that could never be applied are not stored: memory stays
    // bounded however many children one application asks for.
    const QString billionBoxes = "1000 * { x 1 } 1000 * { y 1 } 1000 * { z 1 } box";
    QTest::newRow("a billion children of one call") << billionBoxes << 0
                                                   << QStringList{pendingReached.arg(100000), useMaxObjectsLonger};
    // The call to r stands between two boxes. Its children pass the limit halfway through the
    // generation, yet the second box must still be drawn, hence 2 objects.
    QTest::newRow("the generation that reaches the pending limit is completed")
        << "set maxobjects 1000\nbox\nr\nbox\nrule r { " + billionBoxes + " }" << 2
        << QStringList{pendingReached.arg(1000), useMaxObjectsLonger};
    // One r leaves 1001 calls, which is below 2000. In the next generation the box is drawn, and
    // the second r brings the new calls to 2002, so the build stops with 1 object.
    QTest::newRow("thousandfold growth within one generation")
        << "set maxobjects 2000\nrule r { box 1000 * { x 1 } r }\nr" << 1
        << QStringList{pendingReached.arg(2000), useMaxObjectsLonger};
    // The limit is judged after the generation, not at each call. The 20 calls exceed 10 when they
    // are made, but the last statement has raised the limit to 100 by then, and none of them may
    // have been lost.
    QTest::newRow("a later statement of the generation raises the limit")
        << "set maxobjects 10\n20 * { x 1 } box\nset maxobjects 100" << 20 << QStringList();
    // One level of production per loop would overflow the call stack.
    QTest::newRow("thirty-five thousand repeating loops")
        << QString("2 * { x 1 } ").repeated(35000) + "box" << 0
        << QStringList{pendingReached.arg(100000), useMaxObjectsLonger};
    // Two reports are expected: the object limit ends the drawing after 10 boxes, and the pending
    // limit tells that not every child was kept.
    QTest::newRow("depth-first the first children of a billion are kept")
        << "set recursion depth\nset maxobjects 10\n" + billionBoxes << 10
        << QStringList{objectsReached.arg(10), useMaxObjects, pendingReached.arg(10), useMaxObjectsLonger};
    // Here 1000 pending calls stand against a limit of 10 and only the object limit is reported,
    // unlike the row above.
    QTest::newRow("depth-first the pending calls may outnumber the object limit")
        << "set recursion depth\nset maxobjects 10\n1000 * { x 1 } box" << 10
        << QStringList{objectsReached.arg(10), useMaxObjects};
    // Calls whose rule's budget is spent do nothing, yet they are pending
    // calls all the same: they fill the pending limit, make a generation
    // and meet the size limits.
    QTest::newRow("spent calls count as pending")
        << "rule r md 1 { 10 * { x 1 } r box set maxobjects 10 }\nr" << 0
        << QStringList{pendingReached.arg(10), useMaxObjectsLonger};
    // The second generation leaves only a spent call, which makes up the third and so reaches the
    // limit of 3. Without it the build would end with no report.
    QTest::newRow("spent calls make a generation")
        << "set maxdepth 3\nrule r md 1 { r }\nr" << 0 << QStringList{generationsReached.arg(3), useMaxdepth};
    // The first call has scale 0.1 and passes. The spent call it makes has 0.1 * 10 = 1 and is
    // dropped and counted, though it would have done nothing. The size limit stands last but still
    // governs the calls made above it.
    QTest::newRow("spent calls meet the size limits")
        << "rule r md 1 { { s 10 } r }\n{ s 0.1 } r\nset maxsize 0.5" << 0
        << QStringList{"Terminated 1 branches, because the dimension was greater than max size (0.5)"};
    // The box scaled by 0.4 is dropped although 0.4 is below 0.5, so the dimension compared is not
    // the plain scale factor. Only the box scaled by 0.2 remains.
    QTest::newRow("max size drops large branches")
        << "set maxsize 0.5\n{ s 0.2 } box\n{ s 0.4 } box\nbox" << 1
        << QStringList{"Terminated 2 branches, because the dimension was greater than max size (0.5)"};
    QTest::newRow("min size drops small branches")
        << "set minsize 0.5\n{ s 0.1 } box\nbox" << 1
        << QStringList{"Terminated 1 branches, because the dimension was less than min size (0.5)"};
    QTest::newRow("max size depth-first")
        << "set recursion depth\nset maxsize 0.5\n{ s 0.2 } box\n{ s 0.4 } box\nbox" << 1
        << QStringList{"Terminated 2 branches, because the dimension was greater than max size (0.5)"};
    // Depth-first, the limit of 1000 counts the runs of r itself, so 1000 boxes are drawn instead
    // of the 998 above, and nothing is reported.
    QTest::newRow("depth-first gives rules the generation limit")
        << "set recursion depth\nrule r { box r }\nr" << 1000 << QStringList();
    // There is no generation to complete in this order, so the build stops at exactly 10 objects.
    QTest::newRow("depth-first object limit")
        << "set recursion depth\nset maxobjects 10\nrule r { box r }\nr" << 10
        << QStringList{objectsReached.arg(10), useMaxObjects};
    QTest::newRow("depth-first keeps a rule's own limit")
        << "set recursion depth\nrule r md 3 { box r }\nr" << 3 << QStringList();
}

void TestBuilder::limitsAndReport()
{
    QFETCH(QString, script);
    QFETCH(int, objects);
    QFETCH(QStringList, report);

    const BuildResult result = buildScript(script);
    // Checked first, because an exception would also upset the counts below and hide the cause.
    QCOMPARE(result.error, QString());
    QCOMPARE(result.objects, objects);
    // Compares the builder's own count with what the renderer received, so a miscount and a lost
    // draw both show.
    QCOMPARE(drawNames(result.calls).size(), objects);
    // Compares the whole list, so an additional INFO line fails the test as well as a missing one.
    QCOMPARE(result.infos, QStringList{"Starting builder..."} + report);
}

void TestBuilder::depthFirstOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("firstBox");
    QTest::addColumn<QString>("lastBox");

    // Each call moves one step along x before the next, so the 1000 runs draw at x = 0 to 999. The
    // position of a box tells how deep its call was.
    QTest::newRow("box before the call: first call's box first")
        << "set recursion depth\nrule r { box { x 1 } r }\nr" << "drawBox 0 0 0" << "drawBox 999 0 0";
    QTest::newRow("call before the box: deepest box first")
        << "set recursion depth\nrule r { { x 1 } r box }\nr" << "drawBox 999 0 0" << "drawBox 0 0 0";
}

void TestBuilder::depthFirstOrder()
{
    QFETCH(QString, script);
    QFETCH(QString, firstBox);
    QFETCH(QString, lastBox);

    const QStringList boxes = withPrefix(buildScript(script).calls, "drawBox");
    // Ends the test on a wrong count, which also keeps first() and last() below from being used on
    // an empty list.
    QCOMPARE(boxes.size(), 1000);
    // The added space closes the third number: without it "drawBox 0 0 0" would also match a box
    // at "0 0 0.5".
    QVERIFY2(boxes.first().startsWith(firstBox + " "), qPrintable(boxes.first()));
    QVERIFY2(boxes.last().startsWith(lastBox + " "), qPrintable(boxes.last()));
}

void TestBuilder::definitionKeepsOwnLimitDepthFirst()
{
    // Each definition may run three times along a chain; the builder's
    // limit must not replace a definition's own.
    const BuildResult result =
        buildScript("set recursion depth\nrule r md 3 { box { x 1 } r }\nrule r md 3 { sphere { x 1 } r }\nr");
    QCOMPARE(result.error, QString());
    // The seed picks a definition at each step, so the count is a range. The chain ends when a
    // spent definition is picked: at the earliest after 3 runs of one, at the latest after 3 + 3 =
    // 6.
    QVERIFY2(result.objects >= 3 && result.objects <= 6, qPrintable(QString::number(result.objects)));
}

void TestBuilder::meshesStartAtTheParentFrame_data()
{
    QTest::addColumn<QString>("script");

    // The parent snapshots are made only for scripts that draw meshes;
    // every way of calling one must be seen.
    QTest::newRow("plain") << "r\nrule r { { x 1 } mesh }";
    QTest::newRow("with a class") << "r\nrule r { { x 1 } mesh::shiny }";
    // The mesh stands in the second definition, and the first has weight 0. Looking only at the
    // first definition of a rule would miss it.
    QTest::newRow("one of several definitions") << "r\nrule r w 0 { box }\nrule r { { x 1 } mesh }";
    QTest::newRow("from the top level") << "{ x 1 } mesh";
}

void TestBuilder::meshesStartAtTheParentFrame()
{
    QFETCH(QString, script);

    const BuildResult result = buildScript(script);
    QCOMPARE(result.error, QString());
    QCOMPARE(withPrefix(result.calls, "drawMesh").size(), 1);
    // contains() on a string list looks for a line equal to this text, not for a part of a line.
    QVERIFY(!result.infos.contains("No prev"));
}

void TestBuilder::branchSeeds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("allAlike");

    const QString choice = "rule r { box }\nrule r { sphere }\n";
    // Twenty free choices between two shapes would agree with a chance of 2 in 2^20. The seed is
    // fixed, so the outcome is the same on each run.
    QTest::newRow("without seeds siblings choose freely") << choice + "20 * { x 1 } r" << false;
    QTest::newRow("seed initial gives the siblings one branch seed")
        << choice + "set seed initial\n20 * { x 1 } r" << true;
    // Written in capitals to check that the word is accepted in either case, here from within a
    // rule.
    QTest::newRow("seed initial inside a rule")
        << choice + "branch\nrule branch { set seed INITIAL 20 * { x 1 } r }" << true;
    QTest::newRow("syncrandom reseeds every call of a generation")
        << choice + "set syncrandom true\n20 * { x 1 } r" << true;
    QTest::newRow("syncrandom plays no part depth-first")
        << choice + "set recursion depth\nset syncrandom true\n20 * { x 1 } r" << false;
}

void TestBuilder::branchSeeds()
{
    QFETCH(QString, script);
    QFETCH(bool, allAlike);

    const QStringList draws = drawNames(buildScript(script).calls);
    QCOMPARE(draws.size(), 20);
    // True when the first shape's name fills the whole list, so one test serves both kinds of row.
    QCOMPARE(draws.count(draws.first()) == draws.size(), allAlike);
}

void TestBuilder::sameSeedSameCalls()
{
    const QString script = "rule r w 2 { { x 1 hue 30 } r box }\nrule r { { y 1 color random } r sphere }\n"
                           "set maxdepth 12\n3 * { rz 120 } r";
    const BuildResult built = buildScript(script, 5);
    QCOMPARE(built.error, QString());
    const QStringList first = built.calls;
    // Each of the 3 chains runs its rule in generations 2 to 12 and draws in generations 3 to 12,
    // which is 10 shapes. Both definitions draw exactly one shape, so the count does not depend on
    // the choices.
    QCOMPARE(drawNames(first).size(), 3 * 10);
    QCOMPARE(buildScript(script, 5).calls, first);
    // The comparison covers positions and colours as well as shapes, so a different seed has many
    // places to show.
    QVERIFY(buildScript(script, 6).calls != first);
}

void TestBuilder::oldGeneratorActsForOneBuild()
{
    const QString script = "rule r { box }\nrule r { sphere }\n30 * { x 1 } r";
    // The reference sequence, made before the old generator is switched on.
    const QStringList twister = buildScript(script, 3).calls;

    const BuildResult old = buildScript("set rng old\n" + script, 3);
    QCOMPARE(old.warnings, QStringList{"Using the old random number generators is an obsolete option."});
    QVERIFY(old.calls != twister);

    // Repeated after the old build with the same seed: if the generator choice outlived its build,
    // this sequence would differ.
    QCOMPARE(buildScript(script, 3).calls, twister);
}

void TestBuilder::setCommands_data()
{
    // The calls column lists what the renderer records between begin and end. An empty list
    // therefore means that the command sent it nothing.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");

    const QStringList none;
    QTest::newRow("background") << "set background #ff0000" << QStringList{"setBackgroundColor 1 0 0"} << "";
    QTest::newRow("background by name") << "set background White" << QStringList{"setBackgroundColor 1 1 1"} << "";
    QTest::newRow("bad background") << "set background nonsense" << none
                                    << "Command 'background' expected a valid color identifier: Found: nonsense";
    QTest::newRow("scale") << "set scale 2.5" << QStringList{"setScale 2.5"} << "";
    QTest::newRow("bad scale") << "set scale big" << none
                               << "Command 'scale' expected floating point parameter. Found: big";
    QTest::newRow("translation") << "set translation [0 0 -20]" << QStringList{"setTranslation 0 0 -20"} << "";
    QTest::newRow("short translation") << "set translation [0 0]" << none
                                       << "Command 'translation' expected vector (such as [1 3 -10.1]). Found: [0 0]";
    // The doubled space counts as a fault in the vector, and the message must quote it unchanged.
    QTest::newRow("doubled space in a vector") << "set translation [0  0 -20]" << none
                                               << "Command 'translation' expected vector (such as [1 3 -10.1]). "
                                                  "Found: [0  0 -20]";
    QTest::newRow("pivot") << "set pivot [1 2 3]" << QStringList{"setPivot 1 2 3"} << "";
    QTest::newRow("bad pivot") << "set pivot [1 2 x]" << none
                               << "Command 'pivot' expected vector (such as [1 3 -10.1]). Found: [1 2 x]";
    // The renderer's matrix is listed column by column: the first row given, 1 2 3, lands at the
    // 1st, 5th and 9th place. The fourth row and column are those of the identity.
    QTest::newRow("rotation rows fill the upper block")
        << "set rotation [1 2 3 4 5 6 7 8 9]" << QStringList{"setRotation 1 4 7 0 2 5 8 0 3 6 9 0 0 0 0 1"} << "";
    QTest::newRow("bad rotation") << "set rotation [1 0 0]" << none
                                  << "Command 'rotation' expected matrix (such as [1 0 0 0 1 0 0 0 1]). Found: "
                                     "[1 0 0]";
    QTest::newRow("perspective angle") << "set perspective-angle 45" << QStringList{"setPerspectiveAngle 45"}
                                       << "";
    QTest::newRow("bad perspective angle")
        << "set perspective-angle wide" << none
        << "Command 'perspective-angle' expected floating point parameter. Found: wide";
    QTest::newRow("template") << "set template [camera]" << QStringList{"callCommand template [camera]"} << "";
    QTest::newRow("opengl") << "set opengl anything" << none << "";
    QTest::newRow("recursion") << "set recursion breadth" << none << "";
    QTest::newRow("rng new") << "set rng NEW" << none << "";
    QTest::newRow("bad rng") << "set rng fast" << none << "Command 'set rng' expects either 'old' or 'new' as argument.";
    QTest::newRow("syncrandom") << "set syncrandom FALSE" << none << "";
    QTest::newRow("bad syncrandom") << "set syncrandom maybe" << none
                                    << "Command 'syncrandom' expected either 'true' or 'false'. Found: maybe";
    // A fraction is refused rather than cut down to 2.
    QTest::newRow("bad maxdepth") << "set maxdepth 2.5" << none
                                  << "Command 'maxdepth' expected integer parameter. Found: 2.5";
    QTest::newRow("bad maxobjects") << "set maxobjects many" << none
                                    << "Command 'maxobjects' expected integer parameter. Found: many";
    // The messages for maxsize and minsize write "floating-point" with a hyphen, those for scale
    // and perspective-angle without. The texts are compared exactly.
    QTest::newRow("bad maxsize") << "set maxsize big" << none
                                 << "Command 'maxsize' expected floating-point parameter. Found: big";
    QTest::newRow("bad minsize") << "set minsize small" << none
                                 << "Command 'minsize' expected floating-point parameter. Found: small";
    QTest::newRow("bad seed") << "set seed first" << none
                              << "Command 'seed' expected integer parameter or 'initial'. Found: first";
    QTest::newRow("bad colorpool") << "set colorpool rainbow" << none
                                   << "Could not understand the color pool: rainbow. Try: RandomHue, RandomRGB, "
                                      "GrayScale, Image:test.png, List:#234,Red,Blue";
    QTest::newRow("unknown command") << "set foo 1" << none << "Unknown command: foo";
}

void TestBuilder::setCommands()
{
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);

    const BuildResult result = buildScript(script);
    QCOMPARE(result.error, error);
    QCOMPARE(result.calls, calls);
    // This command sends no call and raises no error, so the log line is the only sign that it was
    // handled.
    if (script.startsWith("set opengl"))
        QVERIFY(result.infos.contains("Render commands for 'opengl' not impl'ed yet!"));
}

void TestBuilder::seedCommandReportsNewSeed()
{
    const QString script = "set seed 7\nrule r { box }\nrule r { sphere }\n10 * { x 1 } r";
    const BuildResult result = buildScript(script, 1);
    QVERIFY(result.seedChanged);
    QCOMPARE(result.newSeed, 7);
    // The statement reseeds at once: the seed the build started with no
    // longer matters.
    QCOMPARE(buildScript(script, 99).calls, result.calls);
    // A build without a seed command must leave the flag unset.
    QVERIFY(!buildScript("box").seedChanged);
}

void TestBuilder::failedStatementKeepsEarlierDraws_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown command") << "set foo 1" << "Unknown command: foo";
    // The empty entry between the two commas makes the list invalid.
    QTest::newRow("rejected colour pool")
        << "set colorpool list:red,,blue" << "Could not parse color in colorlist: red,,blue";
}

void TestBuilder::failedStatementKeepsEarlierDraws()
{
    QFETCH(QString, failing);
    QFETCH(QString, error);

    // The failing statement sits inside r, which runs one generation after the top level. The box
    // and sphere are called before r, so they are drawn by the time it fails.
    const BuildResult result =
        buildScript("set colorpool list:red\n{ color random } box\n{ x 1 } sphere\nr\nrule r { " + failing + " }");
    QCOMPARE(result.error, error);
    QCOMPARE(drawNames(result.calls), (QStringList{"drawBox", "drawSphere"}));
    // The pool set by the first statement must still be there, even in the row where the failing
    // statement tries to replace it.
    QVERIFY(result.hasColorPool);
}

void TestBuilder::raytracerCommands_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("logged");

    QTest::newRow("plain key") << "set raytracer::shadows false" << QStringList{"shadows=false"} << QStringList();
    // The key is put in lower case and the brackets are removed. Both values are kept in script
    // order; the second does not replace the first.
    QTest::newRow("repeated key and brackets")
        << "set raytracer::light [1,2,3]\nset Raytracer::LIGHT [4,5,6]" << QStringList{"light=1,2,3", "light=4,5,6"}
        << QStringList();
    // The sphere puts the class glass in use. The class name remains part of the key.
    QTest::newRow("class key") << "set raytracer::glass::ior 1.5\nsphere::glass" << QStringList{"glass::ior=1.5"}
                               << QStringList();
    QTest::newRow("class phong")
        << "set raytracer::Metal::phong [0.1,0.2,0.3]\nbox::metal" << QStringList()
        << QStringList{"Lightning for metal set to: ambient: 0.1, diffuse: 0.2, specular: 0.3"};
    QTest::newRow("default phong") << "set raytracer::phong [0.1,0.2,0.3]" << QStringList()
                                   << QStringList{"Default lightning set to: ambient: 0.1, diffuse: 0.2, specular: 0.3"};
    QTest::newRow("class not in use") << "set raytracer::metal::phong [0.1,0.2,0.3]\nbox" << QStringList()
                                      << QStringList{"Trying to set property for unused class: metal"};
    QTest::newRow("default reflection") << "set raytracer::reflection 0.5" << QStringList() << QStringList();
    // A refused value leaves the factors as they were (checked below).
    QTest::newRow("reflection not a number")
        << "set raytracer::reflection 0.5\nset raytracer::reflection nan" << QStringList()
        << QStringList{"Ignoring reflection nan: out of range. Keeping 0.5."};
    QTest::newRow("reflection not read")
        << "set raytracer::reflection 0.5\nset raytracer::reflection abc" << QStringList()
        << QStringList{"Expected argument number 1 to be an double. Found: abc",
                       "Ignoring reflection abc: abc is not a number. Keeping 0.5."};
    // One infinite value rejects the three together: the two valid 0.5 values are not taken over
    // either.
    QTest::newRow("class phong infinite")
        << "set raytracer::Metal::phong [0.1,0.2,0.3]\nset raytracer::metal::phong [0.5,inf,0.5]\nbox::metal"
        << QStringList() << QStringList{"Ignoring metal::phong 0.5,inf,0.5: out of range. Keeping 0.1,0.2,0.3.",
                                        "Lightning for metal set to: ambient: 0.1, diffuse: 0.2, specular: 0.3"};
    QTest::newRow("class phong without its specular")
        << "set raytracer::Metal::phong [0.1,0.2,0.3]\nset raytracer::metal::phong [0.5,0.5]\nbox::metal"
        << QStringList()
        << QStringList{"Expected argument number 3 for 0.5,0.5", "Expected argument number 3 to be an double. Found: ",
                       "Ignoring metal::phong 0.5,0.5: value 3 is missing. Keeping 0.1,0.2,0.3.",
                       "Lightning for metal set to: ambient: 0.1, diffuse: 0.2, specular: 0.3"};
}

void TestBuilder::raytracerCommands()
{
    QFETCH(QString, script);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, logged);

    const BuildResult result = buildScript(script);
    QCOMPARE(result.error, QString());
    QStringList pairs;
    for (const auto& command : result.raytracerCommands)
        pairs << command.first + "=" + command.second;
    QCOMPARE(pairs, commands);
    // Warnings come first, then INFO lines, whatever the order in time. Expected lists in the
    // table must follow this grouping.
    QStringList reported = result.warnings + result.infos.mid(1);
    reported.removeAll(generationsReached.arg(1000));
    QCOMPARE(reported, logged);

    RuleSet& ruleSet = *result.ruleSet;
    // The test is case-sensitive and picks the rows that write Metal with a capital. The row with
    // the unused class writes it in lower case and so skips these checks. Keep this in mind when
    // adding rows.
    if (script.contains("Metal::phong")) {
        const Ramifex::Model::PrimitiveClass* metal = ruleSet.getPrimitiveClass("metal");
        QCOMPARE(metal->ambient, 0.1);
        QCOMPARE(metal->diffuse, 0.2);
        QCOMPARE(metal->specular, 0.3);
        // Setting one class must leave the default class at its own ambient value.
        QCOMPARE(ruleSet.getDefaultClass()->ambient, 0.6);
    }
    if (script.contains("::reflection"))
        QCOMPARE(ruleSet.getDefaultClass()->reflection, 0.5);
}

void TestBuilder::colorPools_data()
{
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("kind");

    // The empty text adds no command, so this row shows the pool a build uses when the script
    // names none.
    QTest::newRow("default hues") << "" << "saturated";
    QTest::newRow("random hue in capitals") << "set colorpool RANDOMHUE\n" << "saturated";
    QTest::newRow("one named colour") << "set colorpool list:#00ff00\n" << "green";
    QTest::newRow("greys") << "set colorpool grayscale\n" << "grey";
}

void TestBuilder::colorPools()
{
    QFETCH(QString, pool);
    QFETCH(QString, kind);

    // The pool text is placed before the boxes and ends in a line break, so that the command stays
    // a statement of its own.
    const QStringList colors = withPrefix(buildScript(pool + "20 * { x 1 color random } box").calls, "setColor ");
    QCOMPARE(colors.size(), 20);
    QSet<QString> distinct;
    for (const QString& line : colors) {
        distinct.insert(line);
        const QStringList parts = line.split(' ');
        const double r = parts[1].toDouble(), g = parts[2].toDouble(), b = parts[3].toDouble();
        const double high = qMax(r, qMax(g, b)), low = qMin(r, qMin(g, b));
        // A fully saturated, fully bright hue has its largest component at 1 and its smallest at
        // 0; the grey pool gives three equal components.
        if (kind == "saturated")
            QVERIFY2(high == 1 && low == 0, qPrintable(line));
        else if (kind == "grey")
            QVERIFY2(r == g && g == b, qPrintable(line));
        else
            QCOMPARE(line, QString("setColor 0 1 0"));
    }
    // The random pools must give more than one colour over 20 boxes, the single-colour list
    // exactly one.
    QCOMPARE(distinct.size() > 1, kind != "green");
}

void TestBuilder::cancel_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("cancelAfterBoxes");

    // Two calls per run, up to 1000 deep, would practically never finish, and nothing is drawn
    // that could reach the object limit. Only the click can end it.
    QTest::newRow("depth-first build that sends nothing") << "set recursion depth\nrule r { r r }\nr" << 0;
    // The 5000 nested loops ask for 2^5000 children from a single action, so the cancel must take
    // effect inside it, not between actions.
    QTest::newRow("while one action makes its children")
        << "set recursion depth\n" + QString("2 * { x 1 } ").repeated(5000) + "box" << 0;
    // The 300 calls of r give 300 * 300 = 90000 boxes in one generation. The raised limit keeps
    // them from being stopped for another reason.
    QTest::newRow("in the middle of one breadth-first generation")
        << "set maxobjects 1000000\n300 * { y 1 } r\nrule r { 300 * { x 1 } box }" << 1;
}

void TestBuilder::cancel()
{
    QFETCH(QString, script);
    QFETCH(int, cancelAfterBoxes);

    // Clicks Cancel on the progress dialog once enough boxes are drawn; the
    // timer only runs while the build hands the dialog its events.
    SlowRenderer renderer;
    QElapsedTimer waited;
    waited.start();
    bool clicked = false;
    // Gives null while no modal window is open or when it is of another kind, so the condition
    // below tests it before anything else.
    auto dialog = [] { return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()); };
    // Must live until the build returns. After 20 seconds the condition holds without the boxes
    // too, so a stalled build is still cancelled instead of hanging the test.
    const ActWhen cancel([&] { return dialog() && (renderer.boxes >= cancelAfterBoxes || waited.elapsed() >= 20000); },
                         [&] {
                             for (QAbstractButton* button : dialog()->findChildren<QAbstractButton*>()) {
                                 if (button->text() == "Cancel") {
                                     button->click();
                                     clicked = true;
                                 }
                             }
                         });
    const BuildResult result = buildScript(script, 1, &renderer);

    // Checked first: without the click the remaining checks would say nothing about cancelling.
    QVERIFY(clicked);
    QCOMPARE(result.error, QString());
    QVERIFY(result.cancelled);
    QVERIFY(result.infos.contains("User terminated."));
    QVERIFY(result.objects >= cancelAfterBoxes);
    // The third script draws 90000 boxes if left alone, so a lower count shows that its generation
    // was cut short.
    QVERIFY(result.objects < 90000);
}

// The builds show their progress dialog: an offscreen application needs no
// display and opens no native window. Its platform plugin keeps what it sets
// up for the life of the process, which is not the builder's memory.
int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef __SANITIZE_ADDRESS__
    // Allocations made from here to the matching enable call are left out of the leak report. The
    // two calls must stay paired around the constructor.
    __lsan_disable();
#endif
    QApplication application(argc, argv);
#ifdef __SANITIZE_ADDRESS__
    // Switched on again before the tests run, so that leaks from the builds are still reported.
    __lsan_enable();
#endif
    TestBuilder test;
    // The result is 0 when the tests pass, and it becomes the exit code of the process.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_builder.moc"
