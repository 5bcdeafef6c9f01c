// Times the OBJ export: boxes and spheres sent to an ObjRenderer, welded,
// merged and written to a temporary file; prints seconds, bytes per second
// and peak memory per object. Each case runs in a child process of its own,
// so that its peak memory is its own, and the fastest of three runs counts.
// The baseline is the same number of
// bytes of fixed text written through the same kind of stream, which tells
// how close the export comes to the cost of the writing alone. The export
// command's whole road (the window's build pipeline with the variables panel
// and the verbose builder, then the save file) is set against its writer
// alone, the writeObj of the same groups.

#include "Ramifex/GUI/BuildPipeline.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "Ramifex/GUI/VariableEditor.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/PrimitiveClass.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/Rendering/ObjRenderer.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "Ramifex/Parser/Tokenizer.h"
#include "Ramifex/Parser/VexelScriptParser.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "support/PeakMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>


#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using Ramifex::Model::PrimitiveClass;
using Ramifex::Model::Rendering::ObjRenderer;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {

// Processor seconds, user and system: on a loaded machine they stay closer
// to the work done than the clock does.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double buildSeconds = 0;
    double writeSeconds = 0;
    qint64 bytes = 0;
    bool written = false;
};

// Boxes on a 100 x 100 x n lattice, each turned a little further, with a
// colour per box as a build sends them: coordinates with many digits, as
// real structures have.
void sendBoxes(ObjRenderer& renderer, long long count, PrimitiveClass* classID)
{
    const Matrix4f turn = Matrix4f::Rotation(Vector3f(1, 2, 3), 0.001f);
    Matrix4f frame = Matrix4f::ScaleMatrix(0.9f, 0.9f, 0.9f);
    for (long long i = 0; i < count; i++) {
        const Vector3f base(float(i % 100) * 1.1f, float((i / 100) % 100) * 1.1f, float(i / 10000) * 1.1f);
        const Vector3f origin = frame * Vector3f(0, 0, 0);
        renderer.setColor(Vector3f(1, 0.5f, 0));
        renderer.setAlpha(1);
        renderer.drawBox(base + origin, frame * Vector3f(1, 0, 0) - origin, frame * Vector3f(0, 1, 0) - origin,
                         frame * Vector3f(0, 0, 1) - origin, classID);
        frame = turn * frame;
    }
}

void sendSpheres(ObjRenderer& renderer, long long count, PrimitiveClass* classID)
{
    for (long long i = 0; i < count; i++) {
        renderer.setColor(Vector3f(0, 0.5f, 1));
        renderer.setAlpha(1);
        renderer.drawSphere(Vector3f(float(i % 100) * 2.1f, float(i / 100) * 2.1f, 0.5f), 0.75f + float(i % 7) * 0.01f,
                            classID);
    }
}

// The same kinds of structure built from scripts, as the export command
// builds them. Depth-first, so that the builder holds a few hundred pending
// calls rather than the whole last generation and the peak memory is the
// export's.
QString boxScript(long long count)
{
    const int layers = int(count / 10000);
    return QString("set recursion depth\nset maxobjects %1\n"
                   "%2 * { z 1.1 } layer\n"
                   "rule layer { 100 * { y 1.1 } row }\n"
                   "rule row { 100 * { x 1.1 rz 0.3 color #ff8000 } box }\n")
        .arg(count)
        .arg(layers);
}

QString sphereScript(long long count)
{
    return QString("set recursion depth\nset maxobjects %1\n"
                   "%2 * { y 2.1 } row\n"
                   "rule row { 100 * { x 2.1 s 1.001 color #0080ff } sphere }\n")
        .arg(count)
        .arg(count / 100);
}

void buildScript(ObjRenderer& renderer, const QString& script)
{
    Ramifex::Model::RandomSources::setSeed(1);
    Ramifex::Parser::Preprocessor preprocessor;
    Ramifex::Parser::Tokenizer tokenizer(preprocessor.process(script, 1));
    Ramifex::Parser::VexelScriptParser parser(&tokenizer);
    std::unique_ptr<Ramifex::Model::RuleSet> ruleSet(parser.parseRuleset());
    ruleSet->resolveNames();
    Ramifex::Model::Builder builder(&renderer, ruleSet.get(), false);
    builder.build();
}

Figures timeWriting(const QString& path, const std::function<bool(QTextStream&)>& write)
{
    Figures figures;
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        figures.written = write(stream);
        file.close();
    }
    figures.writeSeconds = timer.nsecsElapsed() / 1e9;
    figures.bytes = QFile(path).size();
    return figures;
}

// What the Obj Export command runs once its dialogs are answered.
Figures runCommandRoad(const QString& path, const QString& script)
{
    Figures figures;
    QWidget variablesDock;
    Ramifex::GUI::VariableEditor variableEditor(&variablesDock);
    Ramifex::GUI::BuildPipeline pipeline(&variableEditor, &variablesDock);
    ObjRenderer renderer(10, 10, true, false);
    QElapsedTimer timer;
    timer.start();
    Ramifex::Model::RandomSources::setSeed(1);
    pipeline.run(&renderer, script, 1);
    figures.buildSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    figures.written = Ramifex::GUI::writeTextFile(nullptr, path,
                                                  [&renderer](QTextStream& stream) { return renderer.writeObj(stream); });
    figures.writeSeconds = timer.nsecsElapsed() / 1e9;
    figures.bytes = QFile(path).size();
    return figures;
}

Figures writeTo(const QString& path, ObjRenderer& renderer)
{
    return timeWriting(path, [&renderer](QTextStream& stream) { return renderer.writeObj(stream); });
}

// The writing alone: fixed lines of the export's average length.
Figures writeBaseline(const QString& path, qint64 bytes)
{
    return timeWriting(path, [bytes](QTextStream& stream) {
        const QString line = QStringLiteral("v 12.3457 -0.123457 98.7654 \n");
        for (qint64 written = 0; written < bytes; written += line.size())
            stream << line;
        stream.flush();
        return stream.status() == QTextStream::Ok;
    });
}

// One case in this process: prints "seconds-to-build seconds-to-write bytes peak-kB".
int runCase(const QString& kind, long long count, int resolution)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.obj");
    PrimitiveClass plain;
    Figures figures;
    const long startKb = peakMemoryKb();
    const double startProcessor = processorSeconds();
    if (kind == "baseline") {
        figures = writeBaseline(path, count);
    } else if (kind == "command") {
        figures = runCommandRoad(path, boxScript(count));
    } else {
        ObjRenderer renderer(resolution, resolution, true, false);
        QElapsedTimer timer;
        timer.start();
        renderer.begin();
        if (kind == "boxes")
            sendBoxes(renderer, count, &plain);
        else if (kind == "spheres")
            sendSpheres(renderer, count, &plain);
        else if (kind == "box-script")
            buildScript(renderer, boxScript(count));
        else
            buildScript(renderer, sphereScript(count));
        renderer.end();
        figures.buildSeconds = timer.nsecsElapsed() / 1e9;
        const Figures written = writeTo(path, renderer);
        figures.writeSeconds = written.writeSeconds;
        figures.bytes = written.bytes;
        figures.written = written.written;
    }
    std::printf("%.4f %.4f %lld %ld %ld %d %.4f\n", figures.buildSeconds, figures.writeSeconds,
                static_cast<long long>(figures.bytes), peakMemoryKb(), startKb, figures.written ? 1 : 0,
                processorSeconds() - startProcessor);
    return figures.written ? 0 : 1;
}

struct Result {
    double build = 0, write = 0, processor = 0;
    long long bytes = 0;
    long peakKb = 0, startKb = 0;
    bool ok = false;
    double total() const { return build + write; }
};

Result runOnce(const QString& kind, long long count, int resolution)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {kind, QString::number(count), QString::number(resolution)});
    Result result;
    if (!child.waitForFinished(-1))
        return result;
    int ok = 0;
    std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld %ld %ld %d %lf", &result.build, &result.write,
                &result.bytes, &result.peakKb, &result.startKb, &ok, &result.processor);
    result.ok = ok == 1 && child.exitCode() == 0;
    return result;
}

// The fastest of three runs: on a shared machine the others only add the
// neighbours' load.
Result runChild(const QString& kind, long long count, int resolution = 0)
{
    Result best = runOnce(kind, count, resolution);
    for (int run = 1; run < 3 && best.ok; run++) {
        const Result next = runOnce(kind, count, resolution);
        if (!next.ok || next.total() < best.total())
            best = next;
    }
    return best;
}

void report(const char* name, long long count, const Result& r)
{
    std::printf("%-22s %8lld  build %6.3f s  write %6.3f s  total %6.3f s (processor %6.3f s)  %6.1f MB  %6.1f MB/s  "
                "peak %6.1f MB = %5.0f B/object (%5.0f above start)%s\n",
                name, count, r.build, r.write, r.total(), r.processor, r.bytes / 1e6, r.bytes / 1e6 / r.write,
                r.peakKb / 1024.0,
                r.peakKb * 1024.0 / count, (r.peakKb - r.startKb) * 1024.0 / count, r.ok ? "" : "  WRITE FAILED");
}

void judge(const char* road, const Result& small, const Result& large)
{
    const double growth = large.total() / small.total();
    const double peakPerBox = large.peakKb * 1024.0 / 1000000;
    std::printf("%s: 1 000 000 boxes in %.3f s in all, %.3f processor seconds (goal under 3 s): %s\n", road,
                large.total(), large.processor, large.total() < 3 ? "met" : "NOT met");
    std::printf("%s: 10x the boxes took %.2fx the time (goal at most 12x): %s\n", road, growth,
                growth <= 12 ? "met" : "NOT met");
    std::printf("%s: peak memory %.0f bytes per box (goal under 600): %s\n", road, peakPerBox,
                peakPerBox < 600 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    // The builder shows a progress dialog, so the cases need the widget
    // application; without a display it draws nowhere.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4)
        return runCase(arguments[1], arguments[2].toLongLong(), arguments[3].toInt());

    const Result command = runChild("command", 1000000);
    const Result scriptSmall = runChild("box-script", 100000);
    const Result scriptLarge = runChild("box-script", 1000000);
    const Result scriptSpheres = runChild("sphere-script", 10000, 20);
    const Result small = runChild("boxes", 100000);
    const Result large = runChild("boxes", 1000000);
    const Result spheres = runChild("spheres", 10000, 20);
    const Result baseline = runChild("baseline", large.bytes);
    report("built boxes", 100000, scriptSmall);
    report("built boxes", 1000000, scriptLarge);
    report("built spheres 20x20", 10000, scriptSpheres);
    report("sent boxes", 100000, small);
    report("sent boxes", 1000000, large);
    report("sent spheres 20x20", 10000, spheres);
    report("baseline: fixed text", large.bytes, baseline);
    report("export command's road", 1000000, command);

    std::printf("\n");
    judge("built from a script", scriptSmall, scriptLarge);
    judge("sent to the renderer", small, large);
    std::printf("writing the boxes took %.2fx the time of writing as many bytes of fixed text\n",
                large.write / baseline.write);
    std::printf("export command: 1 000 000 boxes built, welded and written in %.3f s, %.2fx its writer alone "
                "(%.3f s); the build and weld take %.3f s\n",
                command.total(), command.total() / command.write, command.write, command.build);
    const bool allWritten = command.ok && scriptSmall.ok && scriptLarge.ok && scriptSpheres.ok && small.ok && large.ok && spheres.ok;
    return allWritten ? 0 : 1;
}
