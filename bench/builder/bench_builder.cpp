// Times the builder on three fixed scripts with a renderer that only counts,
// and prints primitives per second and peak memory per pending call. A plain
// loop that sends boxes straight to the renderer is the baseline that the
// builder's figures are compared with, since the machine is shared and noisy.

#include "CountingRenderer.h"

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {

struct Case {
    const char* name;
    const char* script;
    // The most pending calls alive at once (the current generation and the
    // one being made), worked out from the script's shape. Calls that would
    // do nothing are among them, though the builder only counts them.
    long long peakPending;
};

// A binary tree 20 levels deep: 2^20 - 1 boxes. Breadth-first, the last
// generation that expands holds 2^19 node and 2^18 box calls while it makes
// 2^20 + 2^19 more.
const char* const treeScript = "set maxobjects 2000000\n"
                               "rule node md 20 { box { x 1 s 0.7 ry 30 } node { y 1 s 0.7 rx 30 } node }\n"
                               "node\n";

bool checksums = false;

const Case cases[] = {
    {"(a) breadth-first tree", treeScript, (1LL << 19) + (1LL << 18) + (1LL << 20) + (1LL << 19)},
    {"(b) 1000 x 1000 loop", "set maxobjects 2000000\n1000 * { x 1 } 1000 * { y 1 } box\n", 1000000 + 1},
    // Depth-first the list holds at most two calls per level.
    {"(c) depth-first tree", "set recursion depth\nset maxobjects 2000000\n"
                             "rule node md 20 { box { x 1 s 0.7 ry 30 } node { y 1 s 0.7 rx 30 } node }\n"
                             "node\n",
     2 * 20 + 1},
};

std::unique_ptr<Ramifex::Model::RuleSet> parse(const QString& script)
{
    Ramifex::Parser::Preprocessor preprocessor;
    Ramifex::Parser::Tokenizer tokenizer(preprocessor.process(script, 1));
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet(parser.parseRuleset());
    ruleSet->resolveNames();
    return ruleSet;
}

// What a builder must at least do per box: compose a frame, transform the
// corners, send colour and geometry.
double baselinePrimitivesPerSecond()
{
    CountingRenderer counter;
    // Called through an opaque pointer, as the builder calls its renderer.
    Ramifex::Model::Rendering::Renderer* volatile renderer = &counter;
    const Matrix4f step = Matrix4f::Translation(1, 0, 0) * Matrix4f::ScaleMatrix(0.999f, 0.999f, 0.999f);
    Matrix4f frame;
    QElapsedTimer timer;
    timer.start();
    const int count = 2000000;
    for (int i = 0; i < count; i++) {
        frame = frame * step;
        const Vector3f base = frame * Vector3f(0, 0, 0);
        renderer->setColor(Vector3f(1, 0, 0));
        renderer->setAlpha(1);
        renderer->drawBox(base, frame * Vector3f(1, 0, 0) - base, frame * Vector3f(0, 1, 0) - base,
                         frame * Vector3f(0, 0, 1) - base, nullptr);
    }
    return count / (timer.nsecsElapsed() / 1e9);
}

void runCase(const Case& c, double baseline)
{
    Ramifex::Model::RandomSources::setSeed(1);
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet = parse(c.script);
    CountingRenderer renderer;
    renderer.folding = checksums;
    // A first small build brings up the progress dialog's own memory, which
    // is not the expansion's.
    std::unique_ptr<Ramifex::Model::RuleSet> warmUp = parse("box");
    Ramifex::Model::Builder(&renderer, warmUp.get(), false).build();
    renderer.primitives = 0;
    renderer.checksum = 0;
    const long rssBefore = peakMemoryKb();
    QElapsedTimer timer;
    timer.start();
    {
        Ramifex::Model::Builder builder(&renderer, ruleSet.get(), false);
        builder.build();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long rssGrowthKb = peakMemoryKb() - rssBefore;
    const double perSecond = renderer.primitives / seconds;
    std::printf("%-24s %9lld primitives  %6.3f s  %10.0f primitives/s  (%.3f x baseline)  peak memory %6.1f MB",
                c.name, renderer.primitives, seconds, perSecond, perSecond / baseline, rssGrowthKb / 1024.0);
    // A few pending calls vanish in the noise of the page size.
    if (c.peakPending >= 1000)
        std::printf(" over %lld pending calls = %.0f bytes per pending call", c.peakPending,
                    rssGrowthKb * 1024.0 / c.peakPending);
    // Equal checksums: the same primitives, colours and alphas, bit for bit.
    if (checksums)
        std::printf("  checksum %016llx", static_cast<unsigned long long>(renderer.checksum));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    // "--checksum" folds what the builds send into a checksum per case, at
    // a cost that the timings then include; other arguments pick cases by
    // letter ("a", "c") for profiling.
    QByteArray picked;
    for (int i = 1; i < argc; i++) {
        if (QByteArray(argv[i]) == "--checksum")
            checksums = true;
        else
            picked += argv[i];
    }
    const double baseline = baselinePrimitivesPerSecond();
    std::printf("%-24s %10.0f primitives/s\n", "baseline (direct calls)", baseline);
    std::fflush(stdout);
    // Each case runs in a process of its own, so that its peak memory is its
    // own and not what an earlier case left behind.
    for (const Case& c : cases) {
        if (!picked.isEmpty() && !picked.contains(c.name[1]))
            continue;
        const pid_t child = fork();
        if (child == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication application(argc, argv);
            runCase(c, baseline);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    return 0;
}
