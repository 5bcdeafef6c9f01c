#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

#include "Ramifex/GUI/VariableEditor.h"
#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Parser/Preprocessor.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/CapturingLogger.h"
#include "support/RecordingRenderer.h"
#include "support/ScriptPipeline.h"

using namespace Ramifex::Parser;
using Ramifex::Model::Builder;
using Ramifex::Model::RandomSources;
using Ramifex::Model::RuleSet;
using RamifexTest::CapturingLogger;
using RamifexTest::RecordingRenderer;

namespace {

QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The examples' slider definitions, "#define NAME value (float:from-to)" or
// (int:from-to); the captures are the text before the value, the value, the
// text up to the range, and both ends of the range.
const QRegularExpression sliderDefine(R"(^(#define\s\S+\s)(\S+)(\s\((?:float|int):)([^\s)-]+)-([^\s)]+)\)$)",
                                      QRegularExpression::MultilineOption);

// Builds the script as the Build command does with the sliders where the
// script puts them; returns the objects made, failing on any warning.
int buildWithoutWarnings(const QString& script, int seed)
{
    CapturingLogger capture;
    RandomSources::setSeed(seed);
    Preprocessor preprocessor;
    Ramifex::GUI::VariableEditor sliders(nullptr);
    const QString text = sliders.updateFromPreprocessor(&preprocessor, preprocessor.process(script, seed), nullptr);
    RecordingRenderer renderer;
    int objects = 0;
    try {
        const std::unique_ptr<RuleSet> ruleSet = RamifexTest::parseRuleSet(text);
        renderer.begin();
        Builder builder(&renderer, ruleSet.get(), true);
        builder.build();
        renderer.end();
        objects = builder.getObjectCount();
    } catch (const VelmoraCore::Exceptions::Exception& e) {
        qWarning("%s", qPrintable(e.getMessage()));
        return -1;
    }
    if (!capture.warnings().isEmpty()) {
        qWarning("%s", qPrintable(capture.warnings().join('\n')));
        return -1;
    }
    return objects;
}

} // namespace

// The shipped examples are what a new user sees first: each must build, with
// several seeds, without a single warning.
class TestExamples : public QObject {
    Q_OBJECT
private slots:
    void examplesExist();
    void buildsWithoutWarnings_data();
    void buildsWithoutWarnings();
    void buildsAtEverySliderEnd_data();
    void buildsAtEverySliderEnd();
};

void TestExamples::examplesExist()
{
    const QString root = RAMIFEX_SOURCE_DIR "/Examples";
    QVERIFY(QFile::exists(root + "/Default.vxl"));
    QStringList folders;
    QDirIterator it(root, {"*.vxl"}, QDir::Files, QDirIterator::Subdirectories);
    int scripts = 0;
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        ++scripts;
        if (file.absolutePath() != root && !folders.contains(file.absolutePath()))
            folders << file.absolutePath();
    }
    QVERIFY2(scripts >= 9, qPrintable(QString::number(scripts)));
    QVERIFY(folders.size() >= 2);
}

void TestExamples::buildsWithoutWarnings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("seed");
    const QString root = RAMIFEX_SOURCE_DIR "/Examples";
    QDirIterator it(root, {"*.vxl"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& path : paths) {
        if (readScript(path).startsWith("#javascript", Qt::CaseInsensitive))
            continue; // runs as a program, not through the rule pipeline
        for (int seed : {1, 2, 3}) {
            const QString name = QDir(root).relativeFilePath(path) + QString(" seed %1").arg(seed);
            QTest::newRow(qPrintable(name)) << path << seed;
        }
    }
}

void TestExamples::buildsWithoutWarnings()
{
    QFETCH(QString, path);
    QFETCH(int, seed);
    const QString script = readScript(path);
    QVERIFY(!script.isEmpty());
    // The sliders at their default values, as before a user moves them.
    const int objects = buildWithoutWarnings(script, seed);
    QVERIFY(objects > 0);
    qInfo("%d objects", objects);
}

// Each slider alone moved to either end of its range, as far as a user can
// drag it, still builds something.
void TestExamples::buildsAtEverySliderEnd_data()
{
    QTest::addColumn<QString>("script");
    const QString root = RAMIFEX_SOURCE_DIR "/Examples";
    QDirIterator it(root, {"*.vxl"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString script = readScript(path);
        for (auto match = sliderDefine.globalMatch(script); match.hasNext();) {
            const QRegularExpressionMatch slider = match.next();
            for (int end : {4, 5}) {
                const QString moved = slider.captured(1) + slider.captured(end) + slider.captured(3)
                                      + slider.captured(4) + "-" + slider.captured(5) + ")";
                QString text = script;
                text.replace(slider.capturedStart(), slider.capturedLength(), moved);
                QTest::newRow(qPrintable(QDir(root).relativeFilePath(path) + ": " + moved)) << text;
            }
        }
    }
}

void TestExamples::buildsAtEverySliderEnd()
{
    QFETCH(QString, script);
    QVERIFY(buildWithoutWarnings(script, 1) > 0);
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
