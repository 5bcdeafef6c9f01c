#pragma once

#include "Ramifex/GUI/ScriptEncoding.h"
#include "Ramifex/GUI/TextEdit.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "VelmoraCore/Misc/VersionInfo.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextCursor>
#include <QVector>

#include <memory>

class QAction;
class QCheckBox;
class QDockWidget;
class QMenu;
class QSpinBox;
class QStatusBar;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QVBoxLayout;
class QWindow;

namespace VelmoraCore {
namespace Logging {
class ListWidgetLogger;
}
namespace GLEngine {
class EngineWidget;
class ProgressBox;
} // namespace GLEngine
} // namespace VelmoraCore

namespace Ramifex {
namespace Model {
namespace Rendering {
class Renderer;
class Template;
} // namespace Rendering
} // namespace Model
namespace GUI {

class BuildPipeline;
class VariableEditor;

// The application's only main window: script tabs on the left, the OpenGL
// viewer on the right, the Log and Variables docks, and every command of the
// program through its actions, menus and toolbars.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // One open script; kept at the same index as its tab and editor page.
    struct TabInfo {
        // The file path, or for a tab without a file its display name.
        QString filename;
        bool unsaved = false;
        TextEdit* textEdit = nullptr;
        // The text is known to be in `filename`: Save writes without asking.
        bool hasBeenSavedOnce = false;
        // How Save writes the text: as the file was read.
        ScriptEncoding::Format encoding;
        // The file held characters that the editor shows as line breaks:
        // Save asks before writing line feeds in their place.
        bool separatorsReplaced = false;
        // The file did not read back as its bytes, line ends aside: Save
        // asks before writing what the editor shows.
        bool savesMoreThanLineEnds = false;
    };

    // Opens the examples' "Default.vxl".
    MainWindow();
    // Makes the executable's directory the current one, then opens the file,
    // a relative path taken from the directory the program was started in.
    explicit MainWindow(QString fileToOpen);
    ~MainWindow() override;

    // Data directories: the first existing candidate, else "[not found]".
    // Looked up anew on every call.
    static QString getMiscDir();
    static QString getTemplateDir();
    static QString getExamplesDir();

    // The current tab's editor, or null when no tab is open.
    TextEdit* getTextEdit();
    const QVector<TabInfo>& getTabInfo() const { return tabInfo; }

    void insertTabPage(QString fileName);
    void loadFile(QString fileName);
    bool saveFile(QString fileName);
    void setRecentFile(QString fileName);

    // Seed box of the Random toolbar.
    void seedIncrement();
    void setSeed(int seed);
    int getSeed() const;

    // Locks the window during a long operation; `keep` and its ancestors stay
    // usable. Every action is switched off too, as its shortcut, menu entry
    // and toolbar button act whatever the widgets around them. While locked
    // the window's own keys do nothing but take Escape out of full screen,
    // drops are refused, the window refuses to close, and no toolbar moves,
    // floats or closes; `keep` shows whole on its toolbar (makeRoomFor).
    // enableAllWidgets gives every widget and action that the lock switched
    // off back the state it had.
    void disableAllExcept(QWidget* keep);
    void enableAllWidgets();
    bool isLocked() const { return locked; }

    // Runs a "#javascript" tab's program (its text without the markers);
    // file names in it are relative to `directory`, "" for an unsaved tab.
    void parseJavaScript(QString script, QString directory);
    // The JavaScript automation sits in the library above this one, since it
    // calls back into the window; the program hands the window its runner.
    using JavaScriptRunner = void (*)(MainWindow* window, QStatusBar* statusBar, const QString& script,
                                      const QString& directory);
    static void setJavaScriptRunner(JavaScriptRunner runner);

    // Asks for a file name and writes the image in the format its extension
    // names.
    void saveImage(QImage image);

    VelmoraCore::GLEngine::EngineWidget* getEngine() const { return engine; }
    VelmoraCore::GLEngine::ProgressBox* getProgressBox() const { return progressBox; }
    VariableEditor* getVariableEditor() const { return variableEditor; }
    bool isFullScreenEnabled() const { return fullScreenEnabled; }

    static QString strippedName(QString fullFileName);

    // The viewer's camera as "set" statements that restore it.
    QString getCameraSettings();
    // The current script headed by the camera, viewer size and seed, as it
    // is saved next to a template export's output file.
    QString getScriptWithSettings(QString fileName);
    // Builds the script (the current tab's when `inputText` is empty)
    // through the template with the viewer's camera and writes the result
    // to the file, or to the clipboard for an empty name; a width or height
    // of 0 is the viewer's. True when the output was written in full; a
    // failed write is reported as `report` says.
    bool templateRender(QString fileName, Model::Rendering::Template templ, QString inputText, int width, int height,
                        bool postModify, FailureReport report = FailureReport::Dialog);

public slots:
    void showCoordinateSystemChanged();
    void toggleProbeDepth();
    void closeTab(int id);
    void cut();
    void copy();
    void paste();
    void cursorPositionChanged();
    void seedChanged();
    void tabChanged(int index);
    void closeTab();
    void launchSfHome();
    void fastRotateChanged();
    void launchGallery();
    void launchReferenceHome();
    void openFile();
    void newFile();
    void open();
    bool save();
    bool saveAs();
    void about();
    void documentWasModified();
    void render();
    void exportToObj();
    // Inserts the snippet of the Insert Command entry that sent the signal.
    void insertText();
    void resetView();
    void toggleFullScreen();
    void templateExport();
    // Render through the template named by the triggering action's data.
    void templateRender(QString fileName);
    void templateRender();
    void templateRenderToFile();
    void insertCameraSettings();
    void raytrace();
    void raytraceProgressive();
    void makeScreenshot();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();
    void createActions();
    void createToolBars();
    void createStatusBar();
    void createMenus();
    void createExamplesMenu(QMenu* examplesMenu);
    void createOpenGLContextMenu();
    void createLogDock();
    void createVariablesDock();
    void logWelcome();
    void readSettings();
    void writeSettings();
    void launchWebPage(const QString& address);
    // Tells why a close waits: a render is running.
    void showRenderRunningNotice();
    QString tabTitle(const TabInfo& info) const;
    QString uniqueUnnamedName();
    // Whether the user lets Save go on, asked with a question that names
    // what the save would change.
    bool mayStillSave(const QString& question);
    bool hasOpenTab() const;
    // Runs an editor command on the current tab, or warns that none is open.
    void onCurrentEditor(void (QTextEdit::*command)());
    // Steps of the Build command between the renderer's creation and the
    // window's unlocking; failures are reported here and end the build.
    void buildInto(Model::Rendering::Renderer* renderer, TextEdit* editor, const QString& text);
    // The build road of every command that builds the current script.
    BuildPipeline buildPipeline();
    // A seed set by the script goes into the seed box and stops Auto Increment.
    void adoptScriptSeed(int seed);
    // Disabling the widget that holds the keyboard focus takes the focus
    // away for good: every lock of the window gives it back on unlocking,
    // so that the next key the user types or the next shortcut is not lost.
    void rememberFocus();
    // Shows the toolbar that holds `keep` with `keep` whole for as long as
    // the window is locked: shown again if the user had closed it, and, too
    // short for all it holds, with nothing but `keep` on a line of its own.
    // putBackToolBar undoes it.
    void makeRoomFor(QWidget* keep);
    void putBackToolBar();
    void restoreFocus();
    void noteActivation(QWindow* window);
    void noteKeyboardOwner(QWidget* old, QWidget* now);
    void markErrorLine(TextEdit* editor, int line);
    // Ray traces the viewer with the window locked but for the progress box;
    // a size of 0 is taken from the settings or the viewer.
    QImage raytraceLocked(bool progressive, int width, int height);
    void clearErrorMark();

    // What the lock switched off, each of them enabled before. Guarded: a
    // widget deleted while the window is locked (a closed tab) must not be
    // switched on again.
    QList<QPointer<QWidget>> disabledWidgets;
    QList<QPointer<QAction>> disabledActions;
    QList<QPointer<QToolBar>> immovableToolBars;
    QList<QPointer<QToolBar>> unfloatableToolBars;
    // What makeRoomFor changed for the lock, to put back after it.
    QPointer<QWidget> keptThroughLock;
    QPointer<QToolBar> roomMadeIn;
    bool toolBarShownForLock = false;
    bool breakInsertedForLock = false;
    QList<QPointer<QAction>> actionsHiddenForLock;
    // While set, every command that changes the scene or the tabs returns at
    // once, however it is called: a render's workers read the scene, and a
    // switched-off action still emits triggered() when code triggers it.
    bool locked = false;
    QPointer<QWidget> focusBeforeLock;
    // The widget of this window that last had the keyboard focus, the window
    // itself aside.
    QPointer<QWidget> keyboardOwner;
    bool activeBeforeLock = false;
    // The application's window that was active last, and whether the
    // activation then went to another program rather than with a window of
    // ours that closed.
    QPointer<QWindow> lastActiveWindow;
    bool activationLeftProgram = false;
    QSpinBox* seedSpinBox = nullptr;
    QCheckBox* autoIncrementCheckbox = nullptr;
    QDockWidget* dockWidget = nullptr;
    QAction* probeDepthAction = nullptr;
    QAction* fastRotateAction = nullptr;
    QAction* showCoordinateSystemAction = nullptr;
    QAction* fullScreenAction = nullptr;
    QAction* insertCameraSettingsAction = nullptr;
    QAction* screenshotAction = nullptr;
    QAction* projectHomeAction = nullptr;
    QAction* referenceAction = nullptr;
    QAction* galleryAction = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* renderMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QToolBar* fileToolBar = nullptr;
    QToolBar* renderToolBar = nullptr;
    QToolBar* editToolBar = nullptr;
    QToolBar* randomToolBar = nullptr;
    QAction* newAction = nullptr;
    QAction* raytraceFinalAction = nullptr;
    QAction* raytraceProgressiveAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* renderAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* resetViewAction = nullptr;
    VelmoraCore::GLEngine::EngineWidget* engine = nullptr;
    QTabBar* tabBar = nullptr;
    VelmoraCore::Misc::VersionInfo version;
    // Has no parent widget; the window owns it.
    std::unique_ptr<QMenu> openGLContextMenu;
    bool fullScreenEnabled = false;
    QStackedWidget* stackedTextEdits = nullptr;
    QVector<TabInfo> tabInfo;
    // The start of the line that the last failed build marked, in the tab
    // that was built (which need not be current any more); null for none.
    // A cursor moves with the edits made since, where a position would come
    // to name another line and leave the mark in place.
    QTextCursor errorMark;
    QVBoxLayout* centralLayout = nullptr;
    VariableEditor* variableEditor = nullptr;
    QDockWidget* editorDockWidget = nullptr;
    QVector<QAction*> recentFileActions;
    QAction* recentFileSeparator = nullptr;
    VelmoraCore::GLEngine::ProgressBox* progressBox = nullptr;
    // The Log dock's logger; unregisters itself when the window goes.
    std::unique_ptr<VelmoraCore::Logging::ListWidgetLogger> logger;
    // A build processes events in its progress dialog, a program run in
    // several places; a second F5 then must not start another build or run
    // inside the first.
    bool building = false;
    static JavaScriptRunner javaScriptRunner;
    // Escape, F5 and F6 act on their release, and only when their press
    // reached this window too.
    QSet<int> keysPressedOnWindow;
};

} // namespace GUI
} // namespace Ramifex
