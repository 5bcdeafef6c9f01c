#include <QDirIterator>
#include <QFile>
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

} // namespace

// The shipped examples are what a new user sees first: each must build, with
// several seeds, without a single warning.
class TestExamples : public QObject {
    Q_OBJECT
private slots:
    void examplesExist();
    void buildsWithoutWarnings_data();
    void buildsWithoutWarnings();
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

    CapturingLogger capture;
    RandomSources::setSeed(seed);
    Preprocessor preprocessor;
    // The sliders at their default values, as before a user moves them.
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
        QFAIL(qPrintable(e.getMessage()));
    }
    QCOMPARE(capture.warnings(), QStringList());
    QVERIFY(objects > 0);
    qInfo("%d objects", objects);
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
