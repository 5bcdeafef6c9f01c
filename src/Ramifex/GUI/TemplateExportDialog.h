#pragma once

#include "Ramifex/Model/Rendering/Template.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QTextEdit;

namespace Ramifex {
namespace GUI {

class MainWindow;

// Lets the user pick a render template, set the output size and target (a
// file or the clipboard), what happens after writing (autosave of the
// script, a post-processing command, an edit window for the output), and
// edit the template itself; OK renders the current script through it. The
// field values live in the widget state store for the rest of the run.
class TemplateExportDialog : public QDialog {
    Q_OBJECT
public:
    TemplateExportDialog(MainWindow* parent, QStringList primitives);

    // The viewer's size; called once, before readTemplates.
    void setDefaultSize(int width, int height);
    void setAspectRatioLabel(double ratio);
    // Takes the extension from a file-dialog filter such as "Scene (*.sc)".
    void setFileExtension(QString fileType);
    // Fills the template list from the folder (or the one the user chose
    // earlier in this run) and selects the template chosen last.
    void readTemplates(QString path);

    const Model::Rendering::Template& getTemplate() const { return templ; }

public slots:
    void multiplySize(double factor);
    void halfSize();
    void doubleSize();
    void defaultSize();
    void accept() override;
    void reject() override;
    void templateChanged(QString name);
    void saveModifications();
    void undo();
    void textChanged();
    void tabChanged(int index);
    void heightChanged(int height);
    void widthChanged(int width);
    void selectFileName();
    void uniqueToggled(bool on);
    void updateUniqueFileName(QString unused);
    void fileRadioButtonToggled(bool on);
    void changeTemplatePath();

private:
    void setupForm();
    QWidget* createSettingsTab();
    QWidget* createOutputGroup();
    QWidget* createSizeRow();
    QWidget* createPostProcessingGroup();
    QWidget* createModifyTab();
    void restoreStoredWidgets();
    void storeFields();
    void showNoTemplates(const QString& path);
    void loadTemplate();
    void showTemplateFailure(const QString& message);
    void fillPrimitivesTable();
    void fillCommandLine();
    void showRunAfterConfirmation();
    void setModificationButtonsEnabled(bool enabled);
    void updateAspectRatio();
    // The viewer's size in the size boxes, the ratio locked, without the
    // boxes' change slots; then, when asked, the size stored in this run.
    void showDefaultSize(bool restoreStored);
    // Asks before an existing file is overwritten; true when it may be.
    bool mayOverwrite(const QString& fileName);
    bool autosaveScript(const QString& fileName);
    void runPostProcessing(const QString& fileName);
    QString currentTemplateKey(const char* prefix) const;

    Model::Rendering::Template templ;
    QStringList primitives;
    QString modifiedTemplateText;
    double aspectRatio = 1;
    MainWindow* mainWindow = nullptr;
    QString uniqueFileName;
    int defaultWidth = 0;
    int defaultHeight = 0;

    QComboBox* templateComboBox = nullptr;
    QPushButton* templatePathButton = nullptr;
    QTabWidget* tabWidget = nullptr;
    QTextBrowser* descriptionTextBrowser = nullptr;
    QTableWidget* primitivesTableWidget = nullptr;
    QRadioButton* fileRadioButton = nullptr;
    QLineEdit* fileNameLineEdit = nullptr;
    QPushButton* filePushButton = nullptr;
    QCheckBox* uniqueCheckBox = nullptr;
    QCheckBox* autoSaveCheckBox = nullptr;
    QRadioButton* clipboardRadioButton = nullptr;
    QSpinBox* widthSpinBox = nullptr;
    QSpinBox* heightSpinBox = nullptr;
    QCheckBox* lockAspectRatioCheckBox = nullptr;
    QCheckBox* runAfterCheckBox = nullptr;
    QLineEdit* afterCommandLineEdit = nullptr;
    QTextEdit* templateTextEdit = nullptr;
    QPushButton* saveModificationsButton = nullptr;
    QPushButton* revertButton = nullptr;
    QCheckBox* modifyOutputCheckBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

} // namespace GUI
} // namespace Ramifex
