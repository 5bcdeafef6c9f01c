/*
 * Tests the template export dialog without a main window, together with the rules for output names
 * and the splitting of the post-processing command. openDialog creates a dialog for a given viewer
 * size, readTemplates points it at a folder the test has filled, and the results are read from its
 * child widgets and the captured log. The dialog takes its fields from a widget store shared by
 * the whole process, so tests set stored values before opening a dialog, and some put them back
 * afterwards for the tests that follow.
 */
#include <QtTest>

#include "Ramifex/GUI/OutputFileName.h"
#include "Ramifex/GUI/PostProcessingCommand.h"
#include "Ramifex/GUI/TemplateExportDialog.h"
#include "VelmoraCore/Misc/WidgetStateStore.h"
#include "support/CapturingLogger.h"
#include "support/DialogAnswerer.h"
#include "support/FileSizeLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextEdit>

#include <memory>

#include <sys/stat.h>

using Ramifex::GUI::OutputFileName;
using Ramifex::GUI::PostProcessingCommand;
using Ramifex::GUI::TemplateExportDialog;
using RamifexTest::CapturingLogger;
using RamifexTest::DialogAnswerer;
using RamifexTest::FileSizeLimit;
using Store = VelmoraCore::Misc::WidgetStateStore;

namespace {

// The prefixed object name is also the widget's key in the store. The result is null if no child
// has that name and type, and the tests use it unchecked.
template <class Widget>
Widget* field(QWidget* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QStringLiteral("TemplateExportDialog.") + QLatin1String(name));
}

QSpinBox* widthBox(QWidget* dialog)
{
    return field<QSpinBox>(dialog, "widthSpinBox");
}

QSpinBox* heightBox(QWidget* dialog)
{
    return field<QSpinBox>(dialog, "heightSpinBox");
}

QCheckBox* lockBox(QWidget* dialog)
{
    return field<QCheckBox>(dialog, "lockAspectRatioCheckBox");
}

QLineEdit* fileNameField(QWidget* dialog)
{
    return field<QLineEdit>(dialog, "fileNameLineEdit");
}

// The dialog as the export command opens it, on a viewer of the given size.
std::unique_ptr<TemplateExportDialog> openDialog(int width = 800, int height = 600,
                                                 QStringList primitives = QStringList())
{
    // The dialog has no parent, so the returned pointer is its one owner. No template folder is
    // read here. Tests that need templates call readTemplates themselves.
    auto dialog = std::make_unique<TemplateExportDialog>(nullptr, primitives);
    // This call matters for the stored sizes as well: they come back if the viewer has kept its
    // size and are dropped if it has changed.
    dialog->setDefaultSize(width, height);
    return dialog;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the folders in between, which names such as "out.v2/result" need.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure QVERIFY leaves this helper but not the calling test, which goes on without the
    // file.
    QVERIFY(file.open(QFile::WriteOnly));
    file.write(bytes);
}

// Makes `entry`, "kind:name", in `dir`: a pipe, a link to a pipe or a folder.
void makeUnreadable(const QTemporaryDir& dir, const QString& entry)
{
    // The entry is cut at the first colon: "pipe:Beta.rendertemplate" gives the kind "pipe" and
    // the name "Beta.rendertemplate".
    const QString kind = entry.section(':', 0, 0);
    const QString path = dir.filePath(entry.section(':', 1));
    if (kind == "pipe") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "link") {
        // The link's target is called "pipe", without the template extension, so it is not a
        // candidate for the list itself.
        const QString pipe = dir.filePath("pipe");
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(entry.section(':', 1)));
    }
}

// The dialog chooses "Sunflow-Colored" when nothing else was chosen, so a file of this name is
// loaded by readTemplates without a further step.
const char* const editedTemplateName = "Sunflow-Colored.rendertemplate";
const QByteArray editedTemplateOriginal = "<template><primitive name='box'>x</primitive></template>";

// A dialog on a template folder holding one template, whose text the user
// has changed to `edited` in the editor.
std::unique_ptr<TemplateExportDialog> editedTemplate(const QTemporaryDir& dir, const QString& edited)
{
    // The file has to be there before the folder is read, and the text is replaced after loading,
    // so the dialog sees it as the user's edit of this template.
    writeFile(dir.filePath(editedTemplateName), editedTemplateOriginal);
    auto dialog = openDialog();
    dialog->readTemplates(dir.path());
    dialog->findChild<QTextEdit*>("templateTextEdit")->setPlainText(edited);
    return dialog;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing file gives a marker text and not an empty array, so it cannot be mistaken for an
    // existing empty file.
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Each row of the primitives table: its text and "red", "green" or "none".
QStringList tableRows(QTableWidget* table)
{
    QStringList rows;
    for (int i = 0; i < table->rowCount(); ++i) {
        const QColor background = table->item(i, 0)->background().color();
        // A brush that was never set still reports a colour, so its style is looked at first. An
        // unexpected colour appears by its hex name, which makes a failed comparison readable.
        const QString look = table->item(i, 0)->background().style() == Qt::NoBrush ? "none"
                             : background == QColor(Qt::red)                        ? "red"
                             : background == QColor(Qt::green)                      ? "green"
                                                                                    : background.name();
        rows << table->item(i, 0)->text() + " " + look;
    }
    return rows;
}

} // namespace

// The tests share one widget store, and Qt Test runs them in the order declared. A test that
// depends on stored values has to set them itself or rely on the ones above to have put them back.
class TestTemplateExportDialog : public QObject {
    Q_OBJECT
private slots:
    // Runs first: the widget store is empty only once per process.
    void firstUseTakesTheViewerSize();
    void reopeningRestoresOrFollowsTheViewer();
    void sizeSlots_data();
    void sizeSlots();
    void uniqueName_data();
    void uniqueName();
    void fileExtension_data();
    void fileExtension();
    void clipboardDisablesTheFileFields();
    void readTemplates_data();
    void readTemplates();
    void missingAndUsedPrimitives();
    void brokenTemplateShowsItsError_data();
    void brokenTemplateShowsItsError();
    void folderWithoutTemplatesLeavesNoneToExport();
    void editedTemplateAppliesOnTabSwitch();
    void saveModificationsKeepsTheText_data();
    void saveModificationsKeepsTheText();
    void failedSaveOfModificationsNamesTheReason();
    void templateCommandStartsUnticked();
    void postProcessingCommand_data();
    void postProcessingCommand();
};

void TestTemplateExportDialog::firstUseTakesTheViewerSize()
{
    auto dialog = openDialog(800, 600);
    QCOMPARE(widthBox(dialog.get())->value(), 800);
    QCOMPARE(heightBox(dialog.get())->value(), 600);
    QVERIFY(lockBox(dialog.get())->isChecked());
    // 800 / 600 is shown with three decimals, 1.333.
    QCOMPARE(lockBox(dialog.get())->text(), QString("Lock ratio (AR = 1.333)"));
    // Without a stored name the dialog proposes output.txt in the current folder, as an absolute
    // path.
    QCOMPARE(fileNameField(dialog.get())->text(), QDir::current().absoluteFilePath("output.txt"));
    // The default template is in the store as soon as the dialog has been opened, before an OK and
    // before a folder is read.
    QCOMPARE(Store::value("TemplateExportDialog.templateComboBox").toString(), QString("Sunflow-Colored"));
}

// The size of the last OK comes back while the viewer keeps its size; a
// resized viewer gives its own size and says so.
void TestTemplateExportDialog::reopeningRestoresOrFollowsTheViewer()
{
    CapturingLogger capture;
    // This dialog is destroyed at the end of the statement. It makes 800 x 600 the last viewer
    // size the dialog has seen, so that the next opening counts as unchanged.
    openDialog(800, 600);
    // These three values stand for what an accepted dialog would have stored.
    Store::setValue("TemplateExportDialog.widthSpinBox", 1200);
    Store::setValue("TemplateExportDialog.heightSpinBox", 300);
    Store::setValue("TemplateExportDialog.lockAspectRatioCheckBox", false);

    auto same = openDialog(800, 600);
    QCOMPARE(widthBox(same.get())->value(), 1200);
    QCOMPARE(heightBox(same.get())->value(), 300);
    QVERIFY(!lockBox(same.get())->isChecked());
    // The ratio comes from the restored size, 1200 / 300, and not from the viewer's 800 x 600.
    QCOMPARE(lockBox(same.get())->text(), QString("Lock ratio (AR = 4.000)"));
    QVERIFY(capture.infos().isEmpty());

    // The viewer is now 640 x 480, so the stored 1200 x 300 is passed over and the ratio is locked
    // again, although the stored lock is off.
    auto resized = openDialog(640, 480);
    QCOMPARE(widthBox(resized.get())->value(), 640);
    QCOMPARE(heightBox(resized.get())->value(), 480);
    QVERIFY(lockBox(resized.get())->isChecked());
    // The whole list is compared: one message, from the resized opening. The first two openings
    // must have logged nothing.
    QCOMPARE(capture.infos(),
             QStringList{"OpenGL window size has been changed. Setting output width/height to window size."});
    // Puts the lock back on, because the rows of sizeSlots that start with a locked ratio don't
    // set it themselves.
    Store::setValue("TemplateExportDialog.lockAspectRatioCheckBox", true);
}

void TestTemplateExportDialog::sizeSlots_data()
{
    // Steps: "w N" / "h N" type into a box, "lock" / "unlock" the ratio,
    // "half", "double", "default" press the buttons.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("caption");
    // With the ratio of 4 to 3 locked, typing one size works out the other: 1000 / 1.333 = 750,
    // and in the next row 300 * 1.333 = 400.
    QTest::newRow("locked width 1000") << "w 1000" << 1000 << 750 << "Lock ratio (AR = 1.333)";
    QTest::newRow("locked height 300") << "h 300" << 400 << 300 << "Lock ratio (AR = 1.333)";
    QTest::newRow("locked /2") << "half" << 400 << 300 << "Lock ratio (AR = 1.333)";
    QTest::newRow("locked *2") << "double" << 1600 << 1200 << "Lock ratio (AR = 1.333)";
    // Halving drops the fraction: 801 becomes 400 and 601 becomes 300.
    QTest::newRow("unlocked /2 on 801x601") << "unlock w 801 h 601 half" << 400 << 300 << "Lock ratio (AR = 1.333)";
    // Without the lock the height stays at 600 and the ratio follows the new size: 1000 / 600 =
    // 1.667.
    QTest::newRow("unlocked width sets the ratio") << "unlock w 1000" << 1000 << 600 << "Lock ratio (AR = 1.667)";
    QTest::newRow("D restores size and lock") << "unlock w 123 h 45 default" << 800 << 600
                                              << "Lock ratio (AR = 1.333)";
    // A height of 0 gives no usable ratio, so the last good one, 1.333, stays. After locking, a
    // width of 400 brings the height back from 0 to 300.
    QTest::newRow("height 0 keeps the ratio") << "unlock h 0 lock w 400" << 400 << 300 << "Lock ratio (AR = 1.333)";
    // While the width is 0 the height of 300 gives no ratio either, so 1.333 is kept and a width
    // of 200 then leads to 150.
    QTest::newRow("width 0 keeps the ratio") << "unlock w 0 h 300 lock w 200" << 200 << 150
                                             << "Lock ratio (AR = 1.333)";
}

void TestTemplateExportDialog::sizeSlots()
{
    QFETCH(QString, steps);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, caption);
    // The start size is stored for each row, so the result does not depend on the sizes that an
    // earlier test left behind.
    Store::setValue("TemplateExportDialog.widthSpinBox", 800);
    Store::setValue("TemplateExportDialog.heightSpinBox", 600);
    auto dialog = openDialog(800, 600);
    const QStringList words = steps.split(' ');
    for (int i = 0; i < words.size(); ++i) {
        // A step with a number also consumes the next word: for "w 400" the index moves on to
        // "400", which is therefore not taken as a step of its own.
        const QString& word = words[i];
        if (word == "w")
            widthBox(dialog.get())->setValue(words[++i].toInt());
        else if (word == "h")
            heightBox(dialog.get())->setValue(words[++i].toInt());
        else if (word == "lock" || word == "unlock")
            lockBox(dialog.get())->setChecked(word == "lock");
        else if (word == "half")
            dialog->halfSize();
        else if (word == "double")
            dialog->doubleSize();
        else if (word == "default")
            dialog->defaultSize();
    }
    QCOMPARE(widthBox(dialog.get())->value(), width);
    QCOMPARE(heightBox(dialog.get())->value(), height);
    QCOMPARE(lockBox(dialog.get())->text(), caption);
}

void TestTemplateExportDialog::uniqueName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("unique");
    // out.txt is taken, and so is out-2.txt, the first numbered name, so the count goes on to 3.
    QTest::newRow("counts past out-2") << QStringList{"out.txt", "out-2.txt"} << "out.txt" << "out-3.txt";
    // A name that already ends in a number is counted on from there, giving img-8.png and not
    // img-7-2.png.
    QTest::newRow("continues a number") << QStringList{"img-7.png"} << "img-7.png" << "img-8.png";
    QTest::newRow("free name stays") << QStringList{"out.txt"} << "new.txt" << "new.txt";
    // Without an extension the number goes at the end of the name. In the next row the dot belongs
    // to the folder "out.v2" and must not be taken for the start of an extension.
    QTest::newRow("no extension") << QStringList{"out"} << "out" << "out-2";
    QTest::newRow("dotted folder") << QStringList{"out.v2/result"} << "out.v2/result" << "out.v2/result-2";
    // "scene" follows a dash but is not a number, so "-2" is added after it.
    QTest::newRow("dash without number") << QStringList{"my-scene.sc"} << "my-scene.sc" << "my-scene-2.sc";
    // The number is read as 7 and written without its zeros. That already gives a different, free
    // name, so it is not raised to 8.
    QTest::newRow("leading zeros") << QStringList{"img-007.png"} << "img-007.png" << "img-7.png";
    // The next number, 2147483648, no longer fits a 32-bit int and must not wrap to a negative
    // one.
    QTest::newRow("the largest int") << QStringList{"out-2147483647.txt"} << "out-2147483647.txt"
                                     << "out-2147483648.txt";
    // Twenty nines exceed the range of a 64-bit integer, so the sum cannot be formed in one, and
    // the carry makes the number a digit longer.
    QTest::newRow("beyond every integer type") << QStringList{"out-99999999999999999999.txt"}
                                               << "out-99999999999999999999.txt" << "out-100000000000000000000.txt";
}

// The caption shows the name the unique rule picked, the autosave caption
// the script name beside it.
void TestTemplateExportDialog::uniqueName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(QString, unique);
    QTemporaryDir dir;
    for (const QString& name : existing)
        writeFile(dir.filePath(name), "old");
    // The naming rule is checked by itself first, so a failure further down points to the dialog's
    // captions.
    QCOMPARE(OutputFileName::unique(dir.filePath(typed)), dir.filePath(unique));

    auto dialog = openDialog();
    // The box is ticked before the name is set, so the caption has to follow later changes of the
    // name.
    field<QCheckBox>(dialog.get(), "uniqueCheckBox")->setChecked(true);
    fileNameField(dialog.get())->setText(dir.filePath(typed));
    QCOMPARE(field<QCheckBox>(dialog.get(), "uniqueCheckBox")->text(),
             QString("Add unique ID to filename (%1)").arg(dir.filePath(unique)));
    QCOMPARE(field<QCheckBox>(dialog.get(), "autoSaveCheckBox")->text(),
             QString("Autosave Vexelscript (%1)").arg(OutputFileName::withoutExtension(dir.filePath(unique)) + ".vxl"));
    // Unticking has to take the name out of this caption and lead the autosave caption back to the
    // name as typed.
    field<QCheckBox>(dialog.get(), "uniqueCheckBox")->setChecked(false);
    QCOMPARE(field<QCheckBox>(dialog.get(), "uniqueCheckBox")->text(), QString("Add unique ID to filename"));
    QCOMPARE(field<QCheckBox>(dialog.get(), "autoSaveCheckBox")->text(),
             QString("Autosave Vexelscript (%1)").arg(OutputFileName::withoutExtension(dir.filePath(typed)) + ".vxl"));
}

void TestTemplateExportDialog::fileExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("result");
    QTest::newRow("pattern") << "/tmp/output.txt" << "Sunflow scene (*.sc)" << "/tmp/output.sc";
    // Without a pattern in parentheses there is no extension to take, and the name gets
    // ".unknown".
    QTest::newRow("no pattern") << "/tmp/output.txt" << "Scene files" << "/tmp/output.unknown";
    // The typed name has no extension, so ".pov" is added. Cutting at the last dot of the whole
    // path would have given "/tmp/out.pov".
    QTest::newRow("dotted folder") << "/tmp/out.v2/output" << "POV-Ray scene (*.pov)" << "/tmp/out.v2/output.pov";
    // One extension is replaced and the rest of the name stays: "a.b.txt" becomes "a.b.sc".
    QTest::newRow("last dot only") << "/tmp/a.b.txt" << "(*.sc)" << "/tmp/a.b.sc";
}

void TestTemplateExportDialog::fileExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, fileType);
    QFETCH(QString, result);
    auto dialog = openDialog();
    fileNameField(dialog.get())->setText(typed);
    dialog->setFileExtension(fileType);
    QCOMPARE(fileNameField(dialog.get())->text(), result);
}

void TestTemplateExportDialog::clipboardDisablesTheFileFields()
{
    auto dialog = openDialog();
    // Autosave is among them because the script is written beside the output file, and the
    // clipboard has no such place.
    const QList<QWidget*> fileFields{fileNameField(dialog.get()), field<QCheckBox>(dialog.get(), "uniqueCheckBox"),
                                     field<QCheckBox>(dialog.get(), "autoSaveCheckBox"),
                                     dialog->findChild<QPushButton*>("filePushButton")};
    field<QRadioButton>(dialog.get(), "clipboardRadioButton")->setChecked(true);
    for (QWidget* widget : fileFields)
        QVERIFY(!widget->isEnabled());
    // Going back to the file has to enable the same widgets again, not just stop disabling them.
    dialog->findChild<QRadioButton*>("fileRadioButton")->setChecked(true);
    for (QWidget* widget : fileFields)
        QVERIFY(widget->isEnabled());
}

void TestTemplateExportDialog::readTemplates_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("unreadable");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("names");
    // The extension is matched without regard to case, so ".RENDERTEMPLATE" counts as a template
    // while x.txt does not.
    QTest::newRow("two templates") << QStringList{"Alpha.rendertemplate", "Sunflow-Colored.RENDERTEMPLATE", "x.txt"}
                                   << QStringList() << true << QStringList{"Alpha", "Sunflow-Colored"};
    // Named to sort after the first template, which the list loads as it
    // fills: a pipe listed is never opened, so the test cannot block.
    QTest::newRow("a pipe, a link to one and a folder are left out")
        << QStringList{"Alpha.rendertemplate", "Sunflow-Colored.RENDERTEMPLATE"}
        << QStringList{"pipe:Beta.rendertemplate", "link:Link.rendertemplate", "folder:Folder.rendertemplate"} << true
        << QStringList{"Alpha", "Sunflow-Colored"};
    // A folder without templates and a missing one both leave the list empty and show the same
    // description, but the missing one is also logged as a warning.
    QTest::newRow("empty folder") << QStringList{"notes.txt"} << QStringList() << true << QStringList();
    QTest::newRow("missing folder") << QStringList() << QStringList() << false << QStringList();
}


void TestTemplateExportDialog::readTemplates()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, unreadable);
    QFETCH(bool, folderExists);
    QFETCH(QStringList, names);
    CapturingLogger capture;
    QTemporaryDir dir;
    // The name attribute is set to the complete file name. This lets the test tell the template's
    // own name, shown in the description, from the list entry, which has no extension.
    for (const QString& name : files)
        writeFile(dir.filePath(name), "<template name='" + name.toUtf8() + "'><primitive name='box'/></template>");
    for (const QString& entry : unreadable)
        makeUnreadable(dir, entry);
    // The missing folder is a path inside the fresh temporary folder, so it cannot happen to
    // exist.
    const QString folder = folderExists ? dir.path() : dir.filePath("missing");

    auto dialog = openDialog();
    dialog->readTemplates(folder);
    auto* combo = field<QComboBox>(dialog.get(), "templateComboBox");
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i) {
        listed << combo->itemText(i);
        // The item carries the absolute path of its file. files[i] fits because the rows name
        // their templates first and in the order in which the list shows them.
        QCOMPARE(combo->itemData(i).toString(), QDir(folder).absoluteFilePath(files[i]));
    }
    QCOMPARE(listed, names);
    auto* description = dialog->findChild<QTextBrowser*>("descriptionTextBrowser");
    if (names.isEmpty()) {
        QCOMPARE(description->toPlainText(), "Unable to read templates from: " + folder);
        QCOMPARE(capture.warnings(),
                 folderExists ? QStringList() : QStringList{"Unable to locate: " + QDir(folder).absolutePath()});
    } else {
        // The template chosen when nothing else was chosen.
        QCOMPARE(combo->currentText(), QString("Sunflow-Colored"));
        QVERIFY(description->toPlainText().contains("Name: Sunflow-Colored.RENDERTEMPLATE"));
        QCOMPARE(capture.warnings(), QStringList());
    }
}

// The script's primitives the template lacks come first, in red; then the
// template's own, green where the script uses them.
void TestTemplateExportDialog::missingAndUsedPrimitives()
{
    QTemporaryDir dir;
    // The template has begin, box and a sphere of type "shiny", which is listed as
    // "sphere::shiny". It lacks end.
    writeFile(dir.filePath("Sunflow-Colored.rendertemplate"),
              "<template defaultExtension='Scene (*.sc)'><primitive name='begin'>b</primitive>"
              "<primitive name='box'>x</primitive><primitive name='sphere' type='shiny'>s</primitive></template>");
    auto dialog = openDialog(800, 600, {"box", "sphere::shiny", "dot"});
    dialog->readTemplates(dir.path());
    // "dot" is red because the script uses it, and "end" is red although the script does not name
    // it. Likewise "begin" is green: both count as used by the script.
    QCOMPARE(tableRows(dialog->findChild<QTableWidget*>("primitivesTableWidget")),
             (QStringList{"dot red", "end red", "begin green", "box green", "sphere::shiny green"}));
    // Loading the template also applies its default extension, so the proposed output.txt has
    // become output.sc.
    QVERIFY(fileNameField(dialog.get())->text().endsWith("output.sc"));
}

void TestTemplateExportDialog::brokenTemplateShowsItsError_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unterminated") << QByteArray("<template><primitive name='box'>") << "unexpected end of file";
    // The template element and the 9999 elements inside it make 10 000 levels. The XML is
    // well-formed, so the depth limit is the one reason to refuse it.
    QTest::newRow("nested 10 000 levels deep")
        << "<template>" + QByteArray("<a>").repeated(9999) + QByteArray("</a>").repeated(9999) + "</template>"
        << "elements nested deeper than 128 levels";
}

void TestTemplateExportDialog::brokenTemplateShowsItsError()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    CapturingLogger capture;
    QTemporaryDir dir;
    const QString path = dir.filePath("Sunflow-Colored.rendertemplate");
    writeFile(path, content);
    auto dialog = openDialog(800, 600, {"box"});
    dialog->readTemplates(dir.path());
    // One warning is expected for the one file. It begins with the position in the file and ends
    // with the reason and the path, and the description has to show the same text.
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings()[0].startsWith("Unable to parse file: [Line "));
    QVERIFY2(capture.warnings()[0].endsWith(reason + " in file: " + path), qPrintable(capture.warnings()[0]));
    QCOMPARE(dialog->findChild<QTextBrowser*>("descriptionTextBrowser")->toPlainText(), capture.warnings()[0]);
    // In the unterminated row the parser has already met the start of "box" when it fails. Nothing
    // of a half-read template may remain to be shown or exported.
    QCOMPARE(dialog->findChild<QTableWidget*>("primitivesTableWidget")->rowCount(), 0);
    QVERIFY(dialog->getTemplate().getPrimitives().isEmpty());
}

// A folder chosen after another shows no template, so OK must not export
// the one that was shown before.
void TestTemplateExportDialog::folderWithoutTemplatesLeavesNoneToExport()
{
    QTemporaryDir withTemplate;
    QTemporaryDir empty;
    writeFile(withTemplate.filePath("Sunflow-Colored.rendertemplate"),
              "<template><primitive name='box'>x</primitive></template>");
    auto dialog = openDialog(800, 600, {"box"});
    dialog->readTemplates(withTemplate.path());
    // Makes sure that the first folder really supplied a template, as the checks after the second
    // folder would pass without it.
    QVERIFY(!dialog->getTemplate().getPrimitives().isEmpty());
    dialog->readTemplates(empty.path());
    QVERIFY(dialog->getTemplate().getPrimitives().isEmpty());
    QVERIFY(dialog->getTemplate().getName().isEmpty());
}

// Switching back to the settings applies an edited template without
// writing its file; choosing another template drops the edits.
void TestTemplateExportDialog::editedTemplateAppliesOnTabSwitch()
{
    CapturingLogger capture;
    QTemporaryDir dir;
    const QByteArray original = "<template><primitive name='box'>x</primitive></template>";
    writeFile(dir.filePath("Sunflow-Colored.rendertemplate"), original);
    writeFile(dir.filePath("Other.rendertemplate"), "<template><primitive name='dot'>d</primitive></template>");
    auto dialog = openDialog(800, 600, {"box"});
    dialog->readTemplates(dir.path());
    auto* tabs = dialog->findChild<QTabWidget*>("tabWidget");
    auto* editor = dialog->findChild<QTextEdit*>("templateTextEdit");

    // Tab 1 holds the template's text and tab 0 the settings, so this pair of switches is the path
    // of a user who edits and goes back.
    tabs->setCurrentIndex(1);
    editor->setPlainText("<template><primitive name='sphere'>s</primitive></template>");
    tabs->setCurrentIndex(0);
    QVERIFY(dialog->getTemplate().getPrimitives().contains("sphere"));
    // Applying the text changes the template in memory, while the file keeps its old bytes until
    // the modifications are saved.
    QCOMPARE(readFile(dir.filePath("Sunflow-Colored.rendertemplate")), original);
    QVERIFY(!dialog->findChild<QPushButton*>("pushButton_3")->isEnabled());

    // This edit is not followed by a switch of tabs, so it is still pending when the other
    // template is chosen. The user is then warned about the loss.
    editor->setPlainText("<template><primitive name='line'>l</primitive></template>");
    field<QComboBox>(dialog.get(), "templateComboBox")->setCurrentText("Other");
    QVERIFY(capture.warnings().contains("You have lost your changes..."));
    // The complete list of names is compared: neither the applied "sphere" nor the dropped "line"
    // may remain beside "dot".
    QCOMPARE(dialog->getTemplate().getPrimitives().keys(), QStringList{"dot"});
}

void TestTemplateExportDialog::saveModificationsKeepsTheText_data()
{
    QTest::addColumn<QString>("declaration");
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("name");
    // The arrow and the snow character do not exist in Latin-1, so they come through only if UTF-8
    // is really used. The second row keeps to characters that Latin-1 has.
    QTest::newRow("no declaration: UTF-8") << "" << QByteArray("UTF-8") << QString::fromUtf8("Grüße → 雪");
    QTest::newRow("declared Latin-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                      << QByteArray("ISO-8859-1") << QString::fromUtf8("Grüße");
}

// The saved bytes are in the encoding the XML reader will assume, and read
// back to the same template; Cancel leaves the old file as it was.
void TestTemplateExportDialog::saveModificationsKeepsTheText()
{
    QFETCH(QString, declaration);
    QFETCH(QByteArray, codec);
    QFETCH(QString, name);
    CapturingLogger capture;
    QTemporaryDir dir;
    const QString edited = declaration + "<template name=\"" + name + "\"><primitive name=\"box\">y</primitive></template>";
    const auto dialog = editedTemplate(dir, edited);
    const QString path = dir.filePath(editedTemplateName);

    // Cancel is tried first, while the file still holds the original text to compare with. The
    // answer has to be installed before the call, because the question shows inside it.
    DialogAnswerer::clickButton("Cancel");
    dialog->saveModifications();
    QCOMPARE(readFile(path), editedTemplateOriginal);

    DialogAnswerer* answer = DialogAnswerer::clickButton("OK");
    dialog->saveModifications();
    QCOMPARE(answer->dialogText(), "Overwrite template:\r\n" + QFileInfo(path).absoluteFilePath());
    // The bytes tell the encodings apart: "ü" is C3 BC in UTF-8 but the single byte FC in Latin-1.
    // A UTF-8 file under a Latin-1 declaration would read back as a different name.
    QCOMPARE(readFile(path), QTextCodec::codecForName(codec)->fromUnicode(edited));
    QCOMPARE(dialog->getTemplate().getName(), name);
    QFile saved(path);
    // A fresh template reads the saved file and works out the encoding from its declaration,
    // independently of the dialog that wrote it.
    Ramifex::Model::Rendering::Template reread;
    reread.read(saved);
    QCOMPARE(reread.getName(), name);
    QVERIFY(capture.infos().contains("Wrote template to file: " + QFileInfo(path).absoluteFilePath()));
}

// A template that cannot be written whole (here: the disk fills up) stays
// as it was, and the warning says why.
void TestTemplateExportDialog::failedSaveOfModificationsNamesTheReason()
{
    CapturingLogger capture;
    QTemporaryDir dir;
    // The padding alone is 65 536 bytes, eight times the limit set below, so the template cannot
    // be written completely.
    const QString padding(64 * 1024, QLatin1Char(' '));
    const auto dialog = editedTemplate(dir, "<template><primitive name='box'>y" + padding + "</primitive></template>");
    const QString path = dir.filePath(editedTemplateName);

    DialogAnswerer::clickButton("OK");
    {
        // The limit is held in its own block, so it is gone before the file is read back and
        // compared.
        FileSizeLimit limit(8 * 1024);
        dialog->saveModifications();
    }
    // The old template has to be complete, which rules out writing the new text directly over it.
    QCOMPARE(readFile(path), editedTemplateOriginal);
    QCOMPARE(capture.warnings(),
             QStringList{"Could not write to file: " + QFileInfo(path).absoluteFilePath() + " (File too large)"});
}

// A template's own command is shown but not ticked until the user has
// confirmed it once for that template.
void TestTemplateExportDialog::templateCommandStartsUnticked()
{
    QTemporaryDir dir;
    // The dialog is not accepted in this test, so the command is shown but not run.
    writeFile(dir.filePath("Sunflow-Colored.rendertemplate"), "<template runAfter='rm -rf $FILE'/>");
    // A tick stored by an earlier OK must not count as consent for the command of this template.
    Store::setValue("TemplateExportDialog.runAfterCheckBox", true);
    auto dialog = openDialog();
    dialog->readTemplates(dir.path());
    QCOMPARE(dialog->findChild<QLineEdit*>("afterCommandLineEdit")->text(), QString("rm -rf $FILE"));
    QVERIFY(!field<QCheckBox>(dialog.get(), "runAfterCheckBox")->isChecked());

    // The confirmation is stored under the template's name and holds the text of the confirmed
    // command. Together with the stored tick it makes the box start ticked.
    Store::setValue("TemplateExportDialog.runAfterConfirmed.Sunflow-Colored", "rm -rf $FILE");
    auto confirmed = openDialog();
    confirmed->readTemplates(dir.path());
    QVERIFY(field<QCheckBox>(confirmed.get(), "runAfterCheckBox")->isChecked());
    // Turns the stored tick off again, so that it does not reach a dialog opened later.
    Store::setValue("TemplateExportDialog.runAfterCheckBox", false);
}

void TestTemplateExportDialog::postProcessingCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QStringList none;
    QTest::newRow("file placeholder") << "viewer $FILE" << "/tmp/out.txt" << "viewer" << QStringList{"/tmp/out.txt"};
    QTest::newRow("one word") << "viewer" << "/tmp/out.txt" << "viewer" << none;
    QTest::newRow("quoted blanks") << "viewer \"a b\" c" << "" << "viewer" << QStringList{"a b", "c"};
    // Variable names are matched with their case, so %HOME% is replaced but %home% is not. Names
    // that are not found, such as %NOPE%, stay in the argument as written.
    QTest::newRow("environment, case-sensitive")
        << "viewer %HOME% %home% %NOPE%" << "" << "viewer" << QStringList{"/home/u", "%home%", "%NOPE%"};
    // Words are separated by single blanks, so the second blank in a row ends an empty word, which
    // is passed on as an empty argument.
    QTest::newRow("two blanks give an empty argument") << "viewer  a" << "" << "viewer" << QStringList{"", "a"};
    // The command is split before the file name is inserted, so blanks and quotes in the name
    // neither divide the argument nor disappear from it. The next row shows the same for a value
    // inside a word: "-o" and "a b" give the one argument "-oa b".
    QTest::newRow("file name keeps its blanks and quotes")
        << "viewer $FILE" << "/tmp/my \"x\" out.txt" << "viewer" << QStringList{"/tmp/my \"x\" out.txt"};
    QTest::newRow("value keeps its blanks") << "viewer -o%SPACED%" << "" << "viewer" << QStringList{"-oa b"};
    // The file name looks like two placeholders. They have to stay as they are, since text that
    // was inserted is not substituted a second time.
    QTest::newRow("inserted text is not searched again")
        << "viewer $FILE" << "/tmp/%HOME%$FILE" << "viewer" << QStringList{"/tmp/%HOME%$FILE"};
    // EQ has the value "a=b". Because the value contains a '=', the placeholder is left in place.
    QTest::newRow("value with = is not used") << "viewer %EQ%" << "" << "viewer" << QStringList{"%EQ%"};
    // The program is taken from the command after substitution, so it may come from a variable as
    // well.
    QTest::newRow("program substituted too") << "%HOME%/bin/viewer" << "" << "/home/u/bin/viewer" << none;
}

void TestTemplateExportDialog::postProcessingCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    // The environment is passed in as a list, so the rows do not depend on the variables of the
    // machine that runs the test.
    const PostProcessingCommand parsed(command, file, {"HOME=/home/u", "SPACED=a b", "EQ=a=b", "EMPTY="});
    QCOMPARE(parsed.getProgram(), program);
    QCOMPARE(parsed.getArguments(), arguments);
}

QTEST_MAIN(TestTemplateExportDialog)
#include "tst_templateexportdialog.moc"
