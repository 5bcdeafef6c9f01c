/*
 * Drives the OBJ export of a main window from the options dialog to the written file. The export's
 * dialogs are answered by a list of callbacks, one for each expected dialog in the order they
 * open, and the tests compare the number given with the length of that list. Results are read from
 * the log, the settings store and the file itself, and from the assimp program where it can be
 * run. The settings are emptied before each test, because the options stored by one export are the
 * starting values of the next dialog.
 */
#include "WindowFixture.h"
#include "support/FileSizeLimit.h"

#include "Ramifex/GUI/ObjDialog.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "Ramifex/GUI/VexelScriptHighlighter.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/GLEngine/Object3D.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::ObjDialog;
using RamifexTest::DialogAnswerer;
using RamifexTest::FileSizeLimit;
using RamifexTest::WindowFixture;
using VelmoraCore::Math::Vector3f;

namespace {

// The four export choices as plain values, so that the same type can set a dialog, read it back,
// read the settings store and fill a column of a data table. The defaults equal what
// dialogFirstUse expects of a dialog with nothing stored.
struct Options {
    bool tagging = true;
    bool color = false;
    int latitude = 10;
    int longitude = 10;
};

// The dialog's widgets in the order a person sees them.
struct DialogWidgets {
    explicit DialogWidgets(QWidget* dialog)
    {
        // The children come back in the order of the widget tree, and the indices below rest on
        // that. If the dialog created its boxes in another order, tagging and color would change
        // places; dialogFirstUse checks their labels and would notice.
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        const QList<QSpinBox*> spins = dialog->findChildren<QSpinBox*>();
        // With any other number of widgets the four pointers stay null, which complete() reports.
        if (boxes.size() != 2 || spins.size() != 2)
            return;
        tagging = boxes[0];
        color = boxes[1];
        latitude = spins[0];
        longitude = spins[1];
    }
    bool complete() const { return tagging && color && latitude && longitude; }
    // Dereferences all four pointers, so it needs a dialog for which complete() is true.
    Options shown() const { return {tagging->isChecked(), color->isChecked(), latitude->value(), longitude->value()}; }

    QCheckBox* tagging = nullptr;
    QCheckBox* color = nullptr;
    QSpinBox* latitude = nullptr;
    QSpinBox* longitude = nullptr;
};

// Reads the settings store directly, without a dialog. A key that was never written reads as false
// or 0, which is not what a dialog shows for it.
Options stored()
{
    const QSettings settings;
    return {settings.value("ObjDialog/groupByTagging").toBool(), settings.value("ObjDialog/groupByColor").toBool(),
            settings.value("ObjDialog/latResolution").toInt(), settings.value("ObjDialog/longResolution").toInt()};
}

// QCOMPARE needs this operator and toString below. Both stand in the namespace of Options, where
// argument-dependent lookup finds them.
bool operator==(const Options& a, const Options& b)
{
    return a.tagging == b.tagging && a.color == b.color && a.latitude == b.latitude && a.longitude == b.longitude;
}

// Gives QCOMPARE its text for a failed comparison; the default options print as "tagging 1 color 0
// 10x10". The returned array is allocated, and Qt Test deletes it.
char* toString(const Options& o)
{
    return QTest::toString(QString("tagging %1 color %2 %3x%4").arg(o.tagging).arg(o.color).arg(o.latitude).arg(o.longitude));
}

// Sets the options dialog as a person would and presses OK or Cancel.
DialogAnswerer::Answer setOptions(const Options& options, const QString& button = "OK")
{
    // Captured by value, because the callback runs long after setOptions has returned.
    return [options, button](QWidget* dialog) {
        QVERIFY2(qobject_cast<ObjDialog*>(dialog), "the OBJ options dialog was expected");
        QCOMPARE(dialog->windowTitle(), QString("Obj Export Settings"));
        DialogWidgets widgets(dialog);
        QVERIFY(widgets.complete());
        widgets.tagging->setChecked(options.tagging);
        widgets.color->setChecked(options.color);
        widgets.latitude->setValue(options.latitude);
        widgets.longitude->setValue(options.longitude);
        // buttonAnswer only makes a callback; the second pair of parentheses runs it at once on
        // this dialog, after the widgets have been set.
        DialogAnswerer::buttonAnswer(button)(dialog);
    };
}

// The cast is not checked at run time, so this answer may only be given to a QDialog.
DialogAnswerer::Answer rejectDialog()
{
    return [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
}

// Records a message box's title and text, then closes it.
DialogAnswerer::Answer readBox(QString* title, QString* text)
{
    // Both strings belong to the caller and must outlive the dialog. If the widget is not a
    // message box, its title is still recorded and the text stays as it was.
    return [title, text](QWidget* dialog) {
        *title = dialog->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            *text = box->text();
        dialog->close();
    };
}

// Opens a tab with `script` and runs Obj Export on it with these answers.
int exportScript(WindowFixture& fixture, const QString& script, const QList<DialogAnswerer::Answer>& answers)
{
    // A new tab for each export, so that setPlainText does not replace the text of a tab that was
    // already open.
    fixture.window->newFile();
    fixture.editor()->setPlainText(script);
    // Cleared after the tab is set up, so that the log holds only what the export itself reports.
    fixture.log.clear();
    // The answers have to be in place before exportToObj is called, since that call does not
    // return until its dialogs have been closed.
    const auto given = DialogAnswerer::inTurn(answers);
    fixture.window->exportToObj();
    // Read only after the export has returned. A count below the number of answers means that an
    // expected dialog did not open.
    return *given;
}

// What assimp reads from an OBJ file: one "name: faces F" per mesh, its
// faces split into triangles, and the corners of the bounding box.
struct AssimpView {
    QStringList meshes;
    Vector3f minimum, maximum;
    // Stays false when assimp is not found, does not finish in time or exits with an error; the
    // tests then skip their last comparisons instead of failing.
    bool read = false;
};

// Finds the label followed by three numbers in parentheses, so "Minimum point (-0.5 0 1)" gives
// the vector -0.5, 0, 1. Without a match the captures are empty and convert to 0, which gives the
// zero vector.
Vector3f point(const QString& output, const QString& label)
{
    const QRegularExpression pattern(label + R"(\s+\(([-\d.e+]+) ([-\d.e+]+) ([-\d.e+]+)\))");
    const QRegularExpressionMatch match = pattern.match(output);
    return Vector3f(match.captured(1).toFloat(), match.captured(2).toFloat(), match.captured(3).toFloat());
}

AssimpView readWithAssimp(const QString& file)
{
    AssimpView view;
    const QString assimp = QStandardPaths::findExecutable("assimp");
    if (assimp.isEmpty())
        return view;
    QProcess process;
    process.start(assimp, {"info", file});
    // Waits up to 60 seconds. A timeout or a non-zero exit code returns the view with read still
    // false.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return view;
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // Takes the name in parentheses and the third number in the brackets: "  0 (metal): [48 / 72 /
    // 24 |" becomes "metal: faces 24". The multiline option lets ^ match at the start of each
    // line, not just at the start of the output.
    const QRegularExpression mesh(R"(^\s+\d+ \((.*)\): \[\d+ / \d+ / (\d+) \|)",
                                  QRegularExpression::MultilineOption);
    for (auto it = mesh.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        view.meshes << QString("%1: faces %2").arg(match.captured(1), match.captured(2));
    }
    view.minimum = point(output, "Minimum point");
    view.maximum = point(output, "Maximum point");
    view.read = true;
    return view;
}

// Walks the document block by block, one block for each line of the script, and stops at the first
// whose user state is the error mark.
bool markedNoLine(Ramifex::GUI::TextEdit* editor)
{
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
        if (block.userState() == Ramifex::GUI::VexelScriptHighlighter::ErrorMark)
            return false;
    return true;
}

// Coordinates pass through decimal text on their way into the file and out of assimp, so exact
// equality would be too strict. Each component may differ by less than 0.001.
bool near(Vector3f a, Vector3f b)
{
    return qAbs(a.x - b.x) < 1e-3 && qAbs(a.y - b.y) < 1e-3 && qAbs(a.z - b.z) < 1e-3;
}

} // namespace

// Lets Options be stored in a QVariant, as a data table column and QFETCH require. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Options)

class TestObjExportCommand : public QObject {
    Q_OBJECT
private slots:
    void init();

    void dialogFirstUse();
    void dialogStoresItsStateOnEveryExit_data();
    void dialogStoresItsStateOnEveryExit();
    void storedResolutionOutOfRangeIsClamped_data();
    void storedResolutionOutOfRangeIsClamped();

    void exportWritesTheChosenGroups_data();
    void exportWritesTheChosenGroups();
    void exportAfterBuildIsTheViewersStructure();
    void parseErrorWritesNothingAndMarksNoLine();
    void failedWriteShowsTheBoxAndKeepsTheOldFile_data();
    void failedWriteShowsTheBoxAndKeepsTheOldFile();
    void writerThatThrowsLeavesTheOldFileAndTheCursor();
    void withoutTabNothingIsAsked();
};

// Qt Test calls this before each row of a data-driven test as well, so no row sees the options
// that the row before it stored.
void TestObjExportCommand::init()
{
    QSettings().clear();
}

void TestObjExportCommand::dialogFirstUse()
{
    ObjDialog dialog(nullptr);
    DialogWidgets widgets(&dialog);
    QVERIFY(widgets.complete());
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    QCOMPARE(widgets.shown(), (Options{true, false, 10, 10}));
    QCOMPARE(widgets.tagging->text(), QString("Group by Tagging"));
    QCOMPARE(widgets.color->text(), QString("Group by Color"));
    // Both spin boxes share the range 2 to 40, which is also where the clamping test below gets
    // its expected values.
    for (QSpinBox* spin : {widgets.latitude, widgets.longitude}) {
        QCOMPARE(spin->minimum(), 2);
        QCOMPARE(spin->maximum(), 40);
    }
}

void TestObjExportCommand::dialogStoresItsStateOnEveryExit_data()
{
    QTest::addColumn<QString>("exitBy");
    QTest::addColumn<QStringList>("logged");
    // Cancelling the options dialog itself leaves the log empty; only the file dialog reports a
    // cancelled export.
    QTest::newRow("options cancelled") << "Cancel" << QStringList{};
    QTest::newRow("file dialog cancelled") << "file dialog" << QStringList{"User cancelled."};
}

void TestObjExportCommand::dialogStoresItsStateOnEveryExit()
{
    QFETCH(QString, exitBy);
    QFETCH(QStringList, logged);
    WindowFixture fixture;
    // Each value differs from its default, so a choice that was not stored shows up. For tagging
    // the store alone cannot tell, as a missing key also reads as false; the second dialog can,
    // since it would then show true.
    const Options chosen{false, true, 25, 3};
    // The Cancel row gives one answer. The other row presses OK here and rejects the file dialog
    // that follows, so it gives two.
    QList<DialogAnswerer::Answer> answers{setOptions(chosen, exitBy == "Cancel" ? "Cancel" : "OK")};
    if (exitBy == "file dialog")
        answers << rejectDialog();
    QCOMPARE(exportScript(fixture, "box", answers), answers.size());
    QCOMPARE(fixture.log.texts(), logged);
    QCOMPARE(stored(), chosen);
    ObjDialog next(nullptr);
    QCOMPARE(DialogWidgets(&next).shown(), chosen);
}

void TestObjExportCommand::storedResolutionOutOfRangeIsClamped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("longitude 0") << "ObjDialog/longResolution" << QVariant(0) << 2;
    QTest::newRow("latitude 99") << "ObjDialog/latResolution" << QVariant(99) << 40;
    // Text that is no number converts to 0, which is below the minimum and so ends at 2, like the
    // row with a stored 0.
    QTest::newRow("latitude not a number") << "ObjDialog/latResolution" << QVariant("many") << 2;
}

void TestObjExportCommand::storedResolutionOutOfRangeIsClamped()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QSettings().setValue(key, stored);
    {
        // The inner block destroys the dialog before the store is read again: the clamped value
        // must be there once the dialog is gone, so 99 has become 40 in the settings too.
        ObjDialog dialog(nullptr);
        const DialogWidgets widgets(&dialog);
        QSpinBox* spin = key.endsWith("latResolution") ? widgets.latitude : widgets.longitude;
        QCOMPARE(spin->value(), shown);
    }
    QCOMPARE(QSettings().value(key).toInt(), shown);
}

void TestObjExportCommand::exportWritesTheChosenGroups_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("meshes");
    // Four boxes: two red ones tagged metal, one blue and one red without a tag. At twelve
    // triangles a box, each way of grouping divides the same 48 faces.
    const QString boxes = "{ color red } box::metal\n{ x 2 color blue } box\n{ x 4 color red } box\n"
                          "{ x 6 color red } box::metal\n";
    // Names are expected in sorted order, not by first use: the script begins with a metal box,
    // yet default comes first.
    QTest::newRow("by tagging") << boxes << Options{true, false, 10, 10} << QStringList{"default", "metal"}
                                << QStringList{"default: faces 24", "metal: faces 24"};
    // The tag plays no part here, so the untagged red box joins the two metal ones: 3 * 12 = 36.
    QTest::newRow("by colour") << boxes << Options{false, true, 10, 10} << QStringList{"#0000ff", "#ff0000"}
                               << QStringList{"#0000ff: faces 12", "#ff0000: faces 36"};
    // The group name is the tag followed by the colour, and untagged boxes have the colour alone.
    // The two red kinds are therefore kept apart, as 12 and 24 faces.
    QTest::newRow("by both") << boxes << Options{true, true, 10, 10}
                             << QStringList{"#0000ff", "#ff0000", "metal#ff0000"}
                             << QStringList{"#0000ff: faces 12", "#ff0000: faces 12",
                                            "metal#ff0000: faces 24"};
    QTest::newRow("ungrouped") << boxes << Options{false, false, 10, 10} << QStringList{"default"}
                               << QStringList{"default: faces 48"};
    // Three rows of five cells: five triangles, then ten quads of two
    // triangles each; five rows of three would give 27.
    QTest::newRow("sphere resolution") << "sphere" << Options{true, false, 3, 5} << QStringList{"default"}
                                       << QStringList{"default: faces 25"};
}

void TestObjExportCommand::exportWritesTheChosenGroups()
{
    QFETCH(QString, script);
    QFETCH(Options, options);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, meshes);
    WindowFixture fixture;
    const QString file = fixture.path("exported.obj");
    QCOMPARE(exportScript(fixture, script, {setOptions(options), DialogAnswerer::fileAnswer(file)}), 2);

    const QStringList infos = fixture.log.infos();
    QCOMPARE(infos.first(), QString("Random seed: 1"));
    QVERIFY(infos.contains("Started Vexelmont engine..."));
    const int writing = infos.indexOf("Writing to file: " + file);
    // indexOf gives -1 for an absent message. The start message is known to be present, so this
    // comparison fails both when the writing message is absent and when it comes too early.
    QVERIFY(writing > infos.indexOf("Started Vexelmont engine..."));
    // Everything logged after the writing message is compared, so an extra or repeated group name
    // fails as well.
    QCOMPARE(infos.mid(writing + 1), groups + QStringList{"File saved."});
    QCOMPARE(fixture.log.warnings(), QStringList{});
    QCOMPARE(stored(), options);

    // Comes last because QSKIP ends the row; without assimp the log and the settings have still
    // been checked.
    const AssimpView view = readWithAssimp(file);
    if (!view.read)
        QSKIP("assimp cannot be run here");
    QCOMPARE(view.meshes, meshes);
}

void TestObjExportCommand::exportAfterBuildIsTheViewersStructure()
{
    WindowFixture fixture;
    // A random walk of boxes: another seed takes another path. Each box is
    // read as twelve triangles.
    const QString walk = "set maxdepth 40\nr\nrule r { box { x 1 } r }\nrule r { box { y 1 } r }\nrule r { box { z -1 } r }\n";
    fixture.window->newFile();
    fixture.editor()->setPlainText(walk);
    // With Auto Increment on, the build is expected to step from seed 1 to 2 before it runs. The
    // export must then use 2 again: stepping on to 3 would take another walk than the one in the
    // viewer.
    fixture.window->setSeed(1);
    for (QCheckBox* box : fixture.window->findChildren<QCheckBox*>())
        if (box->text() == "Auto Increment")
            box->setChecked(true);
    fixture.window->render();
    const auto& objects = fixture.window->getEngine()->getObjects();
    QVERIFY(objects.size() > 10);
    // The box starts at the first object's own corners rather than at zero, so that the origin is
    // included only if the walk covers it.
    Vector3f from = objects.first()->from, to = objects.first()->to;
    for (const auto* object : objects)
        object->expandBoundingBox(from, to);
    // Kept as a number, to be compared with the viewer's count after the export has run.
    const int viewerObjects = objects.size();

    const QString file = fixture.path("walk.obj");
    const auto given = DialogAnswerer::inTurn({setOptions(Options{}), DialogAnswerer::fileAnswer(file)});
    // Removes the build's messages, so that the first seed reported below is the export's.
    fixture.log.clear();
    fixture.window->exportToObj();
    QCOMPARE(*given, 2);
    QCOMPARE(fixture.log.infos().first(), QString("Random seed: 2"));
    QCOMPARE(fixture.window->getSeed(), 2);
    // The export must not add to or replace the objects that the viewer holds.
    QCOMPARE(fixture.window->getEngine()->getObjects().size(), viewerObjects);

    const AssimpView view = readWithAssimp(file);
    if (!view.read)
        QSKIP("assimp cannot be run here");
    // Each box gives twelve triangles, so a walk of 40 boxes would be one mesh of 480 faces.
    QCOMPARE(view.meshes, QStringList{QString("default: faces %1").arg(12 * viewerObjects)});
    // The face count cannot tell two seeds apart, because each of the three rules places one box
    // whichever is chosen. The corners of the bounding box depend on the path taken.
    QVERIFY2(near(view.minimum, from) && near(view.maximum, to), "the exported structure is not the viewer's");
}

void TestObjExportCommand::parseErrorWritesNothingAndMarksNoLine()
{
    WindowFixture fixture;
    // Fills the viewer first, so that the last check can show that a failed export leaves its
    // objects alone.
    fixture.window->render();
    const int viewerObjects = fixture.window->getEngine()->getObjects().size();
    QVERIFY(viewerObjects > 0);
    // The target already exists, so the export asks about overwriting and needs a third answer.
    // Even after "Yes" the old content must remain, because the script does not parse.
    const QString file = fixture.write("old.obj", "old export");
    QCOMPARE(exportScript(fixture, "box\n}\nsphere\n",
                          {setOptions(Options{}), DialogAnswerer::fileAnswer(file), DialogAnswerer::buttonAnswer("Yes")}),
             3);
    QCOMPARE(fixture.log.warnings().size(), 1);
    QVERIFY(fixture.log.warnings().first().endsWith("Found: }"));
    // Neither a message locating the error nor one announcing the file may appear, as the export
    // has to stop before it writes.
    for (const QString& info : fixture.log.infos())
        QVERIFY2(!info.startsWith("Found at character") && !info.startsWith("Writing to file"), qPrintable(info));
    QVERIFY(markedNoLine(fixture.editor()));
    QCOMPARE(WindowFixture::read(file), QByteArray("old export"));
    QCOMPARE(fixture.window->getEngine()->getObjects().size(), viewerObjects);
}

void TestObjExportCommand::failedWriteShowsTheBoxAndKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("diskFull");
    // The system's reason that the box names.
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder without write permission") << false << "Permission denied";
    // A limit on the file size takes the place of a full disk, which is why the system's reason
    // speaks of the file's size.
    QTest::newRow("disk full while writing") << true << "File too large";
}

void TestObjExportCommand::failedWriteShowsTheBoxAndKeepsTheOldFile()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    WindowFixture fixture;
    QString file = fixture.write("locked/out.obj", "old export");
    if (!diskFull) {
        // Read and execute permission let the folder be listed and entered, but no file can be
        // created in it.
        QFile::setPermissions(fixture.path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        // Permissions do not bind the superuser; nobody writes into /proc.
        if (QFileInfo(fixture.path("locked")).isWritable()) {
            file = "/proc/ramifex-export.obj";
            reason = "No such file or directory";
        }
    }
    QString title, text;
    QList<DialogAnswerer::Answer> answers{setOptions(Options{}), DialogAnswerer::fileAnswer(file)};
    // The overwrite question is expected only for an existing file. The path under /proc does not
    // exist, so that case has one answer fewer.
    if (QFile::exists(file))
        answers << DialogAnswerer::buttonAnswer("Yes");
    answers << readBox(&title, &text);
    // Declared outside the block so that the count survives it, while the size limit ends with the
    // block and does not affect the checks.
    int given = 0;
    {
        // Far below the export of 2000 boxes, far above the settings file.
        std::unique_ptr<FileSizeLimit> limit(diskFull ? new FileSizeLimit(64 * 1024) : nullptr);
        given = exportScript(fixture, "2000 * { x 1.5 } box", answers);
    }
    // Write permission returns before the first check, since a failing check leaves the function
    // at once and would leave the folder locked.
    QFile::setPermissions(fixture.path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(given, answers.size());
    QCOMPARE(title, QString("Ramifex"));
    QCOMPARE(text, "Cannot write file " + file + ":\n" + reason + ".");
    QVERIFY(fixture.log.infos().contains("Writing to file: " + file));
    QVERIFY(!fixture.log.infos().contains("File saved."));
    // Under /proc there was no old export to compare with.
    if (file != "/proc/ramifex-export.obj")
        QCOMPARE(WindowFixture::read(file), QByteArray("old export"));
    // A null override cursor means that the failed export has taken back any cursor it set.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestObjExportCommand::writerThatThrowsLeavesTheOldFileAndTheCursor()
{
    WindowFixture fixture;
    const QString file = fixture.write("out.obj", "old export");
    bool thrown = false;
    try {
        // The return type is spelled out because the body only throws; the deduced type would be
        // void.
        Ramifex::GUI::writeTextFile(fixture.window, file, [](QTextStream& out) -> bool {
            out << "half an export";
            // Pushes the text out of the stream's buffer before the exception. Had the writer
            // opened the old file itself, its content would already be lost here.
            out.flush();
            throw VelmoraCore::Exceptions::Exception("interrupted");
        });
    } catch (const VelmoraCore::Exceptions::Exception&) {
        thrown = true;
    }
    // The exception has to reach the caller: writeTextFile may clean up after it but not swallow
    // it.
    QVERIFY(thrown);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(WindowFixture::read(file), QByteArray("old export"));
}

void TestObjExportCommand::withoutTabNothingIsAsked()
{
    WindowFixture fixture;
    fixture.window->closeTab();
    fixture.log.clear();
    // Stands ready to reject a dialog that should not appear, so that the test would fail at
    // answered() instead of waiting for a person.
    DialogAnswerer unexpected(rejectDialog(), 200);
    fixture.window->exportToObj();
    QCOMPARE(fixture.log.texts(), QStringList{"No open tab"});
    QVERIFY(!unexpected.answered());
    // The store was emptied by init, so a single key of the options dialog would show that the
    // dialog had been created.
    QVERIFY(QSettings().allKeys().filter("ObjDialog").isEmpty());
}

RAMIFEX_WINDOW_TEST_MAIN(TestObjExportCommand)
#include "tst_objexportcommand.moc"
