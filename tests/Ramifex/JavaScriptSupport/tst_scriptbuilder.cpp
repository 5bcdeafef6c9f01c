/*
 * Runs short JavaScript programs in the application's main window and checks what the Builder
 * script object leaves behind: log lines, engine objects, image and text files, and started
 * programs. Where a test has a _data method, Qt Test calls the test once for each row of it, and
 * the test fetches the columns by name. Every call makes a fresh ScriptFixture, puts its input
 * files in place, runs the program to its end and only then compares. Log lines carry the prefix
 * I: or W:, and expected ones hold marks such as $FILE or $DIR, replaced by real paths just before
 * the compare.
 */
#include "ScriptFixture.h"
#include "support/EndingPipe.h"
#include "support/RenderLook.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QPushButton>

#include <QDirIterator>
#include <QImage>
#include <QtTest>

using RamifexTest::DialogAnswerer;
using RamifexTest::EndingPipe;
using RamifexTest::ScriptFixture;
using RamifexTest::RenderLook;

namespace {

// Closes a run that got to its end with no failed write. A warning alone does not prevent it: a
// refused image size, a cancelled save and a non-zero exit code are all still followed by this
// line.
const QString completed = "I:Script completed without errors.";
// Takes the place of the line above when a write failed but the program went on to its end. The
// wording depends on the count; two failures read "2 files could not be written".
const QString oneFailed = "W:Script completed, but 1 file could not be written.";

// Counts what the last build left in the engine. The test scripts are chosen so that this number
// shows which text was really built.
int objectCount(const ScriptFixture& fixture)
{
    return fixture.window->getEngine()->getObjects().size();
}

// A stand-in for an outside program: writes its working directory and its
// arguments, one per line in brackets, to "marker.txt" in its own folder;
// when the first argument is "late", only once "go" is there beside it (or
// after ten seconds, so that a caller that waits for it is not held for
// ever).
const char* markerTool = "#!/bin/sh\n"
                         "if [ \"$1\" = late ]; then\n"
                         "  for i in $(seq 200); do [ -e \"$(dirname \"$0\")/go\" ] && break; sleep 0.05; done\n"
                         "fi\n"
                         "out=\"$(dirname \"$0\")/marker.txt\"\n"
                         "pwd > \"$out.part\"\n"
                         "for a in \"$@\"; do echo \"[$a]\" >> \"$out.part\"; done\n"
                         "mv \"$out.part\" \"$out\"\n";

// Puts a shell script in the fixture's tools folder and returns its path, ready to be handed to
// Builder.execute.
QString writeTool(const ScriptFixture& fixture, const QString& name, const QByteArray& text)
{
    const QString file = fixture.write("tools/" + name, text);
    // A freshly written file is not executable, so starting it would fail without this. The call
    // replaces the whole set of permissions, so read and write have to be named again.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

} // namespace

// Qt Test finds the tests through the meta-object: each private slot is a test, run in the order
// declared, while a slot ending in _data only supplies rows to its namesake. A method left out of
// this list would compile but never run.
class TestScriptBuilder : public QObject {
    Q_OBJECT
private slots:
    void scriptText_data();
    void scriptText();
    void loadFromAnUnsavedProgram();
    void loadRefusesWhatIsNotARegularFile_data();
    void loadRefusesWhatIsNotARegularFile();
    void buildsDoNotReseed();
    void buildFailureEndsTheRun();
    void renderToFile_data();
    void renderToFile();
    void raytraceToFileAtTheOutputSize_data();
    void raytraceToFileAtTheOutputSize();
    void cancelledRaytraceEndsTheRun();
    void failedWritesAreLoggedAndTold_data();
    void failedWritesAreLoggedAndTold();
    void templateRenderToFile_data();
    void templateRenderToFile();
    void exampleProgramSavesItsPictures();
    void execute_data();
    void execute();
    void programNotWaitedForOutlivesTheRun();
    void abortingAWaitedProgram();
};

// Each row pairs the text of shape.vxl with the Builder calls made before the build. The
// multiplier in the script sets how many objects come out, so the expected count tells whether an
// edit took effect.
void TestScriptBuilder::scriptText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("objects");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("load") << "3 * { x 1 } box" << "Builder.load('shape.vxl');" << 3 << QStringList();
    // The file has carriage returns alone. If they did not end a line, the comment would swallow
    // the rest of the text and no box would be built.
    QTest::newRow("load, old Mac line ends") << "// a comment\r3 * { x 1 } box\r" << "Builder.load('shape.vxl');" << 3
                                             << QStringList();
    // Only the second line is changed, to 5 * { x 1 } box, which gives 5 objects. The directive
    // still defines R as 3, but no R is left for it to act on.
    QTest::newRow("define leaves #define lines alone")
        << "#define R 3\nR * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('R', '5');" << 5
        << QStringList();
    // The call looks for R and the script only has r, so the script's own #define still decides
    // and gives 2 objects.
    QTest::newRow("define is case-sensitive")
        << "#define r 2\nr * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('R', '5');" << 2
        << QStringList();
    // N has no value in the loaded file. Four boxes therefore show that the prepended directive
    // came before the text and on a line of its own.
    QTest::newRow("prepend") << "N * { x 1 } box" << "Builder.load('shape.vxl'); Builder.prepend('#define N 4');" << 4
                             << QStringList();
    QTest::newRow("append") << "box" << "Builder.load('shape.vxl'); Builder.append('sphere');" << 2 << QStringList();
    // Replacing 3 by 6 would build 6 boxes; getting 3 shows that reset dropped the edit but kept
    // the loaded text.
    QTest::newRow("reset goes back to the loaded text")
        << "3 * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('3', '6'); Builder.reset();" << 3
        << QStringList();
    // This program never calls load, so the edit starts from the empty script that a run begins
    // with.
    QTest::newRow("prepend on an empty script") << "" << "Builder.prepend('2 * { x 1 } box');" << 2 << QStringList();
    // An empty name is found between every two characters.
    QTest::newRow("define with an empty name changes nothing")
        << "3 * { x 1 } box" << "Builder.load('shape.vxl'); Builder.define('', '5');" << 3
        << QStringList{"W:define: the name to replace is empty; the script was not changed."};
}

void TestScriptBuilder::scriptText()
{
    QFETCH(QString, file);
    QFETCH(QString, program);
    QFETCH(int, objects);
    QFETCH(QStringList, warnings);
    ScriptFixture fixture;
    fixture.write("programs/shape.vxl", file.toUtf8());
    // The program finds shape.vxl by its bare name because a saved program is run from the same
    // programs folder. The build comes last so that it sees every edit.
    fixture.runSaved("#javascript\n" + program + "\nBuilder.build();");
    // The first two lines, the start notice and the working directory, are skipped. All that
    // follows must match exactly, so a stray warning fails the row. The extra parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(fixture.lines().mid(2),
             (warnings + QStringList{QString("I:Build done. Created %1 objects.").arg(objects), completed}));
    QCOMPARE(objectCount(fixture), objects);
}

// An unsaved program has no folder of its own, so load looks in the current directory; that is why
// the file goes to the fixture's root and not to programs.
void TestScriptBuilder::loadFromAnUnsavedProgram()
{
    ScriptFixture fixture;
    fixture.write("shape.vxl", "set raytracer::shadows false\n2 * { x 1 } box");
    auto* engine = fixture.window->getEngine();
    fixture.runUnsaved("#javascript\nBuilder.load('shape.vxl'); Builder.build();");
    QCOMPARE(fixture.lines().last(), completed);
    QCOMPARE(objectCount(fixture), 2);
    // The loaded text holds one "set raytracer::" line, which makes no object but must reach the
    // engine as a command. With the two boxes, this shows that both kinds of line got through the
    // build.
    QCOMPARE(engine->getRaytracerCommands().size(), 1);
}

// A named pipe would hold the run until some writer came.
void TestScriptBuilder::loadRefusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named pipe") << "pipe.vxl";
    QTest::newRow("link to a named pipe") << "link.vxl";
}

// Both rows make the pipe and the link; the row only picks which of them is loaded. The link row
// shows that the target is judged and not the link itself.
void TestScriptBuilder::loadRefusesWhatIsNotARegularFile()
{
    QFETCH(QString, name);
    ScriptFixture fixture;
    // Nothing has been written to the programs folder yet, and neither a pipe nor a link can be
    // made in a folder that does not exist.
    QVERIFY(QDir().mkpath(fixture.programs()));
    // A named object, so that it lives until the test returns and is still there while the program
    // runs.
    const EndingPipe pipe(fixture.programs() + "/pipe.vxl");
    QVERIFY(pipe.ok());
    QVERIFY(QFile::link(fixture.programs() + "/pipe.vxl", fixture.programs() + "/link.vxl"));
    fixture.runSaved("#javascript\nBuilder.load('" + name + "');\nBuilder.build();");
    // One warning is all that may follow the two opening lines: the refused load ends the run, so
    // there is neither a build line nor a closing line.
    QCOMPARE(fixture.lines().mid(2),
             QStringList{"W:Cannot read file " + fixture.programs() + "/" + name + ": not a regular file."});
}

// Runs the same program twice and compares what was built. If a build set the seed to a fixed
// value, both runs would make the same 40 picks. With two equally likely rules, two unseeded runs
// agree by chance about once in 2^40, so the test is not expected to fail at random.
void TestScriptBuilder::buildsDoNotReseed()
{
    ScriptFixture fixture;
    // The kinds of the objects two builds in a row make of random choices.
    QStringList kinds[2];
    for (QStringList& built : kinds) {
        fixture.runSaved("#javascript\nBuilder.append('40 * { x 1 } r\\nrule r { box }\\nrule r { sphere }');\n"
                         "Builder.build();");
        QCOMPARE(fixture.lines().last(), completed);
        // The names have to be copied out after each run, because the next build changes the
        // engine's list of objects.
        for (const auto* object : fixture.window->getEngine()->getObjects())
            built << object->name();
    }
    // Guards the check below it: an empty first list would also differ from a full second one and
    // let the test pass without having compared any picks.
    QCOMPARE(kinds[0].size(), 40);
    QVERIFY(kinds[0] != kinds[1]);
}

// The first build succeeds; the second fails because the appended rule is never closed. The
// failure must stop the program and still undo what a build switches off, namely redrawing and the
// window's input.
void TestScriptBuilder::buildFailureEndsTheRun()
{
    ScriptFixture fixture;
    auto* engine = fixture.window->getEngine();
    fixture.runSaved("#javascript\nBuilder.append('box'); Builder.build();\n"
                     "Builder.append('rule r {'); Builder.build(); Debug.Info('not reached');");
    const QStringList lines = fixture.lines();
    // Four lines are the two opening ones, the first build's result and the parse warning.
    // QCOMPARE leaves the method when it fails, so lines[3] is read only when it exists.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[3].startsWith("W:") && lines[3].contains("Found:"), qPrintable(lines[3]));
    // A redraw switch left on here would keep the viewer from showing anything after a failed
    // build.
    QVERIFY(!engine->disableRedraw);
    QVERIFY(fixture.window->isEnabled());
}

// The overwrite column is text because it is pasted into the program as the second argument. The
// written column tells whether the file holds new content at the end, which is false both for a
// file that was never made and for an old one left alone.
void TestScriptBuilder::renderToFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("overwrite");
    // The button that answers the overwrite question; empty: none is asked.
    QTest::addColumn<QString>("answer");
    // What is logged after the build, "$FILE" standing for the absolute path;
    // when it does not end the run, then "next" and the closing line.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << "out.png" << false << "false" << "" << QStringList{"I:Saved: $FILE"} << true;
    QTest::newRow("overwrite allowed")
        << "out.png" << true << "true" << "" << QStringList{"I:Overwriting: $FILE", "I:Saved: $FILE"} << true;
    QTest::newRow("question answered OK")
        << "out.png" << true << "false" << "OK" << QStringList{"I:Overwriting: $FILE", "I:Saved: $FILE"} << true;
    // Choosing Cancel is not a failed write. The test adds "I:next" and the clean closing line to
    // this row, so the program goes on and is not told of an unwritten file.
    QTest::newRow("question answered Cancel")
        << "out.png" << true << "false" << "Cancel" << QStringList{"W:Cancelled save."} << false;
    QTest::newRow("another format") << "out.jpg" << false << "false" << "" << QStringList{"I:Saved: $FILE"} << true;
    // A failed write ends only its own call, but the closing line tells of it.
    QTest::newRow("unknown format")
        << "out.nope" << false << "false" << ""
        << QStringList{"W:Failed to save: $FILE (No image writer for the format \"nope\")", "I:next", oneFailed}
        << false;
    // The folder is not created on the way, and the file system's own message ends up in the
    // warning.
    QTest::newRow("folder missing")
        << "missing/out.png" << false << "false" << ""
        << QStringList{"W:Failed to save: $FILE (No such file or directory)", "I:next", oneFailed} << false;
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
    // The answer must be arranged before the run, since the question opens while runSaved is still
    // on the stack and nothing after that call could click the button.
    DialogAnswerer* answerer = answer.isEmpty() ? nullptr : DialogAnswerer::clickButton(answer);
    // The program never calls build, yet a build is logged: renderToFile sees to it. That line is
    // the third one skipped in the compare below, where other tests skip two.
    fixture.runSaved("#javascript\nBuilder.append('set background #ff0000');\nBuilder.append('{ s 3 } box');\n"
                     "Builder.renderToFile('"
                     + name + "', " + overwrite + ");\nDebug.Info('next');");
    if (answerer) {
        // Without this check, a question that never appeared would go unnoticed in the rows that
        // expect one.
        QVERIFY(answerer->answered());
        QCOMPARE(answerer->dialogText(), "Overwrite file: " + file + "?");
    }
    expected.replaceInStrings("$FILE", file);
    // Rows that end in the failed-write line already list everything. The others get the two lines
    // added here, so the Cancel row becomes "W:Cancelled save.", "I:next" and the clean closing
    // line.
    if (!expected.last().startsWith("W:Script completed"))
        expected << "I:next" << completed;
    QCOMPARE(fixture.lines().mid(3), expected);
    // An existing file starts out with the content "old". After Cancel it exists but still reads
    // "old", so the left side is false, as it is for a file that was never made.
    QCOMPARE(QFile::exists(file) && fixture.read(file) != "old", written);
    // Exact colours can be expected only from PNG, which is lossless; JPEG may shift them
    // slightly.
    if (written && name.endsWith(".png")) {
        const QImage image(file);
        const auto* engine = fixture.window->getEngine();
        QCOMPARE(image.size(), engine->size());
        // A pixel near the corner must show the red background, while the one in the middle must
        // not, because the box scaled by 3 covers it. An image of background alone would fail the
        // second check.
        QCOMPARE(image.pixelColor(2, 2), QColor(255, 0, 0));
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2) != QColor(255, 0, 0));
    }
}

// The setSize column is pasted between the parentheses of the call; when it is empty no call is
// made. The image column is the size expected in the end, also when the wanted size is refused and
// the earlier one stays.
void TestScriptBuilder::raytraceToFileAtTheOutputSize_data()
{
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<QString>("setSize");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("the viewer's size at the start") << QSize(400, 300) << "" << QSize(400, 300) << QStringList();
    QTest::newRow("both given") << QSize(400, 300) << "40, 30" << QSize(40, 30) << QStringList();
    // A zero side is worked out from the viewer's shape: 1000 * 300 / 400 = 750.
    QTest::newRow("height from the aspect") << QSize(400, 300) << "1000, 0" << QSize(1000, 750) << QStringList();
    // 61 * 400 / 300 = 81.33, and the fraction is dropped, giving 81.
    QTest::newRow("width from the aspect, truncated") << QSize(400, 300) << "0, 61" << QSize(81, 61) << QStringList();
    // The text closes the first call and opens a second, so the program runs setSize(40, 30) and
    // then setSize(0, 0). Two zeros drop the size set before and bring back 400x300.
    QTest::newRow("back to the viewer's size") << QSize(400, 300) << "40, 30); Builder.setSize(0, 0"
                                               << QSize(400, 300) << QStringList();
    // With a viewer width of 0 there is no usable aspect to work from, so the given side is used
    // for both.
    QTest::newRow("viewer without width: a square") << QSize(0, 300) << "50, 0" << QSize(50, 50) << QStringList();
    QTest::newRow("negative") << QSize(400, 300) << "-5, 10" << QSize(400, 300)
                              << QStringList{"setSize: -5x10 is not a usable image size; keeping 400x300."};
    // Each side fits an int by itself, but the product of 10000000000 pixels does not fit 32 bits.
    QTest::newRow("beyond an image") << QSize(400, 300) << "100000, 100000" << QSize(400, 300)
                                     << QStringList{"setSize: 100000x100000 is not a usable image size; keeping 400x300."};
    // Sides whose product would overflow even in 64 bits.
    QTest::newRow("the largest width, height from the aspect")
        << QSize(400, 300) << "2147483647, 0" << QSize(400, 300)
        << QStringList{"setSize: 2147483647x1610612735 is not a usable image size; keeping 400x300."};
    // 2147483647 * 400 / 300 = 2863311529.3, truncated. The derived width is beyond a 32-bit int,
    // so the warning shows the right number only if it was worked out in a wider type.
    QTest::newRow("the largest height, width from the aspect")
        << QSize(400, 300) << "0, 2147483647" << QSize(400, 300)
        << QStringList{"setSize: 2863311529x2147483647 is not a usable image size; keeping 400x300."};
}

void TestScriptBuilder::raytraceToFileAtTheOutputSize()
{
    QFETCH(QSize, viewer);
    QFETCH(QString, setSize);
    QFETCH(QSize, image);
    QFETCH(QStringList, warnings);
    ScriptFixture fixture;
    auto* engine = fixture.window->getEngine();
    engine->setFixedSize(viewer);
    // The new size may arrive only once events have been handled, so this waits for it. Starting
    // the program too early would take the default size and the aspect from the old viewer.
    QTRY_COMPARE(engine->size(), viewer);
    const QString file = fixture.path("programs/traced.png");
    fixture.runSaved("#javascript\nBuilder.append('set raytracer::samples 1'); Builder.append('box'); Builder.build();\n"
                     + (setSize.isEmpty() ? QString() : "Builder.setSize(" + setSize + ");\n")
                     + "Builder.raytraceToFile('traced.png', false);");
    QCOMPARE(fixture.log.warnings(), warnings);
    // The size is also logged before the trace starts. Its place in the log shifts with the
    // warnings, so the line is looked for anywhere.
    QVERIFY(fixture.lines().contains(QString("I:Raytracing %1x%2 image...").arg(image.width()).arg(image.height())));
    QCOMPARE(fixture.lines().mid(fixture.lines().size() - 2), (QStringList{"I:Saved: " + file, completed}));
    QCOMPARE(QImage(file).size(), image);
    // Window and editor must both accept input again once the ray trace is over.
    QVERIFY(fixture.window->isEnabled());
    QVERIFY(fixture.window->getTextEdit()->isEnabled());
}

// Traces 20 * 20 = 400 spheres at 1600 x 1200 with 12 samples, which gives the render time to be
// seen and cancelled. Cancelling must end the whole program, not just the one call, and leave no
// picture.
void TestScriptBuilder::cancelledRaytraceEndsTheRun()
{
    ScriptFixture fixture;
    auto* progressBox = fixture.window->getProgressBox();
    bool boxUsable = false;
    // Set up before the run, because the callback has to act while runSaved is still busy. The
    // flag starts as false, so a callback that never ran fails the check after the run.
    const RenderLook look(progressBox,
                          [&] { boxUsable = progressBox->button->isEnabled() && progressBox->isEnabled(); });
    fixture.runSaved("#javascript\nBuilder.append('set raytracer::samples 12');\n"
                     "Builder.append('20 * { x 1 } 20 * { y 1 } sphere'); Builder.build();\n"
                     "Builder.setSize(1600, 1200); Builder.raytraceToFile('traced.png', false);\nDebug.Info('not reached');");
    QVERIFY(boxUsable);
    QCOMPARE(fixture.lines().last(), QString("W:User cancelled"));
    QVERIFY(!QFile::exists(fixture.path("programs/traced.png")));
    QVERIFY(fixture.window->getTextEdit()->isEnabled());
}

// The number of warnings is not the number of failed files. The row with the refused grid logs the
// refusal and then the failed save of the empty image it left, but counts as one file.
void TestScriptBuilder::failedWritesAreLoggedAndTold_data()
{
    QTest::addColumn<QString>("program");
    // The warnings of the run, "$DIR" standing for the program's folder.
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("ray trace into a missing folder")
        << "Builder.raytraceToFile('missing/traced.png', false);"
        << QStringList{"Failed to save: $DIR/missing/traced.png (No such file or directory)",
                       "Script completed, but 1 file could not be written."};
    QTest::newRow("template output into a missing folder")
        << "Builder.templateRenderToFile('test.rendertemplate', 'missing/scene.txt', false);"
        << QStringList{"Cannot write file $DIR/missing/scene.txt: No such file or directory.",
                       "Script completed, but 1 file could not be written."};
    // One box over 400^3 cells: the grid would need more memory than it may take.
    QTest::newRow("ray trace refused for its grid")
        << "Builder.append('set raytracer::voxel-steps 400'); Builder.build(); Builder.raytraceToFile('b.png', false);"
        << QStringList{"Not ray tracing: the voxel grid of 400 x 400 x 400 cells would list the objects 64000000 "
                       "times and take 2991 MB, more than the 2048 MB it may take. Fewer voxel steps ('set "
                       "raytracer::voxel-steps') need less.",
                       "Failed to save: $DIR/b.png (The image is empty)",
                       "Script completed, but 1 file could not be written."};
    // The second write is still tried after the first has failed, and the closing line adds them
    // up.
    QTest::newRow("two of them")
        << "Builder.renderToFile('missing/a.png', false); Builder.raytraceToFile('missing/b.png', false);"
        << QStringList{"Failed to save: $DIR/missing/a.png (No such file or directory)",
                       "Failed to save: $DIR/missing/b.png (No such file or directory)",
                       "Script completed, but 2 files could not be written."};
}

// An unattended program must neither stop at a box nor claim it had no
// errors; the statements after a failed write still run.
void TestScriptBuilder::failedWritesAreLoggedAndTold()
{
    QFETCH(QString, program);
    QFETCH(QStringList, warnings);
    ScriptFixture fixture;
    // Templates are looked up in Misc. Only one row uses this file, but it must be valid there, so
    // that the missing output folder is the only thing that can go wrong.
    fixture.write("Misc/test.rendertemplate",
                  "<template><primitive name=\"begin\"/><primitive name=\"box\">box</primitive>"
                  "<primitive name=\"end\"/></template>");
    // No box is expected. Should one open, this presses its OK so that the run cannot hang, and
    // the check after the run fails with the text of the box.
    DialogAnswerer box(DialogAnswerer::buttonAnswer("OK"));
    fixture.runSaved("#javascript\nBuilder.append('set raytracer::samples 1'); Builder.append('box');"
                     " Builder.build(); Builder.setSize(20, 15);\n"
                     + program + "\nDebug.Info('next');");
    QVERIFY2(!box.answered(), qPrintable(box.dialogText()));
    warnings.replaceInStrings("$DIR", fixture.programs());
    // Compared by hand so that a failure prints all the warnings, one per line.
    QVERIFY2(fixture.log.warnings() == warnings, qPrintable(fixture.log.warnings().join('\n')));
    QCOMPARE(fixture.lines().mid(fixture.lines().size() - 2), (QStringList{"I:next", "W:" + warnings.last()}));
}

void TestScriptBuilder::templateRenderToFile_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("overwrite");
    // After the "Starting Template Renderer: " line, "$FILE" for the output.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("written");
    const QString starting = "I:Starting Template Renderer: $FILE";
    // The whole log of a good run. It has no "Build done" line, because the template renderer runs
    // the builder itself and reports it in its own words.
    const QStringList rendered{starting, "I:Random seed: 1", "I:Started Vexelmont engine...",
                               "I:Starting builder...", "I:Writing to file: $FILE",
                               "I:File saved.", "I:next", completed};
    // The output follows from the template: the begin part writes the size 48x36, each of the two
    // boxes adds " box", and the end part adds " end".
    QTest::newRow("new file") << "test.rendertemplate" << false << "false" << rendered << QByteArray("48x36 box box end");
    QTest::newRow("overwrite allowed") << "test.rendertemplate" << true << "true" << rendered
                                       << QByteArray("48x36 box box end");
    // No question is asked here, in contrast to renderToFile. The call refuses before it logs its
    // start, the program stops there, and the file keeps its old content.
    QTest::newRow("existing file ends the run")
        << "test.rendertemplate" << true << "false"
        << QStringList{"W:File already exists: $FILE. Set 'overwrite' argument to true or use another filename."}
        << QByteArray("old");
    // A template that cannot be read counts as a failed write, and no output file is made. The
    // text <unreadable> is what the fixture's read gives for such a missing file.
    QTest::newRow("missing template") << "none.rendertemplate" << false << "false"
                                      << QStringList{starting, "W:Unable to open file: $MISC/none.rendertemplate (No such file or directory)", "I:next", oneFailed}
                                      << QByteArray("<unreadable>");
    QTest::newRow("template that is a named pipe")
        << "pipe.rendertemplate" << false << "false"
        << QStringList{starting, "W:Unable to open file: $MISC/pipe.rendertemplate (not a regular file)", "I:next",
                       oneFailed}
        << QByteArray("<unreadable>");
}

void TestScriptBuilder::templateRenderToFile()
{
    QFETCH(QString, templateName);
    QFETCH(bool, exists);
    QFETCH(QString, overwrite);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, written);
    ScriptFixture fixture;
    // The template directory is Misc beside the current directory.
    fixture.write("Misc/test.rendertemplate", "<template><primitive name=\"begin\"><![CDATA[{width}x{height}]]></primitive>"
                                              "<primitive name=\"box\"><![CDATA[ box]]></primitive>"
                                              "<primitive name=\"end\"><![CDATA[ end]]></primitive></template>");
    const EndingPipe pipe(fixture.path("Misc/pipe.rendertemplate"));
    QVERIFY(pipe.ok());
    const QString file = fixture.path("programs/scene.txt");
    if (exists)
        fixture.write("programs/scene.txt", "old");
    // The script is only appended, never built by the program, so the template call is the first
    // to add lines after the two opening ones.
    fixture.runSaved("#javascript\nBuilder.append('2 * { x 1 } box'); Builder.setSize(48, 36);\n"
                     "Builder.templateRenderToFile('" + templateName + "', 'scene.txt', " + overwrite
                     + ");\nDebug.Info('next');");
    expected.replaceInStrings("$FILE", file).replaceInStrings("$MISC", fixture.path("Misc"));
    QCOMPARE(fixture.lines().mid(2), expected);
    QCOMPARE(fixture.read(file), written);
}

// Runs the shipped example from a copy of its folders and checks the files it leaves there, so a
// change that breaks the example shows up here.
void TestScriptBuilder::exampleProgramSavesItsPictures()
{
    ScriptFixture fixture;
    // A copy, so that the pictures land in the scratch folder.
    for (const QString& folder : {QString("Examples/JavaScript"), QString("Misc")}) {
        // Takes only the files directly in each folder, not those in subfolders. An example that
        // came to need a subfolder would not find it in the copy.
        QDirIterator files(RAMIFEX_SOURCE_DIR "/" + folder, QDir::Files);
        while (files.hasNext()) {
            const QString source = files.next();
            // QFile::copy does not create folders, so the target folder has to be there first.
            QDir().mkpath(fixture.path(folder));
            QVERIFY(QFile::copy(source, fixture.path(folder + "/" + files.fileName())));
        }
    }
    fixture.window->loadFile(fixture.path("Examples/JavaScript/Automation.vxl"));
    fixture.runCurrentTab();
    QVERIFY2(fixture.log.warnings().isEmpty(), qPrintable(fixture.log.warnings().join('\n')));
    QCOMPARE(fixture.lines().last(), completed);
    QDir written(fixture.path("Examples/JavaScript"));
    // The list comes sorted by name as text, which puts twister-6 after twister-24. Comparing the
    // whole list also catches a picture too many.
    QCOMPARE(written.entryList({"*.png"}),
             (QStringList{"twister-0.png", "twister-12.png", "twister-24.png", "twister-6.png", "twister-raytraced.png"}));
    QCOMPARE(QImage(written.filePath("twister-raytraced.png")).width(), 480);
    QVERIFY(fixture.read(written.filePath("twister.sc")).startsWith("% Written by Ramifex"));
    // The two pictures of different turns differ.
    QVERIFY(QImage(written.filePath("twister-0.png")) != QImage(written.filePath("twister-24.png")));
}

// Names between percent signs stand for environment variables, which the test sets before it runs
// the program. The ending column holds what is logged after the working directory, command and
// arguments.
void TestScriptBuilder::execute_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("args");
    // The lines the marker tool wrote, "$TOOLS" for its folder.
    QTest::addColumn<QStringList>("marker");
    QTest::addColumn<QStringList>("ending");
    const QString executed = "I:Executed $TOOLS/marker.sh in 0 seconds...";
    // Quotes may start in the middle of a word, so c"d e" becomes the one argument cd e. Two
    // blanks separate like one, and the empty pair of quotes at the end yields no argument.
    QTest::newRow("quotes group, blanks split")
        << "%RAMIFEX_TEST_TOOLS%/marker.sh" << "\"a b\"  c\"d e\" \"\""
        << QStringList{"$TOOLS", "[a b]", "[cd e]"} << QStringList{executed, "I:Exit code: 0", completed};
    // The value is 1 "2" 3. It stays in one piece with its quotes, which holds only if the
    // arguments are split before the variables are filled in.
    QTest::newRow("a value's blanks and quotes stay in its argument")
        << "\"%RAMIFEX_TEST_TOOLS%/marker.sh\"" << "x%RAMIFEX_TEST_TRICKY% \"%RAMIFEX_TEST_TRICKY%\""
        << QStringList{"$TOOLS", "[x1 \"2\" 3]", "[1 \"2\" 3]"}
        << QStringList{executed, "I:Exit code: 0", completed};
    // A non-zero exit code gives a warning, but the program goes on and the run still closes as
    // completed. The empty marker list means that marker.sh was not run.
    QTest::newRow("exit code") << "%RAMIFEX_TEST_TOOLS%/fail.sh" << "" << QStringList()
                               << QStringList{"I:Executed $TOOLS/fail.sh in 0 seconds...", "W:Exit code: 3", completed};
    // A program that cannot be started ends the run, unlike one that starts and then fails; hence
    // there is no closing line.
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
    // Set anew for each row, since each fixture has a folder of its own. The variables belong to
    // the whole test process and stay set afterwards.
    qputenv("RAMIFEX_TEST_TOOLS", tools.toUtf8());
    qputenv("RAMIFEX_TEST_TRICKY", "1 \"2\" 3");
    // The arguments sit in single quotes in the JavaScript text so that their double quotes reach
    // execute unchanged. The final true makes the call wait for the program.
    fixture.runSaved("#javascript\nBuilder.execute('" + program + "', '" + args + "', true);");
    const QString substituted = QString(program).replace("%RAMIFEX_TEST_TOOLS%", tools).remove('"');
    // The working directory is the started program's own folder, logged even when that program
    // does not exist. The Args line shows the variables filled in but the quotes still in place,
    // whereas the Command line has lost its quotes.
    QStringList expected{"I:Working Directory: " + tools, "I:Command: " + substituted,
                         "I:Args: " + QString(args).replace("%RAMIFEX_TEST_TRICKY%", "1 \"2\" 3")};
    expected += ending;
    expected.replaceInStrings("$TOOLS", tools);
    QCOMPARE(fixture.lines().mid(2), expected);
    marker.replaceInStrings("$TOOLS", tools);
    const QByteArray written = fixture.read(tools + "/marker.txt");
    // The tool writes its working directory first and then one line per argument, each with a line
    // end. A row without marker lines expects that no such file was made.
    QCOMPARE(marker.isEmpty() ? QByteArray("<unreadable>") : (marker.join('\n') + '\n').toUtf8(), written);
}

void TestScriptBuilder::programNotWaitedForOutlivesTheRun()
{
    ScriptFixture fixture;
    const QString tool = writeTool(fixture, "marker.sh", markerTool);
    // With "late" the tool holds back its output until the file "go" appears, so the order of
    // events is fixed and does not hang on timing. The false makes execute return at once.
    fixture.runSaved("#javascript\nBuilder.execute('" + tool + "', 'late', false);\nDebug.Info('returned');");
    QCOMPARE(fixture.lines().mid(fixture.lines().size() - 2), (QStringList{"I:returned", completed}));
    // Has to come before "go" is written. It shows that the run finished while the tool was still
    // waiting.
    QVERIFY(!QFile::exists(fixture.path("tools/marker.txt")));
    fixture.write("tools/go", "");
    // The output appears some time after "go", so the file is read again and again for up to ten
    // seconds. The tool renames a finished file into place, so a half-written one is never read.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.read(fixture.path("tools/marker.txt")),
                              (fixture.path("tools") + "\n[late]\n").toUtf8(), 10000);
}

// The tool would sleep for 30 seconds, and the run has to be over in under 10. So pressing Abort
// must really end the wait and not just be noted until the tool is done.
void TestScriptBuilder::abortingAWaitedProgram()
{
    ScriptFixture fixture;
    const QString tool = writeTool(fixture, "slow.sh", "#!/bin/sh\nsleep 30\n");
    DialogAnswerer* answerer = DialogAnswerer::clickButton("Abort");
    QElapsedTimer clock;
    clock.start();
    fixture.runSaved("#javascript\nBuilder.execute('" + tool + "', '', true);\nDebug.Info('not reached');");
    QVERIFY(answerer->answered());
    // The warning names the program that was given up. It is the last line, so the statement after
    // execute did not run.
    QCOMPARE(fixture.lines().last(), "W:User cancelled: " + tool);
    QVERIFY(clock.elapsed() < 10000);
}

// The include that follows is needed because a class with Q_OBJECT is declared in this .cpp;
// without it the class's meta-object would be missing at link time.
RAMIFEX_WINDOW_TEST_MAIN(TestScriptBuilder)
#include "tst_scriptbuilder.moc"
