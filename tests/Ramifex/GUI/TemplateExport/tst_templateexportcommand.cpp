/*
 * Drives the template export through a real main window: F6 on a script, OK in the dialog, and
 * direct calls of templateRender. The results are read back from the written files, the clipboard,
 * the log and the widget store. ExportFixture supplies the window and a tiny "Simple" template
 * whose output is short enough to compare in full. Dialogs and message boxes show inside the call
 * under test, so their answerer has to be installed before that call. An accepted dialog leaves
 * its values in the widget store, which is why openDialog sets the widgets it depends on.
 */
#include "../MainWindow/WindowFixture.h"
#include "support/FileSizeLimit.h"

#include "Ramifex/GUI/TemplateExportDialog.h"
#include "Ramifex/Model/Rendering/Template.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/Math/Matrix4f.h"
#include "VelmoraCore/Misc/WidgetStateStore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::TemplateExportDialog;
using Ramifex::Model::Rendering::Template;
using Ramifex::GUI::FailureReport;
using RamifexTest::DialogAnswerer;
using RamifexTest::FileSizeLimit;
using RamifexTest::WindowFixture;
using Store = VelmoraCore::Misc::WidgetStateStore;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace {

// The &#10; references are line breaks that survive XML parsing, so the script "box" at 320 x 240
// gives three lines: "B 320x240 0.117647", "box 1 0 0" and "E". It defines begin, box and end and
// nothing else, so a script that uses sphere or mesh lacks a primitive here.
const QByteArray simpleTemplate = "<template name='Simple' defaultExtension='Text (*.txt)'>"
                                  "<primitive name='begin'>B {width}x{height} {BR}&#10;</primitive>"
                                  "<primitive name='box'>box {r} {g} {b}&#10;</primitive>"
                                  "<primitive name='end'>E&#10;</primitive></template>";

// A window whose template folder holds the shipped templates and "Simple".
struct ExportFixture : WindowFixture {
    ExportFixture()
    {
        // The shipped templates are copied into the fixture's own folder, so tests can add
        // templates beside them without touching the source tree.
        for (const QString& name : QDir(RAMIFEX_SOURCE_DIR "/Misc").entryList({"*.rendertemplate"}))
            write("Misc/" + name, read(RAMIFEX_SOURCE_DIR "/Misc/" + name));
        write("Misc/Simple.rendertemplate", simpleTemplate);
    }

    void setScript(const QString& script)
    {
        // The log is cleared last, so tests that compare whole message lists or count warnings
        // don't see what opening the new file and filling the editor may have logged.
        window->newFile();
        editor()->setPlainText(script);
        log.clear();
    }

    // The dialog as F6 opens it, on "Simple", writing 320 x 240 pixels to
    // a file, with the boxes an earlier OK may have ticked cleared.
    std::unique_ptr<TemplateExportDialog> openDialog()
    {
        // The caller owns the dialog. Declare it after the fixture, as the tests do, so that it is
        // destroyed before the window it was given.
        auto dialog = std::make_unique<TemplateExportDialog>(window, QStringList{"box"});
        dialog->setDefaultSize(window->getEngine()->width(), window->getEngine()->height());
        // The list has to be filled before "Simple" can be chosen in it.
        dialog->readTemplates(MainWindow::getTemplateDir());
        field<QComboBox>(dialog.get(), "templateComboBox")->setCurrentText("Simple");
        // The ratio is unlocked before the sizes are set, because a locked box rewrites the other
        // one. On an 800 x 500 viewer a width of 320 would make the height 200, and the height of
        // 240 would then move the width to 384.
        field<QCheckBox>(dialog.get(), "lockAspectRatioCheckBox")->setChecked(false);
        field<QSpinBox>(dialog.get(), "widthSpinBox")->setValue(320);
        field<QSpinBox>(dialog.get(), "heightSpinBox")->setValue(240);
        // This button has a plain object name without the "TemplateExportDialog." prefix, so
        // field() would not find it. It is ticked because a test that exported to the clipboard
        // leaves that choice in the store.
        dialog->findChild<QRadioButton*>("fileRadioButton")->setChecked(true);
        for (const char* name : {"uniqueCheckBox", "autoSaveCheckBox", "runAfterCheckBox", "modifyOutputCheckBox"})
            field<QCheckBox>(dialog.get(), name)->setChecked(false);
        return dialog;
    }

    // Finds a widget by its prefixed object name: "widthSpinBox" is looked up as
    // "TemplateExportDialog.widthSpinBox", the same string that serves as its key in the widget
    // store. The result is null if no child has both that name and that type, and the callers use
    // it unchecked.
    template <class Widget>
    static Widget* field(QWidget* dialog, const char* name)
    {
        return dialog->findChild<Widget*>(QStringLiteral("TemplateExportDialog.") + QLatin1String(name));
    }

    // The text that {BR} is expected to give: 30 / 255 with six significant digits, "0.117647".
    QString backgroundText() const { return QString::number(30 / 255.0f, 'g', 6); }
};

// Presses the first button whose caption matches. If there is none, QFAIL records the failure but
// returns from this helper alone, so the dialog stays open and the calling test goes on.
void click(QWidget* dialog, const QString& buttonText)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // text() returns a copy, so removing the '&' of the keyboard shortcut here leaves the
        // button's own caption alone.
        if (button->text().remove('&') == buttonText) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable("no button " + buttonText));
}

// Answers the next message boxes in turn, one button each, and collects
// their texts.
void answerInTurn(const QStringList& buttons, std::shared_ptr<QStringList> texts)
{
    // The answers run later, from inside the code under test, so they hold copies of the button
    // name and of the shared pointer, not references to this function's arguments.
    QList<DialogAnswerer::Answer> answers;
    for (const QString& button : buttons)
        answers << [button, texts](QWidget* dialog) {
            // The text is taken before the click, which closes the box. A dialog that is not a
            // message box is still clicked but adds no text.
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                texts->append(box->text());
            click(dialog, button);
        };
    DialogAnswerer::inTurn(answers);
}

// A quarter turn about z. The elements are stored column by column: 1 and -1 sit at indexes 1 and
// 4 here, while the camera text, written row by row, shows them as "0 -1 0 1 0 0 0 0 1". Swapping
// the two signs would turn the other way.
Matrix4f rotationAboutZ()
{
    Matrix4f rotation;
    rotation[0] = 0;
    rotation[1] = 1;
    rotation[4] = -1;
    rotation[5] = 0;
    return rotation;
}

} // namespace

// Qt Test runs the private slots in the order declared here and takes the rows of a test from the
// slot of the same name ending in _data. The tests build their own fixture, so windows and files
// are not shared between them.
class TestTemplateExportCommand : public QObject {
    Q_OBJECT
private slots:
    void cameraSettingsText_data();
    void cameraSettingsText();
    void cameraSettingsRoundTrip();
    void autosaveHeader();
    void exportCommandShowsTemplatesAndMissingPrimitives();
    void exportKeyActsOnceInBothModes_data();
    void exportKeyActsOnceInBothModes();
    void parseErrorKeepsTheDialogClosed();
    void overwriteQuestions_data();
    void overwriteQuestions();
    void uniqueNameWritesBesideTheOldFiles();
    void unusableFileNameIsRefused_data();
    void unusableFileNameIsRefused();
    void okToTheClipboard();
    void renderUsesTheViewerSizeAndBackground();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void outputIsEditedAsPlainText();
    void postProcessingRunsAfterAGoodRender();
    void postProcessingSkippedAfterAFailedRender();
    void runAfterTickBelongsToItsTemplate();
};

void TestTemplateExportCommand::cameraSettingsText_data()
{
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<QString>("expected");
    // This row pins the camera that resetView sets, including the distance of -20 and the scale of
    // 0.4.
    QTest::newRow("reset view") << false
                                << "// Camera settings. Place these before first rule call.\n"
                                   "set translation [0 0 -20]\n"
                                   "set rotation [1 0 0 0 1 0 0 0 1]\n"
                                   "set pivot [0 0 0]\n"
                                   "set scale 0.4";
    // The numbers are chosen for their formatting. 1e6 has to appear as "1e+06", and 0.1f as "0.1"
    // although the float is really 0.100000001. The rotation differs from its transpose, so
    // writing it column by column would fail.
    QTest::newRow("rotated about z, small and large numbers")
        << true
        << "// Camera settings. Place these before first rule call.\n"
           "set translation [1e-07 0.1 1e+06]\n"
           "set rotation [0 -1 0 1 0 0 0 0 1]\n"
           "set pivot [-2.5 0 3]\n"
           "set scale 2";
}

void TestTemplateExportCommand::cameraSettingsText()
{
    QFETCH(bool, rotated);
    QFETCH(QString, expected);
    WindowFixture fixture;
    // Both rows start from the reset view. The rotated row then replaces all four parts of the
    // camera, so nothing of the reset view is left in its text.
    fixture.window->resetView();
    auto* engine = fixture.window->getEngine();
    if (rotated) {
        engine->setTranslation(Vector3f(1e-7f, 0.1f, 1e6f));
        engine->setRotation(rotationAboutZ());
        engine->setPivot(Vector3f(-2.5f, 0, 3));
        engine->setScale(2);
    }
    QCOMPARE(fixture.window->getCameraSettings(), expected);
}

// The inserted statements, built, give the viewer the camera they came from.
void TestTemplateExportCommand::cameraSettingsRoundTrip()
{
    ExportFixture fixture;
    auto* engine = fixture.window->getEngine();
    // The tilted axis makes all nine rotation entries non-zero and the matrix different from its
    // transpose, so a lost sign or swapped rows and columns cannot go unnoticed.
    const Matrix4f rotation = Matrix4f::Rotation(Vector3f(1, 2, 0.5f).normalized(), 0.7f);
    engine->setTranslation(Vector3f(1.25f, -3, -17));
    engine->setRotation(rotation);
    engine->setPivot(Vector3f(0.5f, 0.25f, -1));
    engine->setScale(0.3);
    fixture.setScript("");
    fixture.window->insertCameraSettings();
    // append() starts a new paragraph, so the rule call lands below the set statements, which have
    // to come before the first rule call.
    fixture.editor()->append("box");
    // The log is compared before render(), whose own messages would otherwise be in the list.
    QCOMPARE(fixture.log.infos(), (QStringList{"Camera settings are now pasted into the script window.",
                                               "Remember to clear previous 'set' commands if necessary."}));
    // Without this reset the engine would still hold the camera set by hand above, and the checks
    // would pass even if the script's set statements did nothing.
    fixture.window->resetView();
    fixture.window->render();

    // The camera has gone through decimal text, so exact equality cannot be expected. The
    // tolerance is relative for large values and absolute below 1: -17 may be off by 1.7e-4, while
    // 0.25 may be off by 1e-5.
    auto near = [](double a, double b) { return qAbs(a - b) <= 1e-5 * qMax(1.0, qAbs(a)); };
    // The whole 4 x 4 matrix is compared, and a failure prints the index of the element that
    // differs.
    for (int i = 0; i < 16; ++i)
        QVERIFY2(near(engine->getRotation()[i], rotation[i]), qPrintable(QString::number(i)));
    QVERIFY(near(engine->getTranslation().x, 1.25) && near(engine->getTranslation().y, -3)
            && near(engine->getTranslation().z, -17));
    QVERIFY(near(engine->getPivot().x, 0.5) && near(engine->getPivot().y, 0.25) && near(engine->getPivot().z, -1));
    QVERIFY(near(engine->getScale(), 0.3));
}

// The header holds the current time, so the text is checked in parts: the file line exactly, the
// time line for closeness, and the rest exactly as one string.
void TestTemplateExportCommand::autosaveHeader()
{
    WindowFixture fixture;
    fixture.window->resetView();
    fixture.window->newFile();
    // Characters that the editor's plain text would change.
    const QString script = QString::fromUtf8("// a\u00a0b\u2028c\nbox\n");
    fixture.editor()->setPlainText(script);
    fixture.window->setSeed(17);
    const QString text = fixture.window->getScriptWithSettings("/tmp/out.sc");
    // The split is at '\n' alone, so the U+2028 inside the script does not start a new entry, and
    // joining the tail later restores the text unchanged.
    const QStringList lines = text.split('\n');
    QCOMPARE(lines[0], QString("// Autogenerated script for file: /tmp/out.sc"));
    QVERIFY(lines[1].startsWith("// Generated "));
    // mid(13) drops "// Generated ", which is 13 characters long. The month is written as a word,
    // so the date is parsed with the system locale.
    const QDateTime generated = QLocale::system().toDateTime(lines[1].mid(13), "MMMM dd yyyy hh:mm:ss");
    // The clock moves on between writing and checking, so a difference of up to 59 seconds is
    // accepted in either direction.
    QVERIFY2(qAbs(generated.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(lines[1]));
    const QString rest = QStringList(lines.mid(2)).join('\n');
    // The script comes last with nothing after it, so a no-break space turned into a blank or a
    // line separator turned into a line break would fail the comparison.
    QCOMPARE(rest, QString("// Original window size: %1x%2\n\n")
                           .arg(fixture.window->getEngine()->width())
                           .arg(fixture.window->getEngine()->height())
                       + fixture.window->getCameraSettings() + "\nSet seed 17\n\n// Original script:\n\n" + script);
}

// F6 lists the templates and marks what the chosen one lacks; Cancel
// writes and stores nothing.
void TestTemplateExportCommand::exportCommandShowsTemplatesAndMissingPrimitives()
{
    ExportFixture fixture;
    // "Simple" has a box but neither a sphere nor a mesh, so these two are the names expected in
    // red, in the order in which the script uses them.
    fixture.setScript("box\n{ x 2 } sphere\n{ y 2 } mesh\n");
    QStringList templates, table;
    // The handler writes to local lists by reference. That works because keyClick returns after
    // the dialog has been answered, while the lists still exist.
    DialogAnswerer answer([&](QWidget* dialog) {
        auto* combo = ExportFixture::field<QComboBox>(dialog, "templateComboBox");
        for (int i = 0; i < combo->count(); ++i)
            templates << combo->itemText(i);
        // The table depends on the chosen template, so "Simple" is chosen before the rows are
        // read.
        combo->setCurrentText("Simple");
        auto* primitives = dialog->findChild<QTableWidget*>("primitivesTableWidget");
        for (int i = 0; i < primitives->rowCount(); ++i)
            if (primitives->item(i, 0)->background().color() == QColor(Qt::red))
                table << primitives->item(i, 0)->text();
        click(dialog, "Cancel");
    });
    QTest::keyClick(fixture.window, Qt::Key_F6);
    QVERIFY(answer.answered());
    QCOMPARE(answer.dialogText(), QString("Template Export"));
    // The check asks for some names and not for the exact list, so adding another shipped template
    // does not break it.
    QVERIFY(templates.contains("Sunflow-Colored") && templates.contains("POV-Ray") && templates.contains("Simple"));
    QCOMPARE(table, (QStringList{"sphere", "mesh"}));
    QVERIFY(fixture.log.infos().contains("Checking VexelScript..."));
    // This needs a store in which no earlier OK has left a width. None of the tests declared above
    // accepts an export dialog, so keep that in mind when reordering the slots.
    QVERIFY(!Store::contains("TemplateExportDialog.widthSpinBox"));
    QVERIFY(!QFileInfo::exists(fixture.path("output.txt")));
}

void TestTemplateExportCommand::exportKeyActsOnceInBothModes_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("normal") << false;
    QTest::newRow("full screen") << true;
}

// A key press that reached two handlers would open the dialog twice. The test therefore keeps
// answering dialogs after the first one and counts them.
void TestTemplateExportCommand::exportKeyActsOnceInBothModes()
{
    QFETCH(bool, fullScreen);
    ExportFixture fixture;
    fixture.setScript("box");
    if (fullScreen)
        fixture.window->toggleFullScreen();
    int opened = 0;
    std::function<void(QWidget*)> cancel = [&](QWidget* dialog) {
        ++opened;
        // The next answerer is installed before Cancel is clicked, so a second dialog would be
        // counted and closed and could not block the test. The lambda hands itself on, which is
        // why it is a std::function captured by reference.
        new DialogAnswerer(cancel, 300, qApp);
        click(dialog, "Cancel");
    };
    new DialogAnswerer(cancel, 5000, qApp);
    // The key goes to the viewer widget here, whereas the other F6 tests send it to the window.
    QTest::keyClick(fixture.window->getEngine(), Qt::Key_F6);
    // The wait is longer than the 300 given to the follow-up answerer, so a late second dialog is
    // still counted while `opened` and `cancel` exist.
    QTest::qWait(400);
    QCOMPARE(opened, 1);
    // The script must also be checked once: a second handler that stopped before opening its
    // dialog would show up here.
    QCOMPARE(fixture.log.infos().filter("Checking VexelScript...").size(), 1);
}

void TestTemplateExportCommand::parseErrorKeepsTheDialogClosed()
{
    ExportFixture fixture;
    fixture.setScript("box {\n");
    // If the dialog did open, this would close it, so the test would fail at the answered() check
    // and not hang.
    DialogAnswerer answer([](QWidget* dialog) { dialog->close(); }, 300);
    QTest::keyClick(fixture.window, Qt::Key_F6);
    QTest::qWait(400);
    QVERIFY(!answer.answered());
    const QStringList warnings = fixture.log.warnings();
    // The first warning says that the export was given up, the second is the parser's own message
    // with what it found.
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0], QString("Could not export, because script could not be parsed:"));
    QVERIFY(warnings[1].contains("Found: "));
}

void TestTemplateExportCommand::overwriteQuestions_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("written");
    QTest::newRow("both overwritten") << QStringList{"OK", "OK"} << true;
    // A single answer is enough, since refusing the first question ends the export and the script
    // is not asked about.
    QTest::newRow("output kept") << QStringList{"Cancel"} << false;
    // The output may be replaced here but the script may not, and the output still has to stay as
    // it was. Both questions must therefore be answered before the first file is written.
    QTest::newRow("script kept") << QStringList{"OK", "Cancel"} << false;
}

// OK asks before replacing the output and the autosaved script; a refusal
// keeps the dialog open with both files as they were.
void TestTemplateExportCommand::overwriteQuestions()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, written);
    ExportFixture fixture;
    fixture.setScript("box");
    const QString output = fixture.write("out/scene.txt", "old scene");
    // The autosaved script takes the output's name with the extension .vxl, so this file is the
    // one it would replace.
    const QString script = fixture.write("out/scene.vxl", "old script");
    auto dialog = fixture.openDialog();
    ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(output);
    ExportFixture::field<QCheckBox>(dialog.get(), "autoSaveCheckBox")->setChecked(true);
    bool accepted = false;
    connect(dialog.get(), &QDialog::accepted, [&] { accepted = true; });

    auto questions = std::make_shared<QStringList>();
    // The boxes show within accept(), so their answers have to be waiting before it is called.
    answerInTurn(answers, questions);
    dialog->accept();
    // In all three rows the output file is the first to be asked about.
    QCOMPARE(questions->first(), "Overwrite file:\r\n" + output);
    QCOMPARE(accepted, written);
    if (written) {
        QCOMPARE(questions->size(), 2);
        QCOMPARE(questions->at(1), "Overwrite file:\r\n" + script);
        QCOMPARE(WindowFixture::read(output), ("B 320x240 " + fixture.backgroundText() + "\nbox 1 0 0\nE\n").toUtf8());
        QVERIFY(WindowFixture::read(script).startsWith("// Autogenerated script for file: " + output.toUtf8()));
        QVERIFY(WindowFixture::read(script).endsWith("// Original script:\n\nbox"));
        // Accepting stores the fields for the next dialog. In the other branch the refused name
        // must not have reached the store.
        QCOMPARE(Store::value("TemplateExportDialog.fileNameLineEdit").toString(), output);
        QCOMPARE(Store::value("TemplateExportDialog.templateComboBox").toString(), QString("Simple"));
    } else {
        QCOMPARE(WindowFixture::read(output), QByteArray("old scene"));
        QCOMPARE(WindowFixture::read(script), QByteArray("old script"));
        QVERIFY(Store::value("TemplateExportDialog.fileNameLineEdit").toString() != output);
    }
}

void TestTemplateExportCommand::uniqueNameWritesBesideTheOldFiles()
{
    ExportFixture fixture;
    fixture.setScript("box");
    // The dot in the folder name checks that the number goes before the extension of the file and
    // not into "out.v2". With scene.txt and scene-2.txt taken, the first free name is scene-3.txt.
    const QString output = fixture.write("out.v2/scene.txt", "old scene");
    fixture.write("out.v2/scene-2.txt", "old scene 2");
    auto dialog = fixture.openDialog();
    ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(output);
    ExportFixture::field<QCheckBox>(dialog.get(), "uniqueCheckBox")->setChecked(true);
    ExportFixture::field<QCheckBox>(dialog.get(), "autoSaveCheckBox")->setChecked(true);
    // No answerer is installed, because the unique names hit no existing file and so no overwrite
    // question is expected.
    dialog->accept();
    QCOMPARE(WindowFixture::read(output), QByteArray("old scene"));
    QVERIFY(WindowFixture::read(fixture.path("out.v2/scene-3.txt")).startsWith("B 320x240"));
    // The script has to follow the name that was picked, scene-3, and not the one that was typed.
    QVERIFY(WindowFixture::read(fixture.path("out.v2/scene-3.vxl")).startsWith("// Autogenerated script for file: "));
}

void TestTemplateExportCommand::unusableFileNameIsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("empty") << "";
    QTest::newRow("missing folder") << "missing/scene.txt";
    QTest::newRow("a folder") << "Examples";
}

void TestTemplateExportCommand::unusableFileNameIsRefused()
{
    QFETCH(QString, fileName);
    ExportFixture fixture;
    fixture.setScript("box");
    auto dialog = fixture.openDialog();
    // The empty name is passed on as it is, since joined to the fixture's folder it would no
    // longer be empty.
    const QString path = fileName.isEmpty() ? fileName : fixture.path(fileName);
    ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(path);
    bool accepted = false;
    connect(dialog.get(), &QDialog::accepted, [&] { accepted = true; });
    // Cleared after the dialog has been set up, so the one warning counted below comes from
    // accept().
    fixture.log.clear();
    dialog->accept();
    QVERIFY(!accepted);
    QCOMPARE(fixture.log.warnings().size(), 1);
    // A seed message would mean that the script was run in spite of the unusable name.
    QVERIFY(!fixture.log.infos().contains("Random seed: 1"));
}

void TestTemplateExportCommand::okToTheClipboard()
{
    ExportFixture fixture;
    fixture.setScript("box");
    auto dialog = fixture.openDialog();
    // openDialog has chosen the file output, so the clipboard is chosen after it.
    ExportFixture::field<QRadioButton>(dialog.get(), "clipboardRadioButton")->setChecked(true);
    dialog->accept();
    QCOMPARE(QApplication::clipboard()->text(), "B 320x240 " + fixture.backgroundText() + "\nbox 1 0 0\nE\n");
    const QStringList infos = fixture.log.infos();
    QVERIFY(infos.contains("Rendering to clipboard..."));
    // The comparison takes the last two messages, so it also checks that the copy is reported
    // after the render is done and that nothing follows.
    QCOMPARE(infos.mid(infos.size() - 2), (QStringList{"Done...", "Script is now copied to the clipboard"}));
    QVERIFY(Store::value("TemplateExportDialog.clipboardRadioButton").toBool());
}

// A size of 0 is the viewer's; a script's seed reaches the seed box.
void TestTemplateExportCommand::renderUsesTheViewerSizeAndBackground()
{
    ExportFixture fixture;
    fixture.setScript("set seed 42\nbox");
    Template templ;
    templ.read(QString(simpleTemplate));
    const QString output = fixture.path("render.txt");
    // The two sizes are treated separately: the width of 0 becomes the engine's width, while the
    // height of 500 is used as given. The last argument turns off editing of the output.
    QVERIFY(fixture.window->templateRender(output, templ, QString(), 0, 500, false));
    QCOMPARE(WindowFixture::read(output), QString("B %1x500 %2\nbox 1 0 0\nE\n")
                                              .arg(fixture.window->getEngine()->width())
                                              .arg(fixture.backgroundText())
                                              .toUtf8());
    QCOMPARE(fixture.window->getSeed(), 42);
    QVERIFY(fixture.log.infos().contains("File saved."));
}

void TestTemplateExportCommand::failedWriteIsReported_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("toTheLog");
    // "$FILE" stands for the output file.
    QTest::addColumn<QString>("report");
    QTest::newRow("a folder in the way") << false << false
                                         << "Cannot write file $FILE:\nFilename refers to a directory.";
    QTest::newRow("disk full part of the way") << true << false << "Cannot write file $FILE:\nFile too large.";
    // The log gets the same report on one line, with a blank where the dialog has a line break.
    QTest::newRow("nobody watching: only the log") << true << true << "Cannot write file $FILE: File too large.";
}

void TestTemplateExportCommand::failedWriteIsReported()
{
    QFETCH(bool, diskFull);
    QFETCH(bool, toTheLog);
    QFETCH(QString, report);
    ExportFixture fixture;
    // Far beyond the size limit below.
    fixture.setScript("4000 * { x 1 } box");
    Template templ;
    templ.read(QString(simpleTemplate));
    // The folder row writes to "Examples", which exists as a folder. The disk-full rows write over
    // an old render, so that its survival can be checked.
    const QString file = diskFull ? fixture.write("render.txt", "old render") : fixture.path("Examples");
    // A box shows within the call, and is answered there; the answerer goes
    // with the test, so that it cannot answer a later one.
    DialogAnswerer answer(DialogAnswerer::buttonAnswer("OK"));
    {
        // A box takes ten bytes, "box 1 0 0" and the line break, so 4000 boxes come to about 40
        // 000 bytes against a limit of 8192. The inner block ends the limit before the results are
        // checked. The folder row needs no limit and keeps a null pointer.
        std::unique_ptr<FileSizeLimit> limit(diskFull ? new FileSizeLimit(8 * 1024) : nullptr);
        QVERIFY(!fixture.window->templateRender(file, templ, QString(), 0, 0, false,
                                                toTheLog ? FailureReport::Log : FailureReport::Dialog));
    }
    report.replace("$FILE", file);
    if (toTheLog) {
        QVERIFY(!answer.answered());
        QCOMPARE(fixture.log.warnings(), QStringList{report});
    } else {
        QVERIFY(answer.answered());
        QCOMPARE(answer.dialogText(), report);
        QVERIFY(fixture.log.warnings().isEmpty());
    }
    QVERIFY(!fixture.log.infos().contains("File saved."));
    // A failed write must leave what was there: the old render complete, not cut off at 8192
    // bytes, and the folder with its contents.
    if (diskFull)
        QCOMPARE(WindowFixture::read(file), QByteArray("old render"));
    else
        QVERIFY(QFileInfo(fixture.path("Examples/Default.vxl")).exists());
}

// What looks like markup is written exactly as edited; Cancel writes nothing.
void TestTemplateExportCommand::outputIsEditedAsPlainText()
{
    ExportFixture fixture;
    fixture.setScript("box");
    Template templ;
    templ.read(QString(simpleTemplate));
    // The tags and "&amp;" would change if the text passed through rich text on its way to the
    // file: the tags would vanish and the entity would become "&".
    const QString edited = "<b>bold</b> &amp; <i>\n";
    QString shown;
    DialogAnswerer accept([&](QWidget* dialog) {
        auto* editor = dialog->findChild<QPlainTextEdit*>();
        // The text is read before it is replaced, so the test can check that the editor started
        // with the rendered output.
        shown = editor->toPlainText();
        editor->setPlainText(edited);
        click(dialog, "OK");
    });
    const QString output = fixture.path("edited.txt");
    QVERIFY(fixture.window->templateRender(output, templ, QString(), 320, 240, true));
    QVERIFY(shown.startsWith("B 320x240"));
    QCOMPARE(WindowFixture::read(output), edited.toUtf8());

    // Created after the first render has returned, so this answerer cannot take the dialog meant
    // for `accept`.
    DialogAnswerer cancel([](QWidget* dialog) { click(dialog, "Cancel"); });
    QVERIFY(!fixture.window->templateRender(fixture.path("cancelled.txt"), templ, QString(), 320, 240, true));
    QVERIFY(!QFileInfo::exists(fixture.path("cancelled.txt")));
    QCOMPARE(fixture.log.warnings().last(), QString("User cancelled..."));
}

// The command gets the output's path and an environment value as single
// arguments, blanks and all, and runs without a shell.
void TestTemplateExportCommand::postProcessingRunsAfterAGoodRender()
{
    ExportFixture fixture;
    fixture.setScript("box");
    // A shell would end the command at the ';' and split the name at its blanks. The marker then
    // would not exist under its full name.
    const QString marker = fixture.path("mark file; echo");
    qputenv("RAMIFEX_MARK", marker.toUtf8());
    const QString output = fixture.path("with blank.txt");
    auto dialog = fixture.openDialog();
    ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(output);
    ExportFixture::field<QCheckBox>(dialog.get(), "runAfterCheckBox")->setChecked(true);
    // The command has three words. After substitution touch receives the marker's path and the
    // output's path with ".done" added, each as one argument although both contain blanks.
    dialog->findChild<QLineEdit*>("afterCommandLineEdit")->setText("touch %RAMIFEX_MARK% $FILE.done");
    dialog->accept();
    // The process is not waited for by accept(), so the two files are polled for, up to five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker) && QFileInfo::exists(output + ".done"), 5000);
    QVERIFY(fixture.log.infos().contains("Command: touch"));
    QVERIFY(fixture.log.infos().contains("Started process"));
    // Had the path been split at its blanks, touch would have made a file named "mark", and this
    // list would differ.
    QCOMPARE(QDir(fixture.path(".")).entryList({"mark*"}), QStringList{"mark file; echo"});
    // The command is stored under the template's name, so another template does not get it.
    QCOMPARE(Store::value("TemplateExportDialog.runAfter.Simple").toString(),
             QString("touch %RAMIFEX_MARK% $FILE.done"));
}

void TestTemplateExportCommand::postProcessingSkippedAfterAFailedRender()
{
    ExportFixture fixture;
    // The unclosed brace makes the render fail after OK was pressed, which is the moment when a
    // command could be started by mistake.
    fixture.setScript("box {");
    const QString marker = fixture.path("marker");
    auto dialog = fixture.openDialog();
    ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(fixture.path("scene.txt"));
    ExportFixture::field<QCheckBox>(dialog.get(), "runAfterCheckBox")->setChecked(true);
    dialog->findChild<QLineEdit*>("afterCommandLineEdit")->setText("touch " + marker);
    dialog->accept();
    // Gives a wrongly started process time to create the marker, since its absence right after
    // accept() would prove little.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(fixture.path("scene.txt")));
    // There is one warning here, the parser's, unlike after F6, which adds a line of its own about
    // the export.
    QCOMPARE(fixture.log.warnings().size(), 1);
    QVERIFY(fixture.log.warnings()[0].contains("Found: "));
}

// The tick of "Run after" is the user's for one template and its command:
// ticking it for A must not start B's command, which the user left unticked.
void TestTemplateExportCommand::runAfterTickBelongsToItsTemplate()
{
    ExportFixture fixture;
    fixture.setScript("box");
    const QString ranA = fixture.path("ran-A");
    const QString ranB = fixture.path("ran-B");
    // The quotes in the command keep the marker's path one argument even if the temporary folder
    // has a blank in its name.
    for (const QString& name : QStringList{"A", "B"})
        fixture.write("Misc/" + name + ".rendertemplate",
                      QString("<template runAfter='touch \"%1\"'><primitive name='box'>b</primitive></template>")
                          .arg(fixture.path("ran-" + name))
                          .toUtf8());
    // The unary plus turns the lambda into a plain function pointer, which auto* requires.
    auto* runAfter = +[](QWidget* dialog) { return ExportFixture::field<QCheckBox>(dialog, "runAfterCheckBox"); };
    // Opens the dialog on a template, as a user would: nothing but the
    // template and the output file is touched before the check.
    auto openOn = [&](const QString& name) {
        auto dialog = std::make_unique<TemplateExportDialog>(fixture.window, QStringList{"box"});
        dialog->setDefaultSize(320, 240);
        dialog->readTemplates(MainWindow::getTemplateDir());
        ExportFixture::field<QComboBox>(dialog.get(), "templateComboBox")->setCurrentText(name);
        ExportFixture::field<QLineEdit>(dialog.get(), "fileNameLineEdit")->setText(fixture.path(name + ".txt"));
        for (const char* box : {"uniqueCheckBox", "autoSaveCheckBox", "modifyOutputCheckBox"})
            ExportFixture::field<QCheckBox>(dialog.get(), box)->setChecked(false);
        // Removes the output of an earlier round, so that accepting a template a second time
        // brings up no overwrite question, for which no answerer is installed.
        QFile::remove(fixture.path(name + ".txt"));
        return dialog;
    };

    // B is accepted with its command shown but unticked, so the store now holds the user's
    // decision against it.
    auto firstB = openOn("B");
    QVERIFY(!runAfter(firstB.get())->isChecked());
    firstB->accept();

    auto tickedA = openOn("A");
    // A is new to the dialog and must start unticked too, although it brings its own command.
    QVERIFY(!runAfter(tickedA.get())->isChecked());
    runAfter(tickedA.get())->setChecked(true);
    tickedA->accept();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ranA), 5000);

    // The last accepted dialog had the box ticked, for A. B has to show its own command and still
    // be unticked.
    auto againB = openOn("B");
    QCOMPARE(againB->findChild<QLineEdit*>("afterCommandLineEdit")->text(), "touch \"" + ranB + "\"");
    QVERIFY(!runAfter(againB.get())->isChecked());
    againB->accept();

    // A's confirmation has to outlast the unticked OK for B that came in between.
    auto againA = openOn("A");
    QVERIFY(runAfter(againA.get())->isChecked());
    // Both accepts of B are covered by this wait, so a command that starts late still has time to
    // leave its file.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(ranB));
}

RAMIFEX_WINDOW_TEST_MAIN(TestTemplateExportCommand)
#include "tst_templateexportcommand.moc"
