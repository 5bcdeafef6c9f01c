#include <QtTest>

#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/Rendering/Template.h"
#include "Ramifex/Model/Rendering/TemplateRenderer.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/ScriptPipeline.h"
#include "support/CapturingLogger.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

using Ramifex::Model::Builder;
using Ramifex::Model::RuleSet;
using Ramifex::Model::Rendering::Template;
using Ramifex::Model::Rendering::TemplateRenderer;
using RamifexTest::CapturingLogger;
using VelmoraCore::Math::Vector3f;

namespace {

// The camera as the template render operation hands it over: right is
// derived from the eye, the target and the up vector.
struct Camera {
    Vector3f position;
    Vector3f target;
    Vector3f up;
};

// A template render as the program runs it: camera and background first,
// then begin, the whole pipeline, end. Returns the output text.
QString renderThroughTemplate(const Template& templ, const QString& script, const Camera& camera, int width,
                              int height, Vector3f background)
{
    TemplateRenderer renderer(templ);
    const Vector3f right = Vector3f::cross(camera.position - camera.target, camera.up).normalized();
    renderer.setCamera(camera.position, camera.up.normalized(), right, camera.target, width, height,
                       double(width) / height, 29.0 * width / height);
    renderer.setBackgroundColor(background);
    renderer.begin();

    const int seed = 7;
    const std::unique_ptr<RuleSet> ruleSet = RamifexTest::parseScript(script, seed);
    Builder builder(&renderer, ruleSet.get(), false);
    builder.build();
    renderer.end();
    return renderer.getOutput();
}

bool differs(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) > tolerance || qAbs(qGreen(a) - qGreen(b)) > tolerance ||
           qAbs(qBlue(a) - qBlue(b)) > tolerance;
}

// The picture of the build the real renderer made: the corner shows the
// background, and the build covers a good part of the picture in the
// colours the script gave it (a red box and a blue sphere).
void checkPicture(const QString& imagePath, int width, int height, QRgb background)
{
    QImage image(imagePath);
    QVERIFY2(!image.isNull(), "no image written");
    QCOMPARE(image.size(), QSize(width, height));
    QVERIFY(!differs(image.pixel(0, 0), background, 3));
    int covered = 0, red = 0, blue = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            covered += differs(pixel, background, 8);
            red += qRed(pixel) > 100 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
            blue += qBlue(pixel) > 100 && qRed(pixel) < 60 && qGreen(pixel) < 60;
        }
    }
    QVERIFY2(covered > width * height / 20, qPrintable(QString::number(covered)));
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
    QVERIFY2(blue > 100, qPrintable(QString::number(blue)));
}

bool writeScene(const QString& path, const QString& scene)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(scene.toUtf8()) >= 0;
}

// Whether the renderer ended well within two minutes; `log` gets what it said.
bool finishes(QProcess& process, QString& log)
{
    const bool finished = process.waitForFinished(120000);
    log = finished ? QString::fromUtf8(process.readAll()) : QString("did not finish");
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const int sceneWidth = 160, sceneHeight = 120;

// The script through a shipped template, seen from a camera above and to
// the side, on a background of (51, 77, 102).
QString shippedScene(const QString& templateFile, const QString& script)
{
    QFile file(RAMIFEX_SOURCE_DIR "/Misc/" + templateFile);
    Template templ;
    templ.read(file);
    return renderThroughTemplate(templ, script, {Vector3f(2, 3, 8), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0)},
                                 sceneWidth, sceneHeight, Vector3f(0.2f, 0.3f, 0.4f));
}

// One of each primitive a template can draw, around a red box.
const char* const everyPrimitive = "{ color red } box\n"
                                   "{ x 1.5 color blue } sphere\n"
                                   "{ x -1.5 s 1 1 0.2 color #ffff00 } grid\n"
                                   "{ y 1.2 color white } line\n"
                                   "{ y -1 color white } dot\n"
                                   "{ z 1 } triangle[0,0,0;1,0,0;0,1,0]\n";

} // namespace

class TestTemplatePipeline : public QObject {
    Q_OBJECT
private slots:
    void buildsScriptIntoTemplateText();
    void sunflowRendersTheColoredScene();
    void povrayRendersTheScene();
    void descriptionTellsWhichPrimitivesKeepTheirColour_data();
    void descriptionTellsWhichPrimitivesKeepTheirColour();
};

// Primitives arrive in build order with their colours and classes; the
// script's camera statements leave the output alone and its background
// reaches the end text only.
void TestTemplatePipeline::buildsScriptIntoTemplateText()
{
    CapturingLogger capture;
    Template templ;
    templ.read(QString("<t>"
                       "<primitive name='begin'>begin {BR} {BG} {BB} eye {CamPosZ} {width}x{height}&#10;</primitive>"
                       "<primitive name='box'>{uid} {r} {g} {b} {matrix}&#10;</primitive>"
                       "<primitive name='sphere' type='shiny'>{uid} {cx} {cy} {cz} {rad} {alpha}&#10;</primitive>"
                       "<primitive name='dot'>{uid} {x} {y} {z} {r} {g} {b}&#10;</primitive>"
                       "<primitive name='end'>end {BR} {BG} {BB}&#10;</primitive>"
                       "</t>"));
    const QString script = "set translation [1 2 3]\n"
                           "set background #0080ff\n"
                           "box\n"
                           "{ x 2 s 0.5 color #00ff00 a 0.5 } sphere::shiny\n"
                           "{ y 2 color blue } dot\n"
                           "{ z -3 } grid\n";
    const QString output = renderThroughTemplate(templ, script, {Vector3f(0, 0, 10), Vector3f(0, 0, 0),
                                                                 Vector3f(0, 1, 0)}, 40, 30, Vector3f(0, 0, 0));
    QCOMPARE(output, QString("begin 0 0 0 eye 10 40x30\n"
                             "Box0 1 0 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                             "Sphere1 2.5 0.5 0.5 0.25 0.5\n"
                             "Dot2 0.5 2.5 0.5 0 0 1\n"
                             "end 0 0.501961 1\n"));
    QVERIFY(capture.warnings().contains("Template error: the primitive 'grid' is not defined."));
}

// The real client: Sunflow's own scene parser reads what the Sunflow
// template made of a build and renders it.
void TestTemplatePipeline::sunflowRendersTheColoredScene()
{
#if !defined(SUNFLOW_CLASSPATH) || !defined(JAVA_EXECUTABLE)
    QFAIL("Sunflow's library or a Java compiler was missing at configure time; install the test packages "
          "(sunflow, default-jdk-headless) and configure again");
#else
    CapturingLogger capture;
    // A mirror through a plane without a normal gives numbers that are not
    // finite, with which Sunflow would reject the whole scene.
    const QString scene = shippedScene("Sunflow-Colored.rendertemplate",
                                       QString(everyPrimitive) + "template\n{ reflect 0 0 0 } box\n");
    QCOMPARE(capture.warnings(),
             QStringList{"Left out 1 primitives whose numbers are not finite (not a number or infinite)."});

    QTemporaryDir dir;
    const QString scenePath = dir.filePath("build.sc");
    const QString imagePath = dir.filePath("build.png");
    QVERIFY(writeScene(scenePath, scene));
    QProcess sunflow;
    sunflow.setProcessChannelMode(QProcess::MergedChannels);
    sunflow.start(JAVA_EXECUTABLE, {"-cp", SUNFLOW_CLASSPATH, "SunflowSceneRenderer", scenePath, imagePath});
    QString log;
    QVERIFY2(finishes(sunflow, log), qPrintable(log));
    QVERIFY2(!log.contains(" warn ") && !log.contains(" error "), qPrintable(log));

    checkPicture(imagePath, sceneWidth, sceneHeight, qRgb(51, 77, 102));
#endif
}

// POV-Ray reads what the POV-Ray template made of a build and renders it
// without a warning.
void TestTemplatePipeline::povrayRendersTheScene()
{
    const QString povray = QStandardPaths::findExecutable("povray");
    if (povray.isEmpty())
        QSKIP("POV-Ray is not installed (Debian package povray)");
    CapturingLogger capture;
    const QString scene = shippedScene("POV-Ray.rendertemplate", QString(everyPrimitive) + "{ x 3 } template\n");
    QCOMPARE(capture.warnings(), QStringList());

    QTemporaryDir dir;
    const QString scenePath = dir.filePath("build.pov");
    const QString imagePath = dir.filePath("build.png");
    QVERIFY(writeScene(scenePath, scene));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A home of its own: POV-Ray looks for a user configuration there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.path());
    process.setProcessEnvironment(environment);
    process.start(povray, {"-D", "+W" + QString::number(sceneWidth), "+H" + QString::number(sceneHeight), "+A0.3",
                           "+I" + scenePath, "+O" + imagePath});
    QString log;
    QVERIFY2(finishes(process, log), qPrintable(log.right(2000)));
    // Its settings listing names a "Warning Stream"; a warning itself is "...Warning: text".
    QVERIFY2(!log.contains("Warning:") && !log.contains("Possible"), qPrintable(log.right(2000)));
    checkPicture(imagePath, sceneWidth, sceneHeight, qRgb(51, 77, 102));
}

void TestTemplatePipeline::descriptionTellsWhichPrimitivesKeepTheirColour_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::newRow("POV-Ray") << "POV-Ray.rendertemplate";
    QTest::newRow("Sunflow Colored") << "Sunflow-Colored.rendertemplate";
}

// A template gets no colour for lines and triangles. Where a shipped
// template draws a primitive without its colour, its description must say
// so: it names the primitive as grey, and no sentence that speaks of
// colour promises it for that primitive (or for each primitive) without
// saying grey.
void TestTemplatePipeline::descriptionTellsWhichPrimitivesKeepTheirColour()
{
    QFETCH(QString, templateFile);
    CapturingLogger capture;
    QFile file(RAMIFEX_SOURCE_DIR "/Misc/" + templateFile);
    Template templ;
    templ.read(file);
    const QStringList sentences = templ.getDescription().split(QRegularExpression("\\.\\s"));
    const QList<QPair<QString, QString>> kinds{{"box", "box"},       {"grid", "grid"}, {"sphere", "sphere"},
                                               {"dot", "dot"},       {"line", "line"},
                                               {"triangle", "triangle[0,0,0;1,0,0;0,1,0]"}};
    auto render = [&](const QString& script) {
        return renderThroughTemplate(templ, script, {Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, 40,
                                     30, Vector3f(0, 0, 0));
    };
    for (const auto& kind : kinds) {
        if (render("{ color red } " + kind.second) != render("{ color blue } " + kind.second))
            continue;
        const QRegularExpression named("\\b" + kind.first + "(e?s)?\\b|\\b(each|every) primitive",
                                       QRegularExpression::CaseInsensitiveOption);
        bool namedGrey = false;
        for (const QString& sentence : sentences) {
            if (!sentence.contains(named))
                continue;
            const bool grey = sentence.contains("grey");
            namedGrey = namedGrey || grey;
            QVERIFY2(grey || !sentence.contains("colour"), qPrintable(kind.first + ": " + sentence));
        }
        QVERIFY2(namedGrey, qPrintable(kind.first));
    }
}

// The desktop bus library keeps one buffer to the end of the process once a
// widget exists (the builder's progress dialog), which the leak checker of
// the sanitizer build would otherwise report as ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif

QTEST_MAIN(TestTemplatePipeline)
#include "tst_templatepipeline.moc"
