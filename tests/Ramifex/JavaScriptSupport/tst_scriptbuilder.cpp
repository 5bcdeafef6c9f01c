#include "ScriptFixture.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"

#include <QDirIterator>
#include <QImage>
#include <QtTest>

using RamifexTest::DialogAnswerer;
using RamifexTest::ScriptFixture;

namespace {

const QString completed = "I:Script completed without errors.";

int objectCount(const ScriptFixture& fixture)
{
    return fixture.window->getEngine()->getObjects().size();
}

// A stand-in for an outside program: writes its working directory and its
// arguments, one per line in brackets, to "marker.txt" in its own folder,
// after a second when the first argument is "late".
const char* markerTool = "#!/bin/sh\n"
                         "[ \"$1\" = late ] && sleep 1\n"
                         "out=\"$(dirname \"$0\")/marker.txt\"\n"
                         "pwd > \"$out.part\"\n"
                         "for a in \"$@\"; do echo \"[$a]\" >> \"$out.part\"; done\n"
                         "mv \"$out.part\" \"$out\"\n";

QString writeTool(const ScriptFixture& fixture, const QString& name, const QByteArray& text)
{
    const QString file = fixture.write("tools/" + name, text);
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

} // namespace

class TestScriptBuilder : public QObject {
    Q_OBJECT
private slots:
    void scriptText_data();
    void scriptText();
    void loadFromAnUnsavedProgram();
    void buildFailureEndsTheRun();
    void renderToFile_data();
    void renderToFile();
    void execute_data();
    void execute();
    void programNotWaitedForOutlivesTheRun();
    void abortingAWaitedProgram();
};

void TestScriptBuilder::scriptText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("objects");
    QTest::newRow("load") << "3 * { x 1 } box" << "Builder.load('shape.vxl');" << 3;
    QTest::newRow("define leaves #define lines alone")
        << "#define R 3\nR * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('R', '5');" << 5;
    QTest::newRow("define is case-sensitive")
        << "#define r 2\nr * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('R', '5');" << 2;
    QTest::newRow("prepend") << "N * { x 1 } box" << "Builder.load('shape.vxl'); Builder.prepend('#define N 4');" << 4;
    QTest::newRow("append") << "box" << "Builder.load('shape.vxl'); Builder.append('sphere');" << 2;
    QTest::newRow("reset goes back to the loaded text")
        << "3 * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('3', '6'); Builder.reset();" << 3;
    QTest::newRow("prepend on an empty script") << "" << "Builder.prepend('2 * { x 1 } box');" << 2;
}

void TestScriptBuilder::scriptText()
{
    QFETCH(QString, file);
    QFETCH(QString, program);
    QFETCH(int, objects);
    ScriptFixture fixture;
    fixture.write("programs/shape.vxl", file.toUtf8());
    fixture.runSaved("#javascript\n" + program + "\nBuilder.build();");
    QCOMPARE(fixture.lines().mid(2),
             (QStringList{QString("I:Build done. Created %1 objects.").arg(objects), completed}));
    QCOMPARE(objectCount(fixture), objects);
}

void TestScriptBuilder::loadFromAnUnsavedProgram()
{
    ScriptFixture fixture;
    fixture.write("shape.vxl", "set raytracer::shadows false\n2 * { x 1 } box");
    auto* engine = fixture.window->getEngine();
    fixture.runUnsaved("#javascript\nBuilder.load('shape.vxl'); Builder.build();");
    QCOMPARE(fixture.lines().last(), completed);
    QCOMPARE(objectCount(fixture), 2);
    QCOMPARE(engine->getRaytracerCommands().size(), 1);
}

void TestScriptBuilder::buildFailureEndsTheRun()
{
    ScriptFixture fixture;
    auto* engine = fixture.window->getEngine();
    fixture.runSaved("#javascript\nBuilder.append('box'); Builder.build();\n"
                     "Builder.append('rule r {'); Builder.build(); Debug.Info('not reached');");
    const QStringList lines = fixture.lines();
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[3].startsWith("W:") && lines[3].contains("Found:"), qPrintable(lines[3]));
    QVERIFY(!engine->disableRedraw);
    QVERIFY(fixture.window->isEnabled());
}

void TestScriptBuilder::renderToFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("overwrite");
    // The button that answers the overwrite question; empty: none is asked.
    QTest::addColumn<QString>("answer");
    // What is logged after the build, "$FILE" standing for the absolute path.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << "out.png" << false << "false" << "" << QStringList{"I:Saved: $FILE"} << true;
    QTest::newRow("overwrite allowed")
        << "out.png" << true << "true" << "" << QStringList{"I:Overwriting: $FILE", "I:Saved: $FILE"} << true;
    QTest::newRow("question answered OK")
        << "out.png" << true << "false" << "OK" << QStringList{"I:Overwriting: $FILE", "I:Saved: $FILE"} << true;
    QTest::newRow("question answered Cancel")
        << "out.png" << true << "false" << "Cancel" << QStringList{"W:Cancelled save."} << false;
    QTest::newRow("another format") << "out.jpg" << false << "false" << "" << QStringList{"I:Saved: $FILE"} << true;
    QTest::newRow("unknown format") << "out.nope" << false << "false" << "" << QStringList{"W:Failed to save: $FILE"}
                                    << false;
}

void TestScriptBuilder::renderToFile()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, overwrite);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    QFETCH(bool, written);
    ScriptFixture fixture;
    const QString file = fixture.path("programs/" + name);
    if (exists)
        fixture.write("programs/" + name, "old");
    DialogAnswerer* answerer = answer.isEmpty() ? nullptr : DialogAnswerer::clickButton(answer);
    fixture.runSaved("#javascript\nBuilder.append('set background #ff0000');\nBuilder.append('{ s 3 } box');\n"
                     "Builder.renderToFile('"
                     + name + "', " + overwrite + ");\nDebug.Info('next');");
    if (answerer) {
        QVERIFY(answerer->answered());
        QCOMPARE(answerer->dialogText(), "Overwrite file: " + file + "?");
    }
    expected.replaceInStrings("$FILE", file);
    expected << "I:next" << completed;
    QCOMPARE(fixture.lines().mid(3), expected);
    QCOMPARE(QFile::exists(file) && fixture.read(file) != "old", written);
    if (written && name.endsWith(".png")) {
        const QImage image(file);
        const auto* engine = fixture.window->getEngine();
        QCOMPARE(image.size(), engine->size());
        QCOMPARE(image.pixelColor(2, 2), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2) != QColor(255, 0, 0));
    }
}

void TestScriptBuilder::execute_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("args");
    // The lines the marker tool wrote, "$TOOLS" for its folder.
    QTest::addColumn<QStringList>("marker");
    QTest::addColumn<QStringList>("ending");
    const QString executed = "I:Executed $TOOLS/marker.sh in 0 seconds...";
    QTest::newRow("quotes group, blanks split")
        << "%RAMIFEX_TEST_TOOLS%/marker.sh" << "\"a b\"  c\"d e\" \"\""
        << QStringList{"$TOOLS", "[a b]", "[cd e]"} << QStringList{executed, "I:Exit code: 0", completed};
    QTest::newRow("a value's blanks and quotes stay in its argument")
        << "\"%RAMIFEX_TEST_TOOLS%/marker.sh\"" << "x%RAMIFEX_TEST_TRICKY% \"%RAMIFEX_TEST_TRICKY%\""
        << QStringList{"$TOOLS", "[x1 \"2\" 3]", "[1 \"2\" 3]"}
        << QStringList{executed, "I:Exit code: 0", completed};
    QTest::newRow("exit code") << "%RAMIFEX_TEST_TOOLS%/fail.sh" << "" << QStringList()
                               << QStringList{"I:Executed $TOOLS/fail.sh in 0 seconds...", "W:Exit code: 3", completed};
    QTest::newRow("missing program") << "%RAMIFEX_TEST_TOOLS%/none.sh" << "" << QStringList()
                                     << QStringList{"W:Could not start process: $TOOLS/none.sh"};
}

void TestScriptBuilder::execute()
{
    QFETCH(QString, program);
    QFETCH(QString, args);
    QFETCH(QStringList, marker);
    QFETCH(QStringList, ending);
    ScriptFixture fixture;
    writeTool(fixture, "marker.sh", markerTool);
    writeTool(fixture, "fail.sh", "#!/bin/sh\nexit 3\n");
    const QString tools = fixture.path("tools");
    qputenv("RAMIFEX_TEST_TOOLS", tools.toUtf8());
    qputenv("RAMIFEX_TEST_TRICKY", "1 \"2\" 3");
    fixture.runSaved("#javascript\nBuilder.execute('" + program + "', '" + args + "', true);");
    const QString substituted = QString(program).replace("%RAMIFEX_TEST_TOOLS%", tools).remove('"');
    QStringList expected{"I:Working Directory: " + tools, "I:Command: " + substituted,
                         "I:Args: " + QString(args).replace("%RAMIFEX_TEST_TRICKY%", "1 \"2\" 3")};
    expected += ending;
    expected.replaceInStrings("$TOOLS", tools);
    QCOMPARE(fixture.lines().mid(2), expected);
    marker.replaceInStrings("$TOOLS", tools);
    const QByteArray written = fixture.read(tools + "/marker.txt");
    QCOMPARE(marker.isEmpty() ? QByteArray("<unreadable>") : (marker.join('\n') + '\n').toUtf8(), written);
}

void TestScriptBuilder::programNotWaitedForOutlivesTheRun()
{
    ScriptFixture fixture;
    const QString tool = writeTool(fixture, "marker.sh", markerTool);
    fixture.runSaved("#javascript\nBuilder.execute('" + tool + "', 'late', false);\nDebug.Info('returned');");
    QCOMPARE(fixture.lines().mid(fixture.lines().size() - 2), (QStringList{"I:returned", completed}));
    QVERIFY(!QFile::exists(fixture.path("tools/marker.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(fixture.read(fixture.path("tools/marker.txt")),
                              (fixture.path("tools") + "\n[late]\n").toUtf8(), 10000);
}

void TestScriptBuilder::abortingAWaitedProgram()
{
    ScriptFixture fixture;
    const QString tool = writeTool(fixture, "slow.sh", "#!/bin/sh\nsleep 30\n");
    DialogAnswerer* answerer = DialogAnswerer::clickButton("Abort");
    QElapsedTimer clock;
    clock.start();
    fixture.runSaved("#javascript\nBuilder.execute('" + tool + "', '', true);\nDebug.Info('not reached');");
    QVERIFY(answerer->answered());
    QCOMPARE(answerer->dialogText(), QString());
    QCOMPARE(fixture.lines().last(), "W:User cancelled: " + tool);
    QVERIFY(clock.elapsed() < 10000);
}

RAMIFEX_WINDOW_TEST_MAIN(TestScriptBuilder)
#include "tst_scriptbuilder.moc"
