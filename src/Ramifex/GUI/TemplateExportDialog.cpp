/*
 * Lets the user choose a render template, adjust its text and the output settings, and exports the
 * scene through MainWindow::templateRender on OK. Choosing a template runs templateChanged, which
 * loads it into `templ` and refreshes the editor, description, primitives table, command line and
 * output extension. Edits in the Modify tab reach `templ` when the user returns to the Settings
 * tab or saves them. Widgets and per-template commands are kept in the WidgetStateStore: restored
 * while the form is built, written back by storeFields on OK. Many steps depend on whether a
 * signal is connected before or after a value is set.
 */
#include "Ramifex/GUI/TemplateExportDialog.h"

#include "Ramifex/GUI/MainWindow.h"
#include "Ramifex/GUI/OutputFileName.h"
#include "Ramifex/GUI/PostProcessingCommand.h"
#include "Ramifex/GUI/SaveFile.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "Ramifex/GUI/XmlHighlighter.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Misc/RegularFile.h"
#include "VelmoraCore/Misc/WidgetStateStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace VelmoraCore::Logging;
using Ramifex::Model::Rendering::Template;
using Store = VelmoraCore::Misc::WidgetStateStore;
using VelmoraCore::Exceptions::Exception;

namespace Ramifex {
namespace GUI {

namespace {

const QString templateSuffix = QStringLiteral(".rendertemplate");
// Values are found again by the exact key, so the two colons here, unlike the dots in the other
// keys, must stay for a chosen folder to be remembered.
const QString templatePathKey = QStringLiteral("TemplateExportDialog::TemplatePath");
// The two keys hold the window size last passed to setDefaultSize, not the size the user entered
// for the output.
const QString screenWidthKey = QStringLiteral("TemplateExportDialog.screenWidth");
const QString screenHeightKey = QStringLiteral("TemplateExportDialog.screenHeight");
// Both prefixes are completed with the template's name by currentTemplateKey, so each named
// template has its own command and its own confirmation.
const char* const runAfterPrefix = "TemplateExportDialog.runAfter.";
const char* const confirmedRunAfterPrefix = "TemplateExportDialog.runAfterConfirmed.";

// The form's texts share one translation context.
QString text(const char* source)
{
    return QCoreApplication::translate("Dialog", source);
}

// The layout is made without a parent; the caller's addLayout or setLayout gives it its owner.
QHBoxLayout* row(const char* name)
{
    auto* layout = new QHBoxLayout();
    layout->setObjectName(QLatin1String(name));
    return layout;
}

void addFixedSpacer(QHBoxLayout* layout)
{
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void addExpandingSpacer(QHBoxLayout* layout)
{
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QPushButton* sizeButton(const QString& caption, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setToolTip(toolTip);
    button->setFixedSize(40, 20);
    return button;
}

// The object name doubles as the key in the store, as setupForm shows for the template box.
// Renaming a widget therefore loses the value saved for it, and two widgets must not share a name.
template <class Widget>
Widget* stored(const char* name, QWidget* parent)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QStringLiteral("TemplateExportDialog.") + QLatin1String(name));
    return widget;
}

// The output size is whole pixels: products and quotients are cut toward zero.
int truncated(double value)
{
    return static_cast<int>(value);
}

// The encoding that the template's XML declaration names, else UTF-8.
QTextCodec* declaredCodec(const QString& xml)
{
    // Matches only at the start of the text, apart from white space. For example, <?xml
    // version="1.0" encoding="ISO-8859-1"?> captures ISO-8859-1, in single or double quotes.
    QRegExp declaration(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    if (declaration.indexIn(xml) == 0)
        if (QTextCodec* codec = QTextCodec::codecForName(declaration.cap(1).toLatin1()))
            return codec;
    // Reached without a declaration, without an encoding in it, or with a name Qt has no codec
    // for, so the result does not depend on the declared name being known.
    return QTextCodec::codecForName("UTF-8");
}

} // namespace

// `primitives` are the names the scene uses. "begin" and "end" are added to them so that
// fillPrimitivesTable checks the template for these two as well, whatever the scene holds.
TemplateExportDialog::TemplateExportDialog(MainWindow* parent, QStringList primitives)
    : QDialog(parent), primitives(primitives << QStringLiteral("begin") << QStringLiteral("end")), mainWindow(parent)
{
    setupForm();
}

// ------------------------------------------------------------------ form

void TemplateExportDialog::setupForm()
{
    // updateUniqueFileName runs while the form is still incomplete.
    autoSaveCheckBox = nullptr;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TemplateExportDialog"));
    resize(544, 600);
    setSizeGripEnabled(true);
    setModal(true);
    setWindowTitle(text("Template Export"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    QHBoxLayout* horizontalLayout = row("horizontalLayout");
    auto* label = new QLabel(text("Template:"), this);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    templateComboBox = stored<QComboBox>("templateComboBox", this);
    templateComboBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Seeds the choice that readTemplates restores later. Only a missing value is set, so a
    // template chosen at an earlier OK is kept.
    if (!Store::contains(templateComboBox->objectName()))
        Store::setValue(templateComboBox->objectName(), QStringLiteral("Sunflow-Colored"));
    // Connected while the box is still empty, so filling it in readTemplates already loads a
    // template: Qt selects the first item added to an empty box and emits this signal.
    connect(templateComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { templateChanged(templateComboBox->currentText()); });
    horizontalLayout->addWidget(templateComboBox);
    templatePathButton = new QPushButton(text("Template Path..."), this);
    templatePathButton->setObjectName(QStringLiteral("templatePathButton"));
    connect(templatePathButton, &QPushButton::clicked, this, &TemplateExportDialog::changeTemplatePath);
    horizontalLayout->addWidget(templatePathButton);
    verticalLayout->addLayout(horizontalLayout);

    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->addTab(createSettingsTab(), text("Settings"));
    tabWidget->addTab(createModifyTab(), text("Modify"));
    verticalLayout->addWidget(tabWidget);

    buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    // Needs every widget of both tabs, so it comes after the tabs are built.
    restoreStoredWidgets();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TemplateExportDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TemplateExportDialog::reject);

    // Set before tabChanged is connected, so that building the form does not count as a return
    // from the editor.
    tabWidget->setCurrentIndex(0);
    connect(tabWidget, &QTabWidget::currentChanged, this, &TemplateExportDialog::tabChanged);
    // The argument is ignored; the call fills the captions of the two file name check boxes.
    // Restoring emits a signal only where a value changes, so without this call a form restored to
    // its initial values would show them without text.
    uniqueToggled(true);
}

QWidget* TemplateExportDialog::createSettingsTab()
{
    // Made without a parent; addTab in setupForm takes it over.
    auto* settingstab = new QWidget();
    settingstab->setObjectName(QStringLiteral("settingstab"));
    settingstab->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(settingstab);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));

    auto* splitter = new QSplitter(Qt::Vertical, settingstab);
    auto* descriptionPane = new QWidget(splitter);
    auto* descriptionLayout = new QVBoxLayout(descriptionPane);
    descriptionLayout->setContentsMargins(0, 0, 0, 0);
    auto* descriptionLabel = new QLabel(text("Description"), descriptionPane);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLayout->addWidget(descriptionLabel);
    descriptionTextBrowser = new QTextBrowser(descriptionPane);
    descriptionTextBrowser->setObjectName(QStringLiteral("descriptionTextBrowser"));
    descriptionTextBrowser->setHtml(text("<p>This template was created by ....</p>"));
    descriptionLayout->addWidget(descriptionTextBrowser);

    auto* primitivesPane = new QWidget(splitter);
    auto* primitivesLayout = new QVBoxLayout(primitivesPane);
    primitivesLayout->setContentsMargins(0, 0, 0, 0);
    auto* primitivesLabel = new QLabel(text("Primitives in Template"), primitivesPane);
    primitivesLabel->setObjectName(QStringLiteral("primitivesLabel"));
    primitivesLayout->addWidget(primitivesLabel);
    primitivesTableWidget = new QTableWidget(primitivesPane);
    primitivesTableWidget->setObjectName(QStringLiteral("primitivesTableWidget"));
    primitivesTableWidget->horizontalHeader()->setStretchLastSection(true);
    // Rows as tall as a line of text: the pane is small, the list can be long.
    primitivesTableWidget->verticalHeader()->setDefaultSectionSize(primitivesTableWidget->fontMetrics().height() + 4);
    primitivesLayout->addWidget(primitivesTableWidget);
    splitter->addWidget(descriptionPane);
    splitter->addWidget(primitivesPane);
    splitter->setSizes({200, 100});
    layout->addWidget(splitter);

    layout->addWidget(createOutputGroup());
    layout->addWidget(createPostProcessingGroup());
    return settingstab;
}

QWidget* TemplateExportDialog::createOutputGroup()
{
    auto* group = new QGroupBox(text("Template Output"));
    group->setObjectName(QStringLiteral("templateOutputGroupBox"));
    group->setFlat(true);
    auto* layout = new QVBoxLayout(group);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));

    QHBoxLayout* fileRow = row("horizontalLayout_2");
    fileRadioButton = new QRadioButton(text("File:"), group);
    fileRadioButton->setObjectName(QStringLiteral("fileRadioButton"));
    // Checked before the slot is connected: fileRadioButtonToggled reads the name field and check
    // boxes that are created further down.
    fileRadioButton->setChecked(true);
    connect(fileRadioButton, &QRadioButton::toggled, this, &TemplateExportDialog::fileRadioButtonToggled);
    fileRow->addWidget(fileRadioButton);
    fileNameLineEdit = stored<QLineEdit>("fileNameLineEdit", group);
    // A fallback in the current working directory, which a stored name replaces in
    // restoreStoredWidgets.
    fileNameLineEdit->setText(QFileInfo(QStringLiteral("output.txt")).absoluteFilePath());
    fileRow->addWidget(fileNameLineEdit);
    filePushButton = new QPushButton(text("File..."), group);
    filePushButton->setObjectName(QStringLiteral("filePushButton"));
    filePushButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(filePushButton, &QPushButton::clicked, this, &TemplateExportDialog::selectFileName);
    fileRow->addWidget(filePushButton);
    layout->addLayout(fileRow);

    QHBoxLayout* uniqueRow = row("horizontalLayout_3");
    addFixedSpacer(uniqueRow);
    uniqueCheckBox = stored<QCheckBox>("uniqueCheckBox", group);
    uniqueRow->addWidget(uniqueCheckBox);
    layout->addLayout(uniqueRow);

    QHBoxLayout* autoSaveRow = row("horizontalLayout_3");
    addFixedSpacer(autoSaveRow);
    auto* autoSave = stored<QCheckBox>("autoSaveCheckBox", group);
    autoSaveRow->addWidget(autoSave);
    layout->addLayout(autoSaveRow);
    // From here on updateUniqueFileName may write the caption; until then the null pointer makes
    // it skip the box.
    autoSaveCheckBox = autoSave;

    // Shares its parent with the file button, so Qt lets only one of them be checked. That is why
    // only this one is stored: restoring it as checked unchecks the file button.
    clipboardRadioButton = stored<QRadioButton>("clipboardRadioButton", group);
    clipboardRadioButton->setText(text("Clipboard"));
    connect(clipboardRadioButton, &QRadioButton::toggled, this, &TemplateExportDialog::fileRadioButtonToggled);
    layout->addWidget(clipboardRadioButton);

    layout->addWidget(createSizeRow());
    return group;
}

QWidget* TemplateExportDialog::createSizeRow()
{
    auto* sizeRow = new QWidget();
    QHBoxLayout* layout = row("horizontalLayout_5");
    layout->setContentsMargins(0, 0, 0, 0);
    sizeRow->setLayout(layout);
    auto* widthLabel = new QLabel(text("Width:"), sizeRow);
    widthLabel->setObjectName(QStringLiteral("label_4"));
    widthLabel->setMinimumSize(10, 10);
    layout->addWidget(widthLabel);
    widthSpinBox = stored<QSpinBox>("widthSpinBox", sizeRow);
    // setValue clamps to this range, so doubling 15000 gives 20000, not 30000. A side of 0 is
    // allowed, and the ratio code has to cope with it.
    widthSpinBox->setRange(0, 20000);
    layout->addWidget(widthSpinBox);
    auto* heightLabel = new QLabel(text("Height:"), sizeRow);
    heightLabel->setObjectName(QStringLiteral("label_5"));
    layout->addWidget(heightLabel);
    heightSpinBox = stored<QSpinBox>("heightSpinBox", sizeRow);
    heightSpinBox->setRange(0, 20000);
    layout->addWidget(heightSpinBox);
    auto* line = new QFrame(sizeRow);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMinimumSize(20, 2);
    layout->addWidget(line);
    lockAspectRatioCheckBox = stored<QCheckBox>("lockAspectRatioCheckBox", sizeRow);
    // A placeholder; setAspectRatioLabel replaces it with the real ratio.
    lockAspectRatioCheckBox->setText(text("Lock aspect ratio (Current = 1.23)"));
    layout->addWidget(lockAspectRatioCheckBox);

    QPushButton* half = sizeButton(QStringLiteral("/2"), QStringLiteral("Half size."), sizeRow);
    connect(half, &QPushButton::clicked, this, &TemplateExportDialog::halfSize);
    layout->addWidget(half);
    QPushButton* reset =
        sizeButton(QStringLiteral("D"), QStringLiteral("Reset size to OpenGL window size."), sizeRow);
    connect(reset, &QPushButton::clicked, this, &TemplateExportDialog::defaultSize);
    layout->addWidget(reset);
    QPushButton* twice = sizeButton(QStringLiteral("*2"), QStringLiteral("Double size."), sizeRow);
    connect(twice, &QPushButton::clicked, this, &TemplateExportDialog::doubleSize);
    layout->addWidget(twice);
    addExpandingSpacer(layout);
    return sizeRow;
}

QWidget* TemplateExportDialog::createPostProcessingGroup()
{
    auto* group = new QGroupBox(text("Post Processing"));
    group->setObjectName(QStringLiteral("postProcessingGroupBox"));
    group->setFlat(true);
    auto* layout = new QVBoxLayout(group);
    layout->setObjectName(QStringLiteral("verticalLayout_4"));
    runAfterCheckBox = stored<QCheckBox>("runAfterCheckBox", group);
    runAfterCheckBox->setText(text("Run the following command after export:"));
    layout->addWidget(runAfterCheckBox);
    QHBoxLayout* commandRow = row("horizontalLayout_4");
    addFixedSpacer(commandRow);
    // Not made with stored(), because its text belongs to the selected template: fillCommandLine
    // reads it and storeFields writes it under a key of that template.
    afterCommandLineEdit = new QLineEdit(group);
    afterCommandLineEdit->setObjectName(QStringLiteral("afterCommandLineEdit"));
    commandRow->addWidget(afterCommandLineEdit);
    layout->addLayout(commandRow);
    return group;
}

QWidget* TemplateExportDialog::createModifyTab()
{
    auto* advancedTab = new QWidget();
    advancedTab->setObjectName(QStringLiteral("advancedTab"));
    auto* layout = new QVBoxLayout(advancedTab);
    layout->setObjectName(QStringLiteral("verticalLayout_5"));
    auto* caption = new QLabel(text("Modify template before applying"), advancedTab);
    caption->setObjectName(QStringLiteral("modifyTemplateCheckBox"));
    layout->addWidget(caption);
    templateTextEdit = new QTextEdit(advancedTab);
    templateTextEdit->setObjectName(QStringLiteral("templateTextEdit"));
    templateTextEdit->setTabStopDistance(30);
    templateTextEdit->setAcceptRichText(false);
    new XmlHighlighter(templateTextEdit);
    // Fires for every change of the text, also for setPlainText from code. Methods that load a
    // text therefore have to disable the buttons after setting it, not before.
    connect(templateTextEdit, &QTextEdit::textChanged, this, &TemplateExportDialog::textChanged);
    layout->addWidget(templateTextEdit);

    QHBoxLayout* buttons = row("horizontalLayout_6");
    addExpandingSpacer(buttons);
    saveModificationsButton = new QPushButton(text("Save Modifications"), advancedTab);
    saveModificationsButton->setObjectName(QStringLiteral("pushButton_3"));
    // The enabled state of this button also serves as the flag for edits not yet applied, which
    // templateChanged and tabChanged read.
    saveModificationsButton->setEnabled(false);
    connect(saveModificationsButton, &QPushButton::clicked, this, &TemplateExportDialog::saveModifications);
    buttons->addWidget(saveModificationsButton);
    revertButton = new QPushButton(text("Revert (Undo Changed)"), advancedTab);
    revertButton->setObjectName(QStringLiteral("pushButton_4"));
    revertButton->setEnabled(false);
    connect(revertButton, &QPushButton::clicked, this, &TemplateExportDialog::undo);
    buttons->addWidget(revertButton);
    layout->addLayout(buttons);

    modifyOutputCheckBox = stored<QCheckBox>("modifyOutputCheckBox", advancedTab);
    modifyOutputCheckBox->setText(text("Modify output before saving (spawns edit window when pressing OK)"));
    layout->addWidget(modifyOutputCheckBox);
    return advancedTab;
}

// The order of restoring and connecting matters here. A slot connected before its widget is
// restored reacts to the stored value; one connected after it does not.
void TemplateExportDialog::restoreStoredWidgets()
{
    Store::restoreWidget(fileNameLineEdit);
    connect(fileNameLineEdit, &QLineEdit::textChanged, this, &TemplateExportDialog::updateUniqueFileName);
    connect(uniqueCheckBox, &QCheckBox::toggled, this, &TemplateExportDialog::uniqueToggled);
    Store::restoreWidget(uniqueCheckBox);
    Store::restoreWidget(autoSaveCheckBox);
    Store::restoreWidget(clipboardRadioButton);
    // Both sizes are restored before their slots are connected. Otherwise, with the ratio locked,
    // restoring the second box would recompute the first and overwrite its stored value.
    Store::restoreWidget(heightSpinBox);
    Store::restoreWidget(widthSpinBox);
    connect(widthSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &TemplateExportDialog::widthChanged);
    connect(heightSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &TemplateExportDialog::heightChanged);
    // The default for a first run; a stored state, restored next, takes its place.
    lockAspectRatioCheckBox->setChecked(true);
    Store::restoreWidget(lockAspectRatioCheckBox);
    Store::restoreWidget(runAfterCheckBox);
    // Set by hand because the box was restored before the connection below existed, so no signal
    // has passed its state on.
    afterCommandLineEdit->setEnabled(runAfterCheckBox->isChecked());
    connect(runAfterCheckBox, &QCheckBox::toggled, afterCommandLineEdit, &QLineEdit::setEnabled);
    Store::restoreWidget(modifyOutputCheckBox);
}

// ------------------------------------------------------------ output size

void TemplateExportDialog::setAspectRatioLabel(double ratio)
{
    lockAspectRatioCheckBox->setText(text("Lock ratio (AR = %1)").arg(ratio, 0, 'f', 3));
}

// Takes the size of the viewer's window as the default. When it differs from the one remembered,
// the boxes show the new size; when it is the same, or none was remembered, stored sizes are laid
// over it.
void TemplateExportDialog::setDefaultSize(int width, int height)
{
    defaultWidth = width;
    defaultHeight = height;
    // Has to be worked out before the new size is stored, or the comparison would find no
    // difference. With 800 x 600 remembered, 1024 x 600 counts as changed, as one differing side
    // is enough.
    const bool changed = Store::contains(screenWidthKey) && (Store::value(screenWidthKey).toInt() != width
                                                             || Store::value(screenHeightKey).toInt() != height);
    Store::setValue(screenWidthKey, width);
    Store::setValue(screenHeightKey, height);
    if (changed)
        INFO("OpenGL window size has been changed. Setting output width/height to window size.");
    // A size chosen earlier in this run wins while the viewer keeps its size.
    showDefaultSize(!changed);
}

void TemplateExportDialog::showDefaultSize(bool restoreStored)
{
    {
        // Without the blockers, setting the height would run heightChanged, which computes a width
        // from the old ratio while the boxes are only half filled.
        const QSignalBlocker heightBlocker(heightSpinBox);
        const QSignalBlocker widthBlocker(widthSpinBox);
        const QSignalBlocker lockBlocker(lockAspectRatioCheckBox);
        heightSpinBox->setValue(defaultHeight);
        widthSpinBox->setValue(defaultWidth);
        lockAspectRatioCheckBox->setChecked(true);
        if (restoreStored) {
            Store::restoreWidget(heightSpinBox);
            Store::restoreWidget(widthSpinBox);
            Store::restoreWidget(lockAspectRatioCheckBox);
        }
    }
    // The blocked signals reached no slot, so the ratio is taken from the final pair of sizes
    // here. It comes after the inner block, where the blockers have ended.
    updateAspectRatio();
}

// Takes the ratio from the two boxes, 1920 x 1080 giving 1.778 in the label. It runs when an
// unlocked size changes, so the ratio is current when the user ticks the lock again.
void TemplateExportDialog::updateAspectRatio()
{
    // A side of 0 has no ratio: the last one stays, so that the locked
    // partner never divides by zero.
    if (widthSpinBox->value() != 0 && heightSpinBox->value() != 0)
        aspectRatio = double(widthSpinBox->value()) / heightSpinBox->value();
    setAspectRatioLabel(aspectRatio);
}

// With the lock on, the height follows the width and `aspectRatio` itself is left alone, so that
// cut-off fractions do not add up over many edits. Starting from 800 x 600, a width of 805 gives
// 603.75, cut to 603.
void TemplateExportDialog::widthChanged(int width)
{
    if (lockAspectRatioCheckBox->isChecked()) {
        // Keeps heightChanged from answering with a width computed from the cut height, which
        // would move the value the user is typing: from 603 it would turn 805 into 804.
        const QSignalBlocker blocker(heightSpinBox);
        heightSpinBox->setValue(truncated(width / aspectRatio));
    } else {
        updateAspectRatio();
    }
}

// The mirror of widthChanged: at a ratio of 800 to 600, a height of 601 gives a width of 801.33,
// cut to 801.
void TemplateExportDialog::heightChanged(int height)
{
    if (lockAspectRatioCheckBox->isChecked()) {
        const QSignalBlocker blocker(widthSpinBox);
        widthSpinBox->setValue(truncated(aspectRatio * height));
    } else {
        updateAspectRatio();
    }
}

void TemplateExportDialog::multiplySize(double factor)
{
    // The boxes' own value-change slots run as well.
    const bool locked = lockAspectRatioCheckBox->isChecked();
    // With the lock on, this also sets the width, through heightChanged. Scaling the width too
    // would apply the factor twice, hence the test of `locked` below. A height of 1 halves to 0,
    // and doubling 0 leaves it at 0.
    heightSpinBox->setValue(truncated(heightSpinBox->value() * factor));
    if (!locked)
        widthSpinBox->setValue(truncated(widthSpinBox->value() * factor));
    // Matters when the height did not change, for instance at its upper limit: setValue then emits
    // no signal, and a locked width would not be brought in line with it.
    heightChanged(heightSpinBox->value());
}

void TemplateExportDialog::halfSize()
{
    multiplySize(0.5);
}

void TemplateExportDialog::doubleSize()
{
    multiplySize(2);
}

// Returns to the size last given to setDefaultSize, passing over stored values, and ticks the
// ratio lock.
void TemplateExportDialog::defaultSize()
{
    showDefaultSize(false);
}

// --------------------------------------------------------- output target

void TemplateExportDialog::fileRadioButtonToggled(bool)
{
    // Both radio buttons are connected here, and the argument tells the state of whichever one
    // sent the signal, so the file button is asked instead.
    const bool on = fileRadioButton->isChecked();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{fileNameLineEdit, uniqueCheckBox, autoSaveCheckBox, filePushButton})
        widget->setEnabled(on);
}

void TemplateExportDialog::selectFileName()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save As"), fileNameLineEdit->text(),
                                                          templ.getDefaultExtension() + ";;All Files (*.*)");
    // Empty when the user cancelled; the name in the field then stays.
    if (fileName.isEmpty())
        return;
    fileNameLineEdit->setText(fileName);
    // Setting the text refreshes the captions only if it differs from the old one. This call also
    // covers choosing the same file again, after which folders and files on disk may have changed.
    updateUniqueFileName(QString());
}

void TemplateExportDialog::uniqueToggled(bool)
{
    updateUniqueFileName(QString());
}

// Checks the folder of the name in the field, works out the unique name and rewrites both
// captions. The argument, there for the signal's sake, is not used: the field is read directly.
void TemplateExportDialog::updateUniqueFileName(QString)
{
    // accept takes this name when the box is ticked. Clearing it first means that a missing folder
    // leaves it empty, not set to a name made for an earlier path.
    uniqueFileName.clear();
    QString shown;
    const QString fieldText = fileNameLineEdit->text();
    // A relative name is resolved against the current working directory, so a bare file name
    // refers to that folder.
    const bool folderExists = QFileInfo(fieldText).absoluteDir().exists();
    if (folderExists) {
        fileNameLineEdit->setPalette(QApplication::palette());
    } else {
        shown = text("dir does not exist");
        QPalette palette = fileNameLineEdit->palette();
        palette.setColor(QPalette::Base, QColor(255, 70, 70));
        fileNameLineEdit->setPalette(palette);
    }
    const bool unique = uniqueCheckBox->isChecked();
    if (unique && folderExists) {
        // Kept in the member and not made anew at OK, so the file written is the one the caption
        // shows.
        uniqueFileName = OutputFileName::unique(fieldText);
        shown = uniqueFileName;
    }
    uniqueCheckBox->setText(unique ? text("Add unique ID to filename (%1)").arg(shown)
                                   : text("Add unique ID to filename"));
    // The autosaved script takes the name that the output is given.
    const QString output = unique ? shown : fieldText;
    if (autoSaveCheckBox)
        autoSaveCheckBox->setText(
            text("Autosave Vexelscript (%1)").arg(OutputFileName::withoutExtension(output) + ".vxl"));
}

// Takes the extension out of a file dialog filter such as "PNG image (*.png)", which gives "png",
// and puts it on the name in the field. A filter of another form gives "unknown".
void TemplateExportDialog::setFileExtension(QString fileType)
{
    QString extension = QStringLiteral("unknown");
    QRegExp pattern(QStringLiteral("\\(\\*\\.(.*)\\)"), Qt::CaseSensitive);
    if (pattern.indexIn(fileType) >= 0)
        extension = pattern.cap(1);
    fileNameLineEdit->setText(OutputFileName::withExtension(fileNameLineEdit->text(), extension));
}

// -------------------------------------------------------------- templates

void TemplateExportDialog::readTemplates(QString path)
{
    // A folder the user chose wins over the one passed in; changeTemplatePath relies on this and
    // passes an empty path.
    if (Store::contains(templatePathKey)) {
        path = Store::value(templatePathKey).toString();
        INFO("Custom template path chosen: " + path);
    }
    const QDir dir(path, QStringLiteral("*") + templateSuffix);
    if (dir.exists()) {
        // Emits an index of -1, which templateChanged ignores.
        templateComboBox->clear();
        for (const QFileInfo& entry : dir.entryInfoList()) {
            // Only what can be read is offered: a pipe, a device or a
            // folder named like a template is none.
            if (!VelmoraCore::Misc::RegularFile::isReadable(entry.absoluteFilePath()))
                continue;
            QString name = entry.fileName();
            name.remove(templateSuffix, Qt::CaseInsensitive);
            // The full path travels with the item as its data, and loadTemplate and
            // saveModifications get the file from there. The shown text is only the name, which
            // also forms the keys for the template's command.
            templateComboBox->addItem(name, entry.absoluteFilePath());
        }
    } else {
        WARNING("Unable to locate: " + dir.absolutePath());
    }
    // Covers both a missing folder and one without a readable template. Otherwise the stored
    // choice is restored over the first item, which adding it had already selected and loaded.
    if (!dir.exists() || templateComboBox->count() == 0)
        showNoTemplates(path);
    else
        Store::restoreWidget(templateComboBox);
}

void TemplateExportDialog::showNoTemplates(const QString& path)
{
    // What OK exports is what the dialog shows: nothing, not the template
    // of the folder read before.
    templ = Model::Rendering::Template();
    templateTextEdit->clear();
    modifiedTemplateText.clear();
    descriptionTextBrowser->setPlainText("Unable to read templates from: " + path);
    primitivesTableWidget->setRowCount(0);
    showRunAfterConfirmation();
}

void TemplateExportDialog::changeTemplatePath()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Choose Template folder"), QString(),
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    // Has to come before readTemplates, which takes the folder from the store and is given none
    // here.
    Store::setValue(templatePathKey, folder);
    readTemplates(QString());
}

// Loads the current template and brings the whole form in line with it. A name is passed when the
// user picked an entry; tabChanged and saveModifications pass none, to have the text in
// `modifiedTemplateText` loaded instead of the file.
void TemplateExportDialog::templateChanged(QString name)
{
    // The box is empty, or was just cleared by readTemplates.
    if (templateComboBox->currentIndex() < 0)
        return;
    // Another template was picked while edits were pending. They belong to the one left behind, so
    // they are dropped and loadTemplate goes to the file.
    if (!name.isEmpty() && saveModificationsButton->isEnabled()) {
        WARNING("You have lost your changes...");
        modifiedTemplateText.clear();
    }
    primitivesTableWidget->setColumnCount(1);
    primitivesTableWidget->horizontalHeader()->hide();
    try {
        loadTemplate();
    } catch (const Exception& error) {
        showTemplateFailure(error.getMessage());
        return;
    }
    templateTextEdit->setPlainText(templ.getFullText());
    fillCommandLine();
    // Has to follow setPlainText above, whose textChanged signal has just enabled the buttons.
    setModificationButtonsEnabled(false);
    QString description = templ.getDescription();
    descriptionTextBrowser->setHtml("<b>Name:</b> " + templ.getName() + "<br>\r\n" + "<b>File type:</b> "
                                    + templ.getDefaultExtension() + "\r\n<br>" + "\r\n"
                                    + description.replace("\n", "<br>"));
    // Both this and the next call need `templ` already replaced by loadTemplate.
    fillPrimitivesTable();
    setFileExtension(templ.getDefaultExtension());
}

// Reads the edited text if there is one, else the file of the selected entry. An exception from
// reading passes through to templateChanged.
void TemplateExportDialog::loadTemplate()
{
    // Read into a local object, so that a failure part of the way through never leaves `templ`
    // half filled.
    Template loaded;
    if (!modifiedTemplateText.isEmpty()) {
        loaded.read(modifiedTemplateText);
        // Cleared only once the text was read: after a failure it is still there for
        // showTemplateFailure to put back into the editor.
        modifiedTemplateText.clear();
    } else {
        QFile file(templateComboBox->currentData().toString());
        loaded.read(file);
    }
    templ = loaded;
}

void TemplateExportDialog::showTemplateFailure(const QString& message)
{
    primitivesTableWidget->setRowCount(0);
    WARNING(message);
    // The edited text that failed to parse stays for mending.
    templateTextEdit->setPlainText(modifiedTemplateText);
    descriptionTextBrowser->setPlainText(message);
    // An empty template takes the place of the previous one, so that OK cannot export a template
    // the dialog no longer shows.
    templ = Template();
    showRunAfterConfirmation();
}

// The command stored for this template at an earlier OK comes first, then the one the template
// brings. If neither exists, the line keeps its text, and the confirmation is checked against that
// text.
void TemplateExportDialog::fillCommandLine()
{
    const QString storedCommand = Store::value(currentTemplateKey(runAfterPrefix)).toString();
    if (!storedCommand.isEmpty())
        afterCommandLineEdit->setText(storedCommand);
    else if (!templ.getRunAfter().isEmpty())
        afterCommandLineEdit->setText(templ.getRunAfter());
    showRunAfterConfirmation();
}

// The run-after box is ticked only where the user ticked it at an OK, for
// this template and the command it shows now. The tick alone would carry
// over from one template to the next and start a program that nobody
// ticked for the template at hand, such as one a template file brought.
void TemplateExportDialog::showRunAfterConfirmation()
{
    const QString command = afterCommandLineEdit->text();
    const QString confirmed = Store::value(currentTemplateKey(confirmedRunAfterPrefix)).toString();
    // An unconfirmed template has an empty stored command, which a non-empty line does not match;
    // the first test keeps an empty line from matching it. Changing a single character of the
    // stored command is enough to leave the box unticked.
    runAfterCheckBox->setChecked(!command.isEmpty() && command == confirmed);
}

// Lists what the scene uses but the template lacks first, in red, then the template's own
// primitives, green where the scene uses them. With sphere, begin and end used, and begin,
// cylinder and end defined, the rows are sphere red, begin green, cylinder plain, end green.
void TemplateExportDialog::fillPrimitivesTable()
{
    const QMap<QString, QString>& defined = templ.getPrimitives();
    QList<QTableWidgetItem*> rows;
    for (const QString& used : primitives) {
        if (defined.contains(used))
            continue;
        auto* item = new QTableWidgetItem(used);
        item->setBackground(Qt::red);
        rows << item;
    }
    for (auto it = defined.constBegin(); it != defined.constEnd(); ++it) {
        auto* item = new QTableWidgetItem(it.key());
        if (primitives.contains(it.key()))
            item->setBackground(Qt::green);
        rows << item;
    }
    // The rows must exist before the items are set. The table then owns the items and deletes
    // those they replace.
    primitivesTableWidget->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        primitivesTableWidget->setItem(i, 0, rows[i]);
}

// For example, "TemplateExportDialog.runAfter." and the entry "Sunflow-Colored" give
// "TemplateExportDialog.runAfter.Sunflow-Colored".
QString TemplateExportDialog::currentTemplateKey(const char* prefix) const
{
    return QLatin1String(prefix) + templateComboBox->currentText();
}

// --------------------------------------------------------- template editor

void TemplateExportDialog::setModificationButtonsEnabled(bool enabled)
{
    saveModificationsButton->setEnabled(enabled);
    revertButton->setEnabled(enabled);
}

void TemplateExportDialog::textChanged()
{
    setModificationButtonsEnabled(true);
}

// Goes back to the text `templ` was last read from. That is the edited text if it was already
// applied by a return to the Settings tab.
void TemplateExportDialog::undo()
{
    templateTextEdit->setPlainText(templ.getFullText());
    setModificationButtonsEnabled(false);
}

void TemplateExportDialog::tabChanged(int index)
{
    // Index 0 is the Settings tab. Edits are applied on the way back to it, and only if there are
    // any, so merely looking at the editor does not reload the template.
    if (index != 0 || !saveModificationsButton->isEnabled())
        return;
    modifiedTemplateText = templateTextEdit->toPlainText();
    // The empty name tells templateChanged to keep the pending edits and parse them, where a real
    // name would discard them.
    templateChanged(QString());
}

void TemplateExportDialog::saveModifications()
{
    // Without a selected template there is no file to write to.
    if (templateComboBox->currentIndex() < 0)
        return;
    const QString path = QFileInfo(templateComboBox->currentData().toString()).absoluteFilePath();
    // Only an existing template is overwritten; one whose file has gone since the list was read is
    // not created again.
    if (!QFileInfo::exists(path)) {
        WARNING("Could not find file: " + path);
        return;
    }
    const auto answer = QMessageBox::warning(this, "Overwrite file?", "Overwrite template:\r\n" + path,
                                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    const QString edited = templateTextEdit->toPlainText();
    // Written in the encoding the XML reader will assume, and renamed over
    // the old file only when every byte arrived.
    const QByteArray bytes = declaredCodec(edited)->fromUnicode(edited);
    SaveFile file(path);
    // A write that stops part of the way through still counts what it wrote.
    const bool written = file.write(QFile::WriteOnly, [&bytes](QIODevice& device, QString&) {
        return device.write(bytes) == bytes.size();
    });
    if (!written) {
        WARNING(QString("Could not write to file: %1 (%2)").arg(path, file.errorString()));
        return;
    }
    INFO("Wrote template to file: " + path);
    // The dialog loads the text it has just written, so `templ`, the description and the
    // primitives table match the file.
    modifiedTemplateText = edited;
    templateChanged(QString());
    setModificationButtonsEnabled(false);
}

// ------------------------------------------------------------- OK, Cancel

bool TemplateExportDialog::mayOverwrite(const QString& fileName)
{
    // A file that does not exist needs no question. Otherwise Cancel is the preselected button, so
    // pressing Enter by habit does not overwrite.
    if (!QFileInfo::exists(fileName))
        return true;
    const auto answer =
        QMessageBox::warning(this, "File exists!", "Overwrite file:\r\n" + QFileInfo(fileName).absoluteFilePath(),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Ok;
}

// Writes the script beside the output under the same name, so "out.png" goes with "out.vxl". A
// refused overwrite or a failed write returns false, and accept then stops with the dialog still
// open.
bool TemplateExportDialog::autosaveScript(const QString& fileName)
{
    const QString scriptName = OutputFileName::withoutExtension(fileName) + ".vxl";
    if (!mayOverwrite(scriptName))
        return false;
    INFO("Autosaving Vexelscript as: " + QFileInfo(scriptName).absoluteFilePath());
    if (!writeTextFile(this, scriptName, mainWindow->getScriptWithSettings(fileName)))
        return false;
    INFO("Vexelscript saved.");
    return true;
}

// Every check and question about files comes before rendering, and each refusal returns without
// closing, so the user can correct the settings. Once templateRender has run, the settings are
// stored and the dialog closes, whatever it returned.
void TemplateExportDialog::accept()
{
    QString fileName;
    bool rendered = false;
    if (fileRadioButton->isChecked()) {
        fileName = uniqueCheckBox->isChecked() ? uniqueFileName : fileNameLineEdit->text();
        if (!OutputFileName::isUsable(fileName)) {
            WARNING("Choose an output file in an existing folder first: \"" + fileName + "\" cannot be written.");
            return;
        }
        if (!mayOverwrite(fileName))
            return;
        // Runs before the rendering, so a script that cannot be saved also stops the export.
        if (autoSaveCheckBox->isChecked() && !autosaveScript(fileName))
            return;
        rendered = mainWindow->templateRender(fileName, templ, QString(), widthSpinBox->value(),
                                              heightSpinBox->value(), modifyOutputCheckBox->isChecked());
    } else {
        INFO("Rendering to clipboard...");
        // The empty file name stands for the clipboard; no overwrite question and no autosave
        // apply here.
        rendered = mainWindow->templateRender(QString(), templ, QString(), widthSpinBox->value(),
                                              heightSpinBox->value(), modifyOutputCheckBox->isChecked());
    }
    // A command that processes the output runs only on an output that was
    // written in full.
    if (runAfterCheckBox->isChecked() && rendered)
        runPostProcessing(fileName);
    storeFields();
    QDialog::accept();
}

void TemplateExportDialog::runPostProcessing(const QString& fileName)
{
    // Made absolute because the field may hold a relative name, which means something only from
    // this program's working directory.
    PostProcessingCommand command(afterCommandLineEdit->text(), QFileInfo(fileName).absoluteFilePath(),
                                  QProcess::systemEnvironment());
    command.startDetached();
}

// Called only from accept, so cancelling leaves these stored values as they were. Changing this
// list means checking that the widget is restored too, in restoreStoredWidgets, showDefaultSize or
// readTemplates.
void TemplateExportDialog::storeFields()
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{fileNameLineEdit, lockAspectRatioCheckBox, widthSpinBox, heightSpinBox,
                                         uniqueCheckBox, autoSaveCheckBox, clipboardRadioButton, templateComboBox,
                                         runAfterCheckBox, modifyOutputCheckBox})
        Store::storeWidget(widget);
    Store::setValue(currentTemplateKey(runAfterPrefix), afterCommandLineEdit->text());
    // Stores the confirmed command itself, not a yes or no, so that showRunAfterConfirmation can
    // tell when it has changed. An unticked box stores an empty text, which takes back an earlier
    // confirmation.
    Store::setValue(currentTemplateKey(confirmedRunAfterPrefix),
                    runAfterCheckBox->isChecked() ? afterCommandLineEdit->text() : QString());
}

void TemplateExportDialog::reject()
{
    QDialog::reject();
}

} // namespace GUI
} // namespace Ramifex
