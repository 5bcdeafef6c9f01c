/*
 * Runs JavaScript programs in the application's main window and checks the run itself: what it
 * logs from start to end, the Vector3, World and Debug objects it offers, and how it stops when it
 * fails or the window is closed. runSaved and runUnsaved return only when the program has ended.
 * Whatever must happen during a run, such as a click, a close or the answer to a message box, is
 * therefore armed beforehand through a timer or a watcher and reports through local variables. A
 * run that was cut short shows in the log: the closing line is absent, and so is the text "not
 * reached".
 */
#include "ScriptFixture.h"
#include "support/ActWhen.h"
#include "support/RenderLook.h"

#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"
#include "VelmoraCore/GLEngine/Sphere.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using RamifexTest::ActWhen;
using RamifexTest::ScriptFixture;
using RamifexTest::RenderLook;
using VelmoraCore::GLEngine::ProgressBox;
using VelmoraCore::GLEngine::Sphere;

namespace {

// Logged first and once per run, so counting it in the log tells how many runs were started.
const QString started = "I:Initializing JavaScript environment.";
const QString completed = "I:Script completed without errors.";

// The text a program hands to Debug.Info last.
QString lastInfo(const ScriptFixture& fixture)
{
    // The closing line is an info too, so the program's own last text is the one before it. With
    // fewer than two infos the placeholder is returned, which matches no expected value.
    const QStringList infos = fixture.log.infos();
    return infos.size() >= 2 ? infos[infos.size() - 2] : QString("<no info>");
}

// Writes a sphere as centre, radius and RGBA with blanks between, so that rows can be compared as
// text. An opaque red sphere of radius 0.5 at (1, 2, 3) reads "1 2 3 0.5 1 0 0 1".
QString describe(const Sphere* sphere)
{
    QStringList numbers;
    for (float value : {sphere->centre.x, sphere->centre.y, sphere->centre.z, sphere->radius})
        numbers << QString::number(value);
    for (float value : sphere->primaryColor)
        numbers << QString::number(value);
    return numbers.join(' ');
}

} // namespace

class TestScriptRunner : public QObject {
    Q_OBJECT
private slots:
    void runLog_data();
    void runLog();
    void vector3_data();
    void vector3();
    void worldAddsSpheres_data();
    void worldAddsSpheres();
    void viewerDrawsTheSpheresAtItsNextRepaint();
    void progressDialogAndMessages();
    void mouseButton_data();
    void mouseButton();
    void buildIsNotEnteredDuringARun();
    void sleepServesTheWindow();
    void closingTheWindowStopsTheProgram_data();
    void closingTheWindowStopsTheProgram();
    void closingDuringARenderOfAProgramShowsTheNotice_data();
    void closingDuringARenderOfAProgramShowsTheNotice();
};

// Each row lists the complete log of a run, so any extra or missing line fails it.
void TestScriptRunner::runLog_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("saved");
    // "$DIR" stands for the working directory the run names.
    QTest::addColumn<QStringList>("expected");
    const QString saved = "I:Working directory: $DIR";
    QTest::newRow("empty program") << "#javascript" << true << QStringList{started, saved, completed};
    // An unsaved program still has a working directory, the current one, and gets a warning about
    // it. That warning does not spoil the clean closing line.
    QTest::newRow("unsaved tab")
        << "#javascript" << false
        << QStringList{started, saved, "W:Filenames are relative to the script location, but this script is not saved.",
                       completed};
    // The program holds the marker twice, once inside a string. Both are taken out whatever their
    // case, so only "left" is logged.
    QTest::newRow("every marker goes, in any case")
        << "#JavaScript\nDebug.Info('#javaSCRIPT' + 'left');" << true
        << QStringList{started, saved, "I:left", completed};
    QTest::newRow("uncaught throw on line 3")
        << "#javascript\nvar a = 1;\nthrow 'broken ' + a;" << true
        << QStringList{started, saved, "W:Uncaught exception at line 3:broken 1"};
    // A program that cannot be parsed is reported in the same form as a throw, and none of it
    // runs.
    QTest::newRow("syntax error") << "#javascript\n\nvar = ;" << true
                                  << QStringList{started, saved, "W:Uncaught exception at line 3:SyntaxError: Parse error"};
    // A failing Builder call is logged with its own text alone, without the "Uncaught exception"
    // wording and line number that a script error gets.
    QTest::newRow("a script object's failure ends the run")
        << "#javascript\nBuilder.load('missing.vxl');\nDebug.Info('not reached');" << true
        << QStringList{started, saved, "W:Cannot read file $DIR/missing.vxl: No such file or directory."};
    // Here the function is called with the object other as its this. It has to notice that and
    // throw a TypeError, because there is no World behind that object to add a sphere to.
    QTest::newRow("a World function on another object")
        << "#javascript\nvar other = { f: World.addSphere };\nother.f(new Vector3(0, 0, 0), 1);" << true
        << QStringList{started, saved, "W:Uncaught exception at line 3:TypeError: addSphere must be called on the World object."};
    // A zero or negative time must not hold the run or log anything.
    QTest::newRow("sleeps of no time") << "#javascript\nDebug.Sleep(0);\nDebug.Sleep(-1);" << true
                                       << QStringList{started, saved, completed};
}

void TestScriptRunner::runLog()
{
    QFETCH(QString, program);
    QFETCH(bool, saved);
    QFETCH(QStringList, expected);
    ScriptFixture fixture;
    if (saved)
        fixture.runSaved(program);
    else
        fixture.runUnsaved(program);
    // A saved program runs in its own folder, an unsaved one in the current directory of the test
    // process.
    expected.replaceInStrings("$DIR", saved ? fixture.programs() : QDir::currentPath());
    QCOMPARE(fixture.lines(), expected);
}

void TestScriptRunner::vector3_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three numbers") << "new Vector3(1, 2, 3).toString()" << "(1,2,3)";
    QTest::newRow("without new") << "Vector3(1, 2, 3).toString()" << "(1,2,3)";
    // Missing arguments are not filled up one by one: with fewer than three the whole vector is
    // zero, so this is not (1,2,0).
    QTest::newRow("two numbers give zero") << "new Vector3(1, 2).toString()" << "(0,0,0)";
    // The usual JavaScript conversion applies: '4' gives 4, true gives 1 and null gives 0.
    QTest::newRow("arguments converted to numbers") << "new Vector3('4', true, null).toString()" << "(4,1,0)";
    QTest::newRow("6 significant digits") << "new Vector3(0.5, 1, 1e-7).toString()" << "(0.5,1,1e-07)";
    // The components are kept as float. Reading 0.1 back gives the double nearest to that float,
    // about 0.10000000149, so the expected text is worked out from the float instead of being
    // written as 0.1.
    QTest::newRow("floats") << "new Vector3(0.1, 0, 0).x" << QString::number(double(0.1f), 'g', 17);
    QTest::newRow("length") << "new Vector3(1, 2, 2).length()" << "3";
    QTest::newRow("properties written")
        << "(function() { var v = new Vector3(); v.y = 7; v.z = -1; return v.toString(); })()" << "(0,7,-1)";
    // Shows both vectors after the call: v has the sum, and w must be as it was.
    QTest::newRow("add changes only the target")
        << "(function() { var v = new Vector3(1, 2, 3), w = new Vector3(10, 20, 30); v.add(w);"
           " return v.toString() + w.toString(); })()"
        << "(11,22,33)(10,20,30)";
    QTest::newRow("add takes a plain object")
        << "(function() { var v = new Vector3(1, 1, 1); v.add({x: 1, y: 2, z: 3}); return v.toString(); })()"
        << "(2,3,4)";
    // The prototype can be used as a vector itself and reads as zero, instead of failing for want
    // of a value.
    QTest::newRow("prototype of the constructor") << "String(Vector3.prototype.toString())" << "(0,0,0)";
}

void TestScriptRunner::vector3()
{
    QFETCH(QString, expression);
    QFETCH(QString, shown);
    ScriptFixture fixture;
    fixture.runSaved("#javascript\nDebug.Info(" + expression + ");");
    // Checked first because lastInfo counts on the closing line being there. After an uncaught
    // throw it would pick the wrong line.
    QCOMPARE(fixture.lines().last(), completed);
    QCOMPARE(lastInfo(fixture), shown);
}

void TestScriptRunner::worldAddsSpheres_data()
{
    QTest::addColumn<QString>("program");
    // Centre, radius and RGBA of each sphere in the viewer.
    QTest::addColumn<QStringList>("spheres");
    QTest::addColumn<QStringList>("warnings");
    // No colour is set, so this row fixes the starting one: red with opacity 1.
    QTest::newRow("red and opaque at the start")
        << "World.addSphere(new Vector3(1, 2, 3), 0.5);" << QStringList{"1 2 3 0.5 1 0 0 1"} << QStringList();
    // A colour applies to spheres added after it. The plain object shows that a centre needs only
    // x, y and z, not a real Vector3.
    QTest::newRow("colour for later spheres, plain object as centre")
        << "World.setColor(new Vector3(0, 1, 0), 0.5); World.addSphere({x: -1, y: 0, z: 4}, 2);"
        << QStringList{"-1 0 4 2 0 1 0 0.5"} << QStringList();
    // The names ending in 2 take the same arguments and give the same kind of result as those
    // without it.
    QTest::newRow("the slots") << "World.setColor2(new Vector3(0, 0, 1), 1); World.addSphere2(new Vector3(0, 1, 0), 3);"
                               << QStringList{"0 1 0 3 0 0 1 1"} << QStringList();
    QTest::newRow("clear empties the viewer")
        << "World.addSphere(new Vector3(0, 0, 0), 1); World.clear(); World.addSphere(new Vector3(5, 0, 0), 1);"
        << QStringList{"5 0 0 1 1 0 0 1"} << QStringList();
    // Anything but two arguments is refused: the last call has three and gets the same warning.
    // Each refusal only skips its own call, and the program goes on.
    QTest::newRow("one argument")
        << "World.addSphere(new Vector3(0, 0, 0)); World.setColor(new Vector3(0, 1, 0));"
           " World.addSphere(new Vector3(0, 0, 0), 1, 2);"
        << QStringList()
        << QStringList{"addSphere expected two arguments..", "setColor expected two arguments..",
                       "addSphere expected two arguments.."};
    // 0/0 gives nan and 1/0 gives inf. The object without z also ends up as nan, because a missing
    // property is undefined and converts to that.
    QTest::newRow("not finite")
        << "World.addSphere(new Vector3(0, 0/0, 0), 1); World.addSphere({x: 1, y: 2}, 1);"
           " World.addSphere(new Vector3(0, 0, 0), 1/0);"
        << QStringList()
        << QStringList{"addSphere: the centre (0,nan,0) and the radius 1 must be finite numbers; no sphere was added.",
                       "addSphere: the centre (1,2,nan) and the radius 1 must be finite numbers; no sphere was added.",
                       "addSphere: the centre (0,0,0) and the radius inf must be finite numbers; no sphere was added."};
    // Zero is the smallest radius accepted. The sphere at (1, 0, 0) is added with radius 0, while
    // -1 is refused.
    QTest::newRow("negative radius")
        << "World.addSphere(new Vector3(0, 0, 0), -1); World.addSphere2(new Vector3(1, 0, 0), 0);"
        << QStringList{"1 0 0 0 1 0 0 1"}
        << QStringList{"addSphere: the radius -1 is negative; no sphere was added."};
    // The three refused colours are followed by a sphere that is still red, so a bad colour leaves
    // the earlier one fully in place and not partly changed. The setColor2 call also warns under
    // the name setColor.
    QTest::newRow("colour not finite: the colour stays")
        << "World.setColor(new Vector3(0, 0/0, 1), 1); World.setColor2(new Vector3(0, 1, 0), 1/0);"
           " World.setColor({x: 0, y: 1}, 1); World.addSphere(new Vector3(0, 0, 0), 1);"
        << QStringList{"0 0 0 1 1 0 0 1"}
        << QStringList{"setColor: the colour (0,nan,1) and the opacity 1 must be finite numbers; the colour was not "
                       "changed.",
                       "setColor: the colour (0,1,0) and the opacity inf must be finite numbers; the colour was not "
                       "changed.",
                       "setColor: the colour (0,1,nan) and the opacity 1 must be finite numbers; the colour was not "
                       "changed."};
}

void TestScriptRunner::worldAddsSpheres()
{
    QFETCH(QString, program);
    QFETCH(QStringList, spheres);
    QFETCH(QStringList, warnings);
    ScriptFixture fixture;
    fixture.runSaved("#javascript\n" + program);
    QCOMPARE(fixture.log.warnings(), warnings);
    QStringList shown;
    for (auto* object : fixture.window->getEngine()->getObjects()) {
        // A null here means that something other than a sphere is in the viewer, which fails the
        // row before the pointer is used.
        auto* sphere = dynamic_cast<Sphere*>(object);
        QVERIFY(sphere);
        shown << describe(sphere);
    }
    QCOMPARE(shown, spheres);
}

void TestScriptRunner::viewerDrawsTheSpheresAtItsNextRepaint()
{
    ScriptFixture fixture;
    auto* engine = fixture.window->getEngine();
    // On black, green in the middle of the picture can only come from the sphere, which has radius
    // 4 and sits at the origin.
    engine->setBackgroundColor(Qt::black);
    fixture.runSaved("#javascript\nWorld.setColor(new Vector3(0, 1, 0), 1);\n"
                     "World.addSphere(new Vector3(0, 0, 0), 4);");
    engine->requireRedraw();
    // Reads the middle pixel afresh at each call, so the retrying check below it sees every new
    // frame.
    auto centre = [engine] {
        const QImage image = engine->grabFrameBuffer();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    // Painting waits for the event loop, so the check is repeated until it holds or times out. The
    // limits are loose because shading changes the exact green.
    QTRY_VERIFY2(centre().green() > 100 && centre().red() < 60 && centre().blue() < 60, qPrintable(centre().name()));
}

void TestScriptRunner::progressDialogAndMessages()
{
    ScriptFixture fixture;
    // At each message: its text, then the label and value of every shown
    // progress dialog.
    QStringList seen;
    // Debug.Message holds the program until its box is closed, so the box has to be answered from
    // the event loop it runs. The timer looks every 20 ms for an open message box.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QString state = box->windowTitle() + " " + box->text() + ":";
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                if (dialog->isVisible())
                    state += QString(" %1=%2").arg(dialog->labelText()).arg(dialog->value());
        seen << state;
        // Comes after the state is noted, since closing the box lets the program go on and change
        // the progress dialog.
        box->accept();
    });
    answerer.start(20);
    // The second ShowProgress replaces the first dialog. The last line sets a progress with no
    // dialog shown and then leaves a dialog open, which the end of the run has to clear away.
    fixture.runSaved("#javascript\nDebug.ShowProgress('first'); Debug.ShowProgress('second');\n"
                     "Debug.SetProgress(0.5); Debug.Message('half');\n"
                     "Debug.SetProgress(0.0015); Debug.Message('start');\n"
                     "Debug.HideProgress(); Debug.Message('gone');\n"
                     "Debug.SetProgress(1); Debug.ShowProgress('left open');");
    // Progress from 0 to 1 is shown in thousandths with the fraction dropped: 0.5 gives 500, and
    // 0.0015 gives 1.5 and so 1. Only one dialog is ever listed, and none after HideProgress.
    QCOMPARE(seen, (QStringList{"JavaScript Message half: second=500", "JavaScript Message start: second=1",
                                "JavaScript Message gone:"}));
    QCOMPARE(fixture.lines().last(), completed);
    // Hidden dialogs count as well: none may be left among the top-level widgets after the run.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(widget));
}

void TestScriptRunner::mouseButton_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("ending");
    QTest::newRow("left goes on") << int(Qt::LeftButton) << QStringList{"I:after", completed};
    // Quitting with the right button ends the run with an empty warning, and there is no closing
    // line after it.
    QTest::newRow("right ends the run") << int(Qt::RightButton) << QStringList{"W:"};
}

void TestScriptRunner::mouseButton()
{
    QFETCH(int, button);
    QFETCH(QStringList, ending);
    ScriptFixture fixture;
    QWindow* window = fixture.window->windowHandle();
    const QString waiting = "Left Mousebutton to continue, right to quit.";
    // The press is sent only once the status bar shows the waiting text. Sent earlier, it would
    // arrive before the program waits and be lost, and the run would never end.
    const ActWhen press([&] { return fixture.window->statusBar()->currentMessage() == waiting; },
                        [&] { QTest::mousePress(window, Qt::MouseButton(button), Qt::NoModifier, QPoint(10, 10)); });
    fixture.runSaved("#javascript\nDebug.waitForMouseButton();\nDebug.Info('after');");
    // The run ends on the press alone, so the release follows here and no button stays pressed in
    // Qt's view for the next row.
    QTest::mouseRelease(window, Qt::MouseButton(button), Qt::NoModifier, QPoint(10, 10));
    QVERIFY(press.acted());
    QCOMPARE(fixture.lines().mid(2), ending);
}

void TestScriptRunner::buildIsNotEnteredDuringARun()
{
    ScriptFixture fixture;
    // The engine lets the window handle events while a program runs; the
    // program runs on until the close that follows the Build asked for.
    bool asked = false;
    // A timer of 0 ms fires as soon as the running program first lets events through. The Build
    // must be ignored, and the close is what ends the endless loop.
    QTimer::singleShot(0, fixture.window, [&] {
        asked = true;
        fixture.window->render();
        fixture.window->close();
    });
    fixture.runSaved("#javascript\nwhile (true) {}");
    QVERIFY(asked);
    // A Build that had been let in would have started the program a second time and logged this
    // line twice.
    QCOMPARE(fixture.lines().count(started), 1);
    QCOMPARE(fixture.lines().last(), QString("W:The script was stopped, because the main window is closing."));
}

void TestScriptRunner::sleepServesTheWindow()
{
    ScriptFixture fixture;
    // Queued before the run and due at once, so it is handled as soon as the event loop is served,
    // which has to be before the sleep is over.
    QTimer::singleShot(0, fixture.window, [] { VelmoraCore::Logging::INFO("served"); });
    QElapsedTimer clock;
    clock.start();
    fixture.runSaved("#javascript\nDebug.Sleep(500);\nDebug.Info('woke');");
    // Serving events must not cut the sleep short; half a second is the least it may take.
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(fixture.lines().mid(2), (QStringList{"I:served", "I:woke", completed}));
}

void TestScriptRunner::closingTheWindowStopsTheProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("endless loop") << "while (true) {}";
    // 2147483647 ms is the largest 32-bit int and a little under 25 days, so only a sleep that the
    // close can break off lets this row finish.
    QTest::newRow("sleep of 24 days") << "Debug.Sleep(2147483647);";
}

void TestScriptRunner::closingTheWindowStopsTheProgram()
{
    QFETCH(QString, program);
    ScriptFixture fixture;
    // The delay lets the program get going first. The window is the timer's context object, so the
    // timer cannot fire once the window is gone.
    QTimer::singleShot(300, fixture.window, [&] { fixture.window->close(); });
    fixture.runSaved("#javascript\n" + program + "\nDebug.Info('not reached');");
    QCOMPARE(fixture.lines().last(), QString("W:The script was stopped, because the main window is closing."));
    // The window goes once the run has unwound.
    QTRY_VERIFY(fixture.window.isNull());
}

// Crosses who started the render with whether the window is full screen, since the close has to be
// held in all four cases.
void TestScriptRunner::closingDuringARenderOfAProgramShowsTheNotice_data()
{
    QTest::addColumn<bool>("programRenders"); // else the window renders while the program sleeps
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("the program's render") << true << false;
    QTest::newRow("the program's render, full screen") << true << true;
    QTest::newRow("a window render while the program sleeps") << false << false;
    QTest::newRow("a window render while the program sleeps, full screen") << false << true;
}

// The render holds the close whoever started it, and the user learns why
// and sees the Cancel as in any render; once the render is cancelled the
// program stops and the window goes.
void TestScriptRunner::closingDuringARenderOfAProgramShowsTheNotice()
{
    QFETCH(bool, programRenders);
    QFETCH(bool, fullScreen);
    ScriptFixture fixture;
    Ramifex::GUI::MainWindow* window = fixture.window;
    ProgressBox* box = window->getProgressBox();
    // Many layers or columns, so that the render outlasts the look.
    const QString slowScene = "set raytracer::samples 40\nbox\nsphere";
    // The scene's line breaks become the two characters \n, because a JavaScript string in quotes
    // cannot run over several lines. The copy is needed since replace changes its string in place.
    QString program = "Builder.append('" + QString(slowScene).replace("\n", "\\n")
                      + "'); Builder.build(); Builder.raytraceToFile('traced.png', true);";
    if (!programRenders) {
        // From a saved file, so that nothing but the render holds up the close.
        window->loadFile(fixture.write("slow.vxl", slowScene.toUtf8()));
        window->render();
        program = "Debug.Sleep(2147483647);";
        // Started when the sleep first serves the window.
        QTimer::singleShot(0, window, [box] { box->button->click(); });
    }
    // Done before the run, so the close attempt finds a full-screen window and has to leave that
    // mode to bring the notice into view.
    if (fullScreen)
        window->toggleFullScreen();

    // Starts as true, so a look that never happened cannot pass for a close that was refused.
    bool closed = true;
    QString notice;
    bool noticeAndCancelInView = false;
    const RenderLook look(box, [&] {
        // The close is tried while the render is running. A window that is refused but hidden all
        // the same would also count as closed.
        closed = window->close() || !window->isVisible();
        notice = window->statusBar()->currentMessage();
        noticeAndCancelInView = !window->isFullScreenEnabled() && window->statusBar()->isVisible() && box->isVisible();
    });
    fixture.runSaved("#javascript\n" + program + "\nDebug.Info('not reached');");
    QVERIFY(look.looked());
    QVERIFY(!closed);
    // The status bar has to give the reason at once, as the text is read right after the close
    // attempt.
    QCOMPARE(notice, QString("A render is running: cancel it to close."));
    QVERIFY(noticeAndCancelInView);
    // The refused close is not forgotten: once the render is over, it is what stops the program
    // and then takes the window away.
    QCOMPARE(fixture.lines().last(), QString("W:The script was stopped, because the main window is closing."));
    QVERIFY(!QFile::exists(fixture.path("programs/traced.png")));
    // The window is deleted only after the run has returned, so this keeps handling events until
    // the guarded pointer is null.
    QTRY_VERIFY(fixture.window.isNull());
}

RAMIFEX_WINDOW_TEST_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
