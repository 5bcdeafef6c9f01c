#include "Ramifex/GUI/MainWindow.h"

#include "Ramifex/GUI/BuildPipeline.h"
#include "Ramifex/GUI/CommandHelpMenu.h"
#include "Ramifex/GUI/DataDirectories.h"
#include "Ramifex/GUI/ImageSaver.h"
#include "Ramifex/GUI/ObjExport.h"
#include "Ramifex/GUI/PreviewWindow.h"
#include "Ramifex/GUI/ScriptFile.h"
#include "Ramifex/GUI/TextEdit.h"
#include "Ramifex/GUI/TextFileWriter.h"
#include "Ramifex/GUI/VariableEditor.h"
#include "Ramifex/GUI/VexelScriptHighlighter.h"
#include "Ramifex/GUI/WaitCursor.h"
#include "Ramifex/GUI/WindowGeometry.h"
#include "Ramifex/GUI/WindowLock.h"
#include "Ramifex/Model/RandomSources.h"
#include "Ramifex/Model/Rendering/OpenGLRenderer.h"
#include "Ramifex/Parser/ParseError.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"
#include "VelmoraCore/GLEngine/RayTracer.h"
#include "VelmoraCore/Logging/ListWidgetLogger.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSyntaxHighlighter>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QWindow>

#include <cmath>
#include <functional>

using namespace VelmoraCore::Logging;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::ProgressBox;
using VelmoraCore::GLEngine::RayTracer;
using VelmoraCore::Exceptions::Exception;

namespace Ramifex {
namespace GUI {

namespace {

// Caps both the stored list and the number of menu entries made in createActions(), so raising it
// here is enough for both.
const int maxRecentFiles = 5;
const int normalMargin = 4;
const int aboutBoxMinimumWidth = 800;
const char* const scriptFilter = "VexelScript (*.vxl);;All Files (*.*)";
const char* const projectHomeAddress = "https://ramifex.example.org/";
const char* const referenceAddress = "https://ramifex.example.org/reference.html";
const char* const galleryAddress = "https://pictavo.example.com/groups/ramifex/";

QIcon icon(const char* name)
{
    return QIcon(QStringLiteral(":/images/") + QLatin1String(name));
}

} // namespace

MainWindow::MainWindow()
{
    // The tab bar, the stack and the log that loadFile() uses are made in init(), so it comes
    // first. The script's path is made absolute so that saving the tab later reaches the same file
    // even if the current directory has changed.
    init();
    loadFile(QFileInfo(QDir(getExamplesDir()), QStringLiteral("Default.vxl")).absoluteFilePath());
    tabChanged(0);
}

MainWindow::MainWindow(QString fileToOpen)
{
    // A path the user typed is meant from where the program was started,
    // which is no longer the current directory once it has moved.
    const QString script = QFileInfo(fileToOpen).absoluteFilePath();
    // Data directories are then found next to the program, wherever it was
    // started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    init();
    loadFile(script);
    tabChanged(0);
}

MainWindow::~MainWindow() = default;

QString MainWindow::getMiscDir()
{
    return DataDirectories::miscDir();
}

QString MainWindow::getTemplateDir()
{
    return getMiscDir();
}

QString MainWindow::getExamplesDir()
{
    return DataDirectories::examplesDir();
}

void MainWindow::about()
{
    // If the directory is missing this is NotFound, so the path below leads to no file and the
    // warning takes the place of the box.
    const QString miscDir = getMiscDir();
    QFile file(miscDir + QDir::separator() + QStringLiteral("about.html"));
    if (!file.open(QFile::ReadOnly | QFile::Text)) {
        WARNING("Could not open about.html...");
        return;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    const QString text = in.readAll().replace(QStringLiteral("$VERSION$"), version.toLongString());
    QMessageBox box(this);
    box.setText(text);
    box.setWindowTitle(QStringLiteral("About Ramifex"));
    box.setIconPixmap(QPixmap(miscDir + QDir::separator() + QStringLiteral("icon.jpg")));
    box.setMinimumWidth(aboutBoxMinimumWidth);
    // A message box fixes its own size from its text on every show, so the
    // minimum width alone is overruled; a row as wide as the minimum is not.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(aboutBoxMinimumWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

void MainWindow::init()
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    version = VelmoraCore::Misc::VersionInfo(1, 5, 0, -1, QStringLiteral("(\"Marrowby\")"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    stackedTextEdits = new QStackedWidget(splitter);
    engine = new EngineWidget(this, splitter);

    tabBar = new QTabBar(this);
    tabBar->setTabsClosable(true);
    tabBar->setExpanding(false);
    connect(tabBar, &QTabBar::tabCloseRequested, this, qOverload<int>(&MainWindow::closeTab));

    auto* frame = new QFrame(this);
    centralLayout = new QVBoxLayout(frame);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(normalMargin, normalMargin, normalMargin, normalMargin);
    centralLayout->addWidget(tabBar);
    centralLayout->addWidget(splitter);
    setCentralWidget(frame);
    splitter->setSizes({100, 400});

    createActions();
    createLogDock();
    createVariablesDock();
    setMouseTracking(true);
    logWelcome();
    createOpenGLContextMenu();
    connect(tabBar, &QTabBar::currentChanged, this, &MainWindow::tabChanged);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::noteActivation);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::noteKeyboardOwner);
    readSettings();
    createToolBars();
    createStatusBar();
    createMenus();
}

void MainWindow::createLogDock()
{
    dockWidget = new QDockWidget(this);
    dockWidget->setWindowTitle(tr("Log"));
    dockWidget->setObjectName(QStringLiteral("dockWidget"));
    dockWidget->setAllowedAreas(Qt::BottomDockWidgetArea);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto* layout = new QVBoxLayout(contents);
    layout->setObjectName(QStringLiteral("vboxLayout1"));
    layout->setContentsMargins(0, 0, 0, 0);
    logger = std::make_unique<ListWidgetLogger>(dockWidget);
    layout->addWidget(logger->getListWidget());
    dockWidget->setWidget(contents);
    addDockWidget(Qt::BottomDockWidgetArea, dockWidget);
}

void MainWindow::createVariablesDock()
{
    editorDockWidget = new QDockWidget(this);
    editorDockWidget->setMinimumWidth(250);
    editorDockWidget->setWindowTitle(tr("Variables"));
    editorDockWidget->setObjectName(QStringLiteral("editorDockWidget"));
    editorDockWidget->setAllowedAreas(Qt::RightDockWidgetArea);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("editorLogContents"));
    auto* layout = new QVBoxLayout(contents);
    layout->setObjectName(QStringLiteral("vboxLayout2"));
    layout->setContentsMargins(0, 0, 0, 0);
    variableEditor = new VariableEditor(editorDockWidget);
    variableEditor->setMinimumWidth(250);
    layout->addWidget(variableEditor);
    editorDockWidget->setWidget(contents);
    addDockWidget(Qt::RightDockWidgetArea, editorDockWidget);
    editorDockWidget->hide();
}

void MainWindow::logWelcome()
{
    INFO(QString("Welcome to Ramifex version %1. A Velmora Project.").arg(version.toLongString()));
    INFO("");
    INFO("Zoom by pressing both mouse buttons, holding SHIFT+left mouse button, or using scroll wheel. "
         "Translate using right mouse button. Hold 'ALT' for fast rotate (quick draw mode).");
    INFO("Press 'Reset View' if you get lost in the 3D view.");
    INFO("Use the context menu in the text edit area to get a list of common commands.");
    INFO("");
    INFO("Please report bugs and feature requests at the Kelderwick forums (weblink at the Help Menu). Enjoy.");
}

// ---------------------------------------------------------------- actions

void MainWindow::createActions()
{
    auto make = [this](const QString& text, const char* shortcut, const char* iconName,
                       const QString& statusTip) {
        auto* action = new QAction(text, this);
        if (shortcut)
            action->setShortcut(QKeySequence(tr(shortcut)));
        if (iconName)
            action->setIcon(icon(iconName));
        if (!statusTip.isEmpty())
            action->setStatusTip(statusTip);
        return action;
    };
    auto checkable = [](QAction* action) {
        action->setCheckable(true);
        return action;
    };

    fullScreenAction = checkable(make(tr("F&ullscreen"), "Ctrl+F", nullptr, QString()));
    connect(fullScreenAction, &QAction::triggered, this, &MainWindow::toggleFullScreen);
    // The menu bar and toolbars are hidden in full-screen mode, and an action
    // shortcut only fires through a visible widget: the window itself keeps
    // Ctrl+F alive there. F5 and F6 stay off the window, as the key handler
    // serves them in full-screen mode and they must not act twice.
    addAction(fullScreenAction);

    fastRotateAction = checkable(make(tr("Fast Rotate"), nullptr, nullptr, QString()));
    connect(fastRotateAction, &QAction::triggered, this, &MainWindow::fastRotateChanged);
    showCoordinateSystemAction = checkable(make(tr("Show Coordinate System"), nullptr, nullptr, QString()));
    connect(showCoordinateSystemAction, &QAction::triggered, this, &MainWindow::showCoordinateSystemChanged);

    insertCameraSettingsAction =
        make(tr("&Copy Camera Settings to VexelScript Window"), nullptr, nullptr, QString());
    connect(insertCameraSettingsAction, &QAction::triggered, this, &MainWindow::insertCameraSettings);
    screenshotAction = make(tr("&Save as Bitmap..."), nullptr, nullptr, QString());
    connect(screenshotAction, &QAction::triggered, this, &MainWindow::makeScreenshot);
    raytraceFinalAction = make(tr("&Raytrace (Final)"), nullptr, nullptr, QString());
    connect(raytraceFinalAction, &QAction::triggered, this, &MainWindow::raytrace);
    raytraceProgressiveAction = make(tr("&Raytrace (in Window)"), nullptr, nullptr, QString());
    connect(raytraceProgressiveAction, &QAction::triggered, this, &MainWindow::raytraceProgressive);

    newAction = make(tr("&New"), "Ctrl+N", "new.png", tr("Create a new file"));
    connect(newAction, &QAction::triggered, this, &MainWindow::newFile);
    openAction = make(tr("&Open..."), "Ctrl+O", "open.png", tr("Open an existing file"));
    connect(openAction, &QAction::triggered, this, &MainWindow::open);
    saveAction = make(tr("&Save"), "Ctrl+S", "save.png", tr("Save the script to disk"));
    connect(saveAction, &QAction::triggered, this, &MainWindow::save);
    saveAsAction = make(tr("Save &As..."), nullptr, "filesaveas.png", tr("Save the script under a new name"));
    connect(saveAsAction, &QAction::triggered, this, &MainWindow::saveAs);
    closeAction = make(tr("&Close Tab"), "Ctrl+W", "fileclose.png", tr("Close this tab"));
    // The overload has to be named. With closeTab(int) the signal's checked flag, false here,
    // would convert to 0 and close the first tab instead of the current one.
    connect(closeAction, &QAction::triggered, this, qOverload<>(&MainWindow::closeTab));
    exitAction = make(tr("E&xit Application"), "Ctrl+Q", "exit.png", tr("Exit the application"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    cutAction = make(tr("Cu&t"), "Ctrl+X", "cut.png", tr("Cut the current selection's contents to the clipboard"));
    connect(cutAction, &QAction::triggered, this, &MainWindow::cut);
    copyAction = make(tr("&Copy"), "Ctrl+C", "copy.png", tr("Copy the current selection's contents to the clipboard"));
    connect(copyAction, &QAction::triggered, this, &MainWindow::copy);
    pasteAction = make(tr("&Paste"), "Ctrl+V", "paste.png",
                       tr("Paste the clipboard's contents into the current selection"));
    connect(pasteAction, &QAction::triggered, this, &MainWindow::paste);

    renderAction = make(tr("&Build System"), "F5", "render.png", tr("Render the current ruleset"));
    connect(renderAction, &QAction::triggered, this, &MainWindow::render);
    exportAction = make(tr("&Template Export..."), "F6", nullptr, tr("Export the structure using a template."));
    connect(exportAction, &QAction::triggered, this, &MainWindow::templateExport);
    resetViewAction = make(QStringLiteral("Reset View"), nullptr, nullptr, tr("Resets the viewport"));
    connect(resetViewAction, &QAction::triggered, this, &MainWindow::resetView);

    aboutAction = make(tr("&About"), nullptr, "documentinfo.png", tr("Show the About box"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);
    projectHomeAction = make(tr("&Project Homepage (web link)"), nullptr, "agt_internet.png",
                             tr("Open the Kelderwick project page in a browser."));
    connect(projectHomeAction, &QAction::triggered, this, &MainWindow::launchSfHome);
    referenceAction = make(tr("&Ramifex Reference (web link)"), nullptr, "agt_internet.png",
                           tr("Open a Ramifex reference web page in a browser."));
    connect(referenceAction, &QAction::triggered, this, &MainWindow::launchReferenceHome);
    galleryAction = make(tr("&Pictavo Ramifex Group (web link)"), nullptr, "agt_internet.png",
                         tr("Opens the main Pictavo group for Ramifex creations."));
    connect(galleryAction, &QAction::triggered, this, &MainWindow::launchGallery);

    for (int i = 0; i < maxRecentFiles; ++i) {
        auto* action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &MainWindow::openFile);
        recentFileActions.append(action);
    }
    QApplication::setWindowIcon(icon("ramifex.png"));
}

void MainWindow::createToolBars()
{
    fileToolBar = addToolBar(tr("File Toolbar"));
    fileToolBar->addAction(newAction);
    fileToolBar->addAction(openAction);
    fileToolBar->addAction(saveAction);

    editToolBar = addToolBar(tr("Edit Toolbar"));
    editToolBar->addAction(cutAction);
    editToolBar->addAction(copyAction);
    editToolBar->addAction(pasteAction);

    randomToolBar = addToolBar(tr("Random Toolbar"));
    randomToolBar->addWidget(new QLabel(QStringLiteral("Seed:"), randomToolBar));
    seedSpinBox = new QSpinBox(randomToolBar);
    seedSpinBox->setRange(1, 32768);
    seedSpinBox->setValue(1);
    randomToolBar->addWidget(seedSpinBox);
    autoIncrementCheckbox = new QCheckBox(QStringLiteral("Auto Increment"), randomToolBar);
    autoIncrementCheckbox->setChecked(true);
    randomToolBar->addWidget(autoIncrementCheckbox);

    renderToolBar = addToolBar(tr("Render Toolbar"));
    renderToolBar->addAction(renderAction);
    renderToolBar->addWidget(new QLabel(QStringLiteral("Build    "), renderToolBar));
    auto* resetButton = new QPushButton(QStringLiteral("Reset View"), renderToolBar);
    connect(resetButton, &QPushButton::clicked, this, &MainWindow::resetView);
    renderToolBar->addWidget(resetButton);
    progressBox = new ProgressBox(this);
    progressBox->progressBar->setValue(0);
    renderToolBar->addWidget(progressBox);
    connect(progressBox, &ProgressBox::startPressed, this, &MainWindow::raytraceProgressive);

    connect(seedSpinBox, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::seedChanged);
    for (QToolBar* bar : {fileToolBar, editToolBar, randomToolBar, renderToolBar})
        bar->installEventFilter(this);
}

void MainWindow::createStatusBar()
{
    statusBar()->showMessage(tr("Ready"));
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(newAction);
    fileMenu->addAction(openAction);
    fileMenu->addAction(saveAction);
    fileMenu->addAction(saveAsAction);
    recentFileSeparator = fileMenu->addSeparator();
    // Hidden until setRecentFile() has an entry to show below it, so that the menu does not start
    // with two separators in a row.
    recentFileSeparator->setVisible(false);
    for (QAction* action : recentFileActions)
        fileMenu->addAction(action);
    fileMenu->addSeparator();
    fileMenu->addAction(closeAction);
    fileMenu->addAction(exitAction);

    editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addAction(cutAction);
    editMenu->addAction(copyAction);
    editMenu->addAction(pasteAction);
    editMenu->addSeparator();
    editMenu->addAction(insertCameraSettingsAction);
    createCommandHelpMenu(editMenu->addMenu(QStringLiteral("Insert Command")), this);

    renderMenu = menuBar()->addMenu(tr("&Render"));
    renderMenu->addAction(renderAction);
    renderMenu->addSeparator();
    renderMenu->addAction(raytraceProgressiveAction);
    renderMenu->addAction(raytraceFinalAction);
    renderMenu->addSeparator();
    renderMenu->addAction(fullScreenAction);
    renderMenu->addAction(resetViewAction);
    renderMenu->addSeparator();
    renderMenu->addAction(fastRotateAction);
    renderMenu->addAction(showCoordinateSystemAction);
    renderMenu->addAction(probeDepthAction);

    QMenu* exportMenu = menuBar()->addMenu(tr("&Export"));
    exportMenu->addAction(exportAction);
    connect(exportMenu->addAction(QStringLiteral("Obj Export...")), &QAction::triggered, this,
            &MainWindow::exportToObj);
    exportMenu->addAction(screenshotAction);

    createExamplesMenu(menuBar()->addMenu(tr("&Examples")));

    // Lists the docks and toolbars that exist now, with entries to show or hide them. Called
    // before they were made it would return null, and setTitle() would crash.
    QMenu* windowsMenu = createPopupMenu();
    windowsMenu->setTitle(QStringLiteral("Windows"));
    menuBar()->addMenu(windowsMenu);

    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(aboutAction);
    helpMenu->addSeparator();
    helpMenu->addAction(projectHomeAction);
    helpMenu->addAction(referenceAction);
    helpMenu->addAction(galleryAction);
}

// Walks the examples folder with a list of pending paths instead of recursion. A folder's submenu
// is made when its parent is read and looked up when its own turn comes, so the order of the walk
// does not affect the menus; within a menu, folders come before scripts, both sorted by name
// without regard to case.
void MainWindow::createExamplesMenu(QMenu* examplesMenu)
{
    QDir examples(getExamplesDir());
    if (!examples.exists()) {
        examplesMenu->addAction(QStringLiteral("Unable to locate: ") + examples.absolutePath())->setEnabled(false);
        return;
    }
    QStringList pending{examples.absolutePath()};
    QMap<QString, QMenu*> submenus;
    while (!pending.isEmpty()) {
        const QString path = pending.takeLast();
        // The top folder has no entry in the map and falls back to examplesMenu. Other paths were
        // inserted as folder.absoluteFilePath(), the same string that was queued, so the lookup
        // finds them.
        QMenu* menu = submenus.value(path, examplesMenu);
        QDir dir(path);
        const QFileInfoList folders =
            dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& folder : folders) {
            QMenu* submenu = menu->addMenu(icon("folder.png"), folder.fileName());
            submenus.insert(folder.absoluteFilePath(), submenu);
            pending.append(folder.absoluteFilePath());
        }
        const QFileInfoList scripts = dir.entryInfoList({QStringLiteral("*.vxl")}, QDir::Files | QDir::Hidden,
                                                        QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& script : scripts) {
            QAction* action = menu->addAction(icon("mail_new.png"), script.fileName());
            action->setData(script.absoluteFilePath());
            connect(action, &QAction::triggered, this, &MainWindow::openFile);
        }
    }
}

// The menu has no parent widget; the unique_ptr owns it and the engine gets a plain pointer, so
// the menu must outlive its use there. The actions are shared with the menu bar, which keeps check
// marks and enabled state the same in both places.
void MainWindow::createOpenGLContextMenu()
{
    openGLContextMenu = std::make_unique<QMenu>();
    probeDepthAction = new QAction(tr("Show 3D Object Information"), this);
    probeDepthAction->setCheckable(true);
    connect(probeDepthAction, &QAction::triggered, this, &MainWindow::toggleProbeDepth);
    openGLContextMenu->addAction(insertCameraSettingsAction);
    openGLContextMenu->addAction(probeDepthAction);
    openGLContextMenu->addAction(fullScreenAction);
    openGLContextMenu->addAction(screenshotAction);
    openGLContextMenu->addAction(resetViewAction);
    engine->contextMenu = openGLContextMenu.get();
}

// ------------------------------------------------------------ view modes

void MainWindow::toggleFullScreen()
{
    const QList<QWidget*> chrome{stackedTextEdits, dockWidget,  menuBar(),   statusBar(),
                                 fileToolBar,      renderToolBar, editToolBar, randomToolBar};
    if (!fullScreenEnabled) {
        centralLayout->setContentsMargins(0, 0, 0, 0);
        fullScreenAction->setChecked(true);
        tabBar->hide();
        fullScreenEnabled = true;
        for (QWidget* widget : chrome)
            widget->hide();
        showFullScreen();
    } else {
        centralLayout->setContentsMargins(normalMargin, normalMargin, normalMargin, normalMargin);
        showNormal();
        fullScreenEnabled = false;
        fullScreenAction->setChecked(false);
        for (QWidget* widget : chrome)
            widget->show();
        tabBar->show();
        // Left during a render, the window shows the toolbars again, and
        // with them the way to cancel it.
        if (locked)
            makeRoomFor(keptThroughLock);
    }
}

void MainWindow::cursorPositionChanged()
{
    TextEdit* editor = getTextEdit();
    if (!editor)
        return;
    // Both counts start at 0 in the document; the line is shown from 1, the position is not, so
    // the start of the text reads Position: 0, Line: 1.
    const QTextCursor cursor = editor->textCursor();
    statusBar()->showMessage(tr("Position: %1, Line: %2").arg(cursor.position()).arg(cursor.blockNumber() + 1),
                             5000);
}

void MainWindow::showCoordinateSystemChanged()
{
    engine->showCoordinateSystem = showCoordinateSystemAction->isChecked();
    if (engine->showCoordinateSystem)
        INFO("X,Y,Z axis is colored red,green, and blue respectively. Axis length is 10 units.");
    engine->requireRedraw();
}

void MainWindow::toggleProbeDepth()
{
    engine->probeDepth = !engine->probeDepth;
}

void MainWindow::fastRotateChanged()
{
    engine->setFastRotate(fastRotateAction->isChecked());
}

void MainWindow::resetView()
{
    engine->reset();
}

// -------------------------------------------------------------- web links

void MainWindow::launchSfHome()
{
    launchWebPage(QLatin1String(projectHomeAddress));
}

void MainWindow::launchReferenceHome()
{
    launchWebPage(QLatin1String(referenceAddress));
}

void MainWindow::launchGallery()
{
    launchWebPage(QLatin1String(galleryAddress));
}

void MainWindow::launchWebPage(const QString& address)
{
    INFO("Launching web browser...");
    if (!QDesktopServices::openUrl(QUrl(address)))
        WARNING("Failed to open browser...");
}

// ------------------------------------------------------------------ tabs

bool MainWindow::hasOpenTab() const
{
    return tabBar->currentIndex() >= 0;
}

// Null when there is no tab, so callers must test the result. The upper bound covers the moment in
// closeTab() when tabInfo is already shorter than the bar.
TextEdit* MainWindow::getTextEdit()
{
    const int index = tabBar->currentIndex();
    if (index < 0 || index >= tabInfo.size())
        return nullptr;
    return tabInfo[index].textEdit;
}

QString MainWindow::strippedName(QString fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

// A star marks unsaved text: "scripts/Tree.vxl" with changes gives "Tree.vxl*".
QString MainWindow::tabTitle(const TabInfo& info) const
{
    return strippedName(info.filename) + (info.unsaved ? QStringLiteral("*") : QString());
}

QString MainWindow::uniqueUnnamedName()
{
    auto taken = [this](const QString& name) {
        for (const TabInfo& info : tabInfo)
            if (info.filename == name)
                return true;
        return false;
    };
    // Tries "Unnamed", then "Unnamed 1", "Unnamed 2" and so on against the open tabs. With
    // "Unnamed" and "Unnamed 2" open, the result is "Unnamed 1"; a name is free again once its tab
    // is closed or saved under another name.
    QString name = QStringLiteral("Unnamed");
    for (int counter = 1; taken(name); ++counter) {
        INFO("equal");
        name = QStringLiteral("Unnamed %1").arg(counter);
    }
    return name;
}

void MainWindow::insertTabPage(QString fileName)
{
    if (locked)
        return;
    auto* editor = new TextEdit();
    connect(editor, &QTextEdit::cursorPositionChanged, this, &MainWindow::cursorPositionChanged);
    editor->setLineWrapMode(QTextEdit::NoWrap);
    editor->setTabStopDistance(20);
    new VexelScriptHighlighter(editor);
    editor->viewport()->installEventFilter(this);
    editor->setPlainText(QStringLiteral("// Write VexelScript code here...\r\n"));

    bool loaded = false;
    ScriptEncoding::Format encoding;
    bool separatorsReplaced = false;
    bool savesMoreThanLineEnds = false;
    if (!fileName.isEmpty()) {
        INFO(QString("Loading file: %1").arg(fileName));
        WaitCursor wait;
        ScriptEncoding::Decoded script;
        const QString refused = ScriptFile::read(fileName, script);
        if (refused.isEmpty()) {
            if (script.format.codec == ScriptEncoding::latin1)
                WARNING(QString("%1 is not UTF-8: it is shown as Latin-1 and will be saved as Latin-1.").arg(fileName));
            separatorsReplaced = !editor->setScriptText(script.text);
            if (separatorsReplaced)
                WARNING(QString("%1 holds characters that the editor shows as line breaks (paragraph separators): "
                                "a save writes line feeds in their place.")
                            .arg(fileName));
            // The paragraph separators have a warning and a question of
            // their own.
            savesMoreThanLineEnds = !separatorsReplaced && !script.savesAsRead;
            if (savesMoreThanLineEnds)
                WARNING(QString("%1 does not read back as the bytes it holds: a save changes more than its line ends.")
                            .arg(fileName));
            encoding = script.format;
            statusBar()->showMessage(QString("Loaded file: %1").arg(fileName), 2000);
            loaded = true;
        } else {
            editor->setPlainText(QString("Cannot read file %1:\n%2.").arg(fileName, refused));
        }
    }

    const QString displayName = fileName.isEmpty() ? uniqueUnnamedName() : fileName;
    stackedTextEdits->addWidget(editor);
    TabInfo info;
    info.filename = displayName;
    info.unsaved = !loaded;
    info.textEdit = editor;
    info.hasBeenSavedOnce = loaded;
    info.encoding = encoding;
    info.separatorsReplaced = separatorsReplaced;
    info.savesMoreThanLineEnds = savesMoreThanLineEnds;
    tabInfo.append(info);
    if (loaded)
        setRecentFile(fileName);

    const int index = tabBar->addTab(tabTitle(info));
    tabBar->setCurrentIndex(index);
    // The stack hands the keyboard on only from an editor that had it, so a
    // new tab opened from the viewer, a menu or an empty window would leave
    // the next keystrokes with nowhere to go.
    editor->setFocus(Qt::OtherFocusReason);
    // Connected after loading, so that loading leaves the tab unmodified.
    connect(editor->document(), &QTextDocument::contentsChanged, this, &MainWindow::documentWasModified);
}

void MainWindow::loadFile(QString fileName)
{
    insertTabPage(fileName);
}

// Doubles as the refresh after a change to an entry's name or unsaved flag, which is why it also
// rewrites the tab's own text. The bar reports -1 when the last tab has gone, and then nothing is
// done.
void MainWindow::tabChanged(int index)
{
    if (index < 0 || index >= tabInfo.size())
        return;
    const TabInfo& info = tabInfo[index];
    const QString title = tabTitle(info);
    setWindowTitle(QString("%1 - %2").arg(title, QStringLiteral("Ramifex")));
    stackedTextEdits->setCurrentWidget(info.textEdit);
    tabBar->setTabText(index, title);
}

// The signal does not say which document changed, so the current tab is taken. That holds while
// text changes in the visible editor alone; code that edits a background tab would star the wrong
// one.
void MainWindow::documentWasModified()
{
    const int index = tabBar->currentIndex();
    if (index < 0 || index >= tabInfo.size())
        return;
    tabInfo[index].unsaved = true;
    tabChanged(index);
}

void MainWindow::newFile()
{
    insertTabPage(QString());
}

void MainWindow::open()
{
    if (locked)
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), QString(), tr(scriptFilter));
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void MainWindow::openFile()
{
    if (locked)
        return;
    if (auto* action = qobject_cast<QAction*>(sender()))
        loadFile(action->data().toString());
    else
        WARNING("No data!");
}

bool MainWindow::save()
{
    if (locked)
        return false;
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return false;
    }
    const TabInfo& info = tabInfo[tabBar->currentIndex()];
    if (info.hasBeenSavedOnce)
        return saveFile(info.filename);
    return saveAs();
}

bool MainWindow::saveAs()
{
    if (locked)
        return false;
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return false;
    }
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save As"),
                                                          tabInfo[tabBar->currentIndex()].filename, tr(scriptFilter));
    if (fileName.isEmpty())
        return false;
    return saveFile(fileName);
}

bool MainWindow::saveFile(QString fileName)
{
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return false;
    }
    const int index = tabBar->currentIndex();
    const QString text = getTextEdit()->scriptText();
    if (tabInfo[index].separatorsReplaced
        && !mayStillSave(tr("This script held characters that the editor shows as line breaks (paragraph "
                            "separators).\nSave %1 with line feeds in their place?")
                             .arg(fileName)))
        return false;
    if (tabInfo[index].savesMoreThanLineEnds
        && !mayStillSave(tr("This script did not read back as the bytes its file holds: a save changes more than "
                            "its line ends.\nSave %1 all the same?")
                             .arg(fileName)))
        return false;
    ScriptEncoding::Format encoding = tabInfo[index].encoding;
    if (!ScriptEncoding::canEncode(text, encoding)) {
        // Written in its own encoding, the new characters would be lost.
        if (!mayStillSave(tr("This script was read as %1, which cannot hold every character it holds now.\n"
                             "Save %2 as UTF-8?")
                              .arg(encoding.name(), fileName)))
            return false;
        encoding.codec = ScriptEncoding::utf8;
    }
    if (!writeEncodedTextFile(this, fileName, ScriptEncoding::encode(text, encoding)))
        return false;
    TabInfo& info = tabInfo[index];
    info.encoding = encoding;
    info.separatorsReplaced = false;
    info.savesMoreThanLineEnds = false;
    info.hasBeenSavedOnce = true;
    info.unsaved = false;
    info.filename = fileName;
    tabChanged(index);
    statusBar()->showMessage(tr("File saved"), 2000);
    setRecentFile(fileName);
    return true;
}

bool MainWindow::mayStillSave(const QString& question)
{
    return QMessageBox::warning(this, tr("Ramifex"), question, QMessageBox::Save | QMessageBox::Cancel,
                                QMessageBox::Cancel)
           == QMessageBox::Save;
}

void MainWindow::closeTab()
{
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return;
    }
    closeTab(tabBar->currentIndex());
}

void MainWindow::closeTab(int id)
{
    if (locked)
        return;
    if (id < 0 || id >= tabInfo.size())
        return;
    const TabInfo info = tabInfo[id];
    if (info.unsaved) {
        const auto answer = QMessageBox::warning(this, tr("Unsaved changes"), tr("Close this tab without saving changes?"),
                                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer == QMessageBox::Cancel)
            return;
    }
    if (!errorMark.isNull() && errorMark.document() == info.textEdit->document())
        errorMark = QTextCursor();
    tabInfo.remove(id);
    tabBar->removeTab(id);
    stackedTextEdits->removeWidget(info.textEdit);
    delete info.textEdit;
}

void MainWindow::setRecentFile(QString fileName)
{
    QSettings settings;
    QStringList files = settings.value(QStringLiteral("recentFileList")).toStringList();
    // Stored absolute, so that an entry opens the same file whatever the
    // current directory is when it is chosen.
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    // Removing before prepending moves a known file to the front without a duplicate. With a b c d
    // e stored, opening c gives c a b d e, and opening f gives f a b c d.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > maxRecentFiles)
        files.removeLast();
    settings.setValue(QStringLiteral("recentFileList"), files);

    for (int i = 0; i < recentFileActions.size(); ++i) {
        QAction* action = recentFileActions[i];
        if (i < files.size()) {
            action->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files[i])));
            action->setData(QFileInfo(files[i]).absoluteFilePath());
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    if (recentFileSeparator)
        recentFileSeparator->setVisible(!files.isEmpty());
}

// -------------------------------------------------------------- clipboard

void MainWindow::cut()
{
    onCurrentEditor(&QTextEdit::cut);
}

void MainWindow::copy()
{
    onCurrentEditor(&QTextEdit::copy);
}

void MainWindow::paste()
{
    onCurrentEditor(&QTextEdit::paste);
}

void MainWindow::onCurrentEditor(void (QTextEdit::*command)())
{
    if (TextEdit* editor = getTextEdit())
        (editor->*command)();
    else
        WARNING("No open tab");
}

// ---------------------------------------------------- settings and events

void MainWindow::readSettings()
{
    QSettings settings;
    const QRect geometry = WindowGeometry::restored(settings.value(QStringLiteral("pos")),
                                                    settings.value(QStringLiteral("size")),
                                                    WindowGeometry::availableScreens());
    resize(geometry.size());
    move(geometry.topLeft());
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("size"), size());
}

namespace {

QString renderRunningNotice()
{
    return MainWindow::tr("A render is running: cancel it to close.");
}

} // namespace

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The render's workers read the viewer's scene until it ends. Full
    // screen would hide both the notice and the Cancel that ends it.
    if (locked) {
        event->ignore();
        if (fullScreenEnabled)
            toggleFullScreen();
        showRenderRunningNotice();
        return;
    }
    bool anyUnsaved = false;
    for (const TabInfo& info : tabInfo)
        anyUnsaved = anyUnsaved || info.unsaved;
    if (anyUnsaved) {
        const auto answer =
            QMessageBox::warning(this, tr("Unsaved changed"),
                                 tr("There are tabs with unsaved changes.\r\nContinue and loose changes?"),
                                 QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            event->ignore();
            return;
        }
    }
    event->accept();
    writeSettings();
}

void MainWindow::showRenderRunningNotice()
{
    statusBar()->showMessage(renderRunningNotice());
    // A render serves the window's events about once a second; painted
    // only at the next round, the notice would come a second late.
    statusBar()->repaint();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu of the toolbars and docks would show every entry switched
    // off and take the next click, meant for the progress box's Cancel.
    if (locked) {
        event->accept();
        return;
    }
    QMainWindow::contextMenuEvent(event);
}

namespace {

// The keys that keyReleaseEvent() may act on. A key added there must be added here too, or its
// press is not recorded and its release is ignored.
bool isWindowKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_F5 || key == Qt::Key_F6;
}

} // namespace

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A set, so the repeated presses of a held key count once and the one final release clears it.
    if (isWindowKey(event->key()))
        keysPressedOnWindow.insert(event->key());
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Holding a key sends a release for every repeat; acting on those would
    // flicker in and out of full-screen mode or build again and again.
    // A release whose press went elsewhere finishes something else: the
    // Escape that closed a menu or a dialog must not toggle full screen.
    if (event->isAutoRepeat() || !keysPressedOnWindow.remove(event->key())) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // While the window is locked, only the way out of full screen stays
        // open: it brings the progress box's Cancel into view.
        if (!locked || fullScreenEnabled)
            toggleFullScreen();
        event->accept();
    } else if (locked) {
        // A build or an export would change the scene that the render reads.
        event->ignore();
    } else if (event->key() == Qt::Key_F5 && fullScreenEnabled) {
        render();
        event->accept();
    } else if (event->key() == Qt::Key_F6 && fullScreenEnabled) {
        if (exportAction->isEnabled())
            exportAction->trigger();
        event->accept();
    } else {
        event->ignore();
    }
}

namespace {

void logUnacceptable(const QMimeData* data)
{
    INFO(QStringLiteral("Cannot accept MIME object: ") + data->formats().join(QStringLiteral(" - ")));
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (locked)
        event->ignore();
    else if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        logUnacceptable(event->mimeData());
}

// Also called by eventFilter() for drops on an editor. Local files open in order, one tab for
// each, and the last one ends up current.
void MainWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        logUnacceptable(event->mimeData());
        return;
    }
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) {
            INFO(QStringLiteral("Skipping a dropped address that is not a local file: ") + url.toString());
            continue;
        }
        const QString path = url.toLocalFile();
        INFO(QStringLiteral("Loading: ") + path);
        loadFile(path);
    }
}

// --------------------------------------------------------- Build command

namespace {

// Clears a flag when the scope ends, whichever way it ends.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag(flag) { flag = true; }
    // Sets false rather than the earlier value, so guards on one flag must not be nested; render()
    // returns early while the flag is set.
    ~FlagGuard() { flag = false; }

private:
    bool& flag;
};

// The line of the tokenized text that holds the character at `position`.
// Positions count the text without its carriage returns; the preprocessor
// keeps the script's lines one to one, so this is also the editor's line.
int lineAt(QString text, int position)
{
    // The text is a copy, so the caller's keeps its carriage returns. For "a\r\nb\r\nc" and
    // position 4 the text becomes "a\nb\nc", the first four characters hold two line ends, and the
    // result is 2, the third line counted from 0.
    return text.remove(QLatin1Char('\r')).left(position).count(QLatin1Char('\n'));
}

// The last line that holds more than blanks, else the last line.
int lastLineWithText(const QTextDocument* document)
{
    QTextBlock block = document->lastBlock();
    // previous() is invalid at the first block, so the walk cannot run off the start.
    while (block.previous().isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    return block.blockNumber();
}

// Scrolls the editor just so far that the whole line shows.
void scrollIntoView(QTextEdit* editor, const QTextBlock& block)
{
    // The rectangle is in document coordinates, which the scroll bar counts too, in pixels. With a
    // height of 300 and the bar at 0, a line ending at 412.5 scrolls to 413 - 300 = 113; rounding
    // up keeps its last pixel row in view. A line already visible moves nothing.
    const QRectF line = editor->document()->documentLayout()->blockBoundingRect(block);
    QScrollBar* bar = editor->verticalScrollBar();
    const int height = editor->viewport()->height();
    if (line.top() < bar->value())
        bar->setValue(int(line.top()));
    else if (line.bottom() > bar->value() + height)
        bar->setValue(int(std::ceil(line.bottom())) - height);
}

// Every tab's document holds its highlighter, which shows or clears the
// error mark when it colours the block again.
void rehighlight(QTextDocument* document, const QTextBlock& block)
{
    // Colouring a line is no edit, but the document reports it as a change
    // of its contents, which would mark the tab unsaved.
    const QSignalBlocker quiet(document);
    if (auto* highlighter = document->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlightBlock(block);
}

} // namespace

void MainWindow::render()
{
    // The builder's progress dialog and a running program process events; a
    // Build reached from there would run inside the first one.
    if (building || locked)
        return;
    TextEdit* editor = getTextEdit();
    if (!editor) {
        WARNING("No open tab");
        return;
    }
    const QString text = editor->toPlainText();
    FlagGuard guard(building);
    if (text.startsWith(QLatin1String("#javascript"), Qt::CaseInsensitive)) {
        const TabInfo& tab = tabInfo[tabBar->currentIndex()];
        const QString directory = tab.hasBeenSavedOnce ? QFileInfo(tab.filename).absolutePath() : QString();
        parseJavaScript(QString(text).remove(QLatin1String("#javascript"), Qt::CaseInsensitive), directory);
        return;
    }
    rememberFocus();
    setEnabled(false);
    if (autoIncrementCheckbox->isChecked())
        seedIncrement();
    Model::RandomSources::setSeed(getSeed());
    INFO(QString("Random seed: %1").arg(getSeed()));
    engine->disableRedraw = true;
    Model::Rendering::OpenGLRenderer renderer(engine);
    buildInto(&renderer, editor, text);
    setEnabled(true);
    restoreFocus();
    engine->disableRedraw = false;
}

MainWindow::JavaScriptRunner MainWindow::javaScriptRunner = nullptr;

void MainWindow::setJavaScriptRunner(JavaScriptRunner runner)
{
    javaScriptRunner = runner;
}

void MainWindow::parseJavaScript(QString script, QString directory)
{
    // Only a program linked without the automation library gets here
    // without a runner.
    if (!javaScriptRunner) {
        WARNING("JavaScript automation is not part of this build: the script was not run.");
        return;
    }
    // Runs under the building flag that render() holds, so a Build that the user starts while the
    // script runs is dropped.
    javaScriptRunner(this, statusBar(), script, directory);
}

// Runs the pipeline and handles its failures, so the caller can carry on after either outcome. On
// success the old error mark goes and the ray tracer's commands are replaced; on failure the scene
// is emptied instead, and a parse error also marks a line.
void MainWindow::buildInto(Model::Rendering::Renderer* renderer, TextEdit* editor, const QString& text)
{
    BuildPipeline pipeline = buildPipeline();
    try {
        pipeline.run(renderer, text, getSeed());
        if (pipeline.seedChanged())
            adoptScriptSeed(pipeline.newSeed());
        clearErrorMark();
        engine->setRaytracerCommands(pipeline.raytracerCommands());
        INFO(QString("Setting %1 raytracer commands.").arg(pipeline.raytracerCommands().size()));
    } catch (const Parser::ParseError& error) {
        WARNING(error.getMessage());
        // The position refers to the processed text, not to what the editor holds, so lineAt() is
        // given the pipeline's text.
        INFO(QString("Found at character %1.").arg(error.getPosition()));
        // The end of the text has no position: the text ends on the last line.
        markErrorLine(editor, error.getPosition() >= 0 ? lineAt(pipeline.processedText(), error.getPosition())
                                                       : lastLineWithText(editor->document()));
        // The scene may be partly filled when the error arrives; emptying it leaves no fragment
        // that looks like a result.
        engine->clearWorld();
        engine->requireRedraw();
    } catch (const Exception& error) {
        WARNING(error.getMessage());
        engine->clearWorld();
        engine->requireRedraw();
    }
}

BuildPipeline MainWindow::buildPipeline()
{
    return BuildPipeline(variableEditor, editorDockWidget);
}

void MainWindow::adoptScriptSeed(int seed)
{
    setSeed(seed);
    // The box emits no change when the script's seed is the one it shows
    // already; the script's own seed must still stay put.
    autoIncrementCheckbox->setChecked(false);
    INFO(QString("Builder changed seed to: %1").arg(seed));
}

void MainWindow::markErrorLine(TextEdit* editor, int line)
{
    // One mark exists at a time across all tabs, so the old one goes first, even if it sits in
    // another document.
    clearErrorMark();
    QTextDocument* document = editor->document();
    // A line past the end falls back to the last one, as findBlockByNumber() would return an
    // invalid block.
    QTextBlock block = document->findBlockByNumber(qMin(line, document->blockCount() - 1));
    block.setUserState(VexelScriptHighlighter::ErrorMark);
    // A cursor, not a line number: it moves along when text is inserted above, so the right block
    // is recoloured later.
    errorMark = QTextCursor(block);
    rehighlight(document, block);
    scrollIntoView(editor, block);
}

void MainWindow::clearErrorMark()
{
    if (errorMark.isNull())
        return;
    // Colouring the block again removes the mark; the cursor is then emptied, so a second call
    // does nothing.
    rehighlight(errorMark.document(), errorMark.block());
    errorMark = QTextCursor();
}

void MainWindow::seedIncrement()
{
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return;
    }
    {
        // Without the blocker the new value would reach seedChanged(), which switches off the very
        // option that led here. The inner braces end it before the log line.
        const QSignalBlocker blocker(seedSpinBox);
        // 32768 wraps to 1. For 32767 the remainder is 0, which the spin box raises to its minimum
        // 1, so the increment itself does not arrive at 32768.
        seedSpinBox->setValue((seedSpinBox->value() + 1) % 32768);
    }
    INFO(QString("Auto-incremented random seed: %1").arg(seedSpinBox->value()));
    Model::RandomSources::setSeed(seedSpinBox->value());
}

// Any change of the box that is not blocked counts as a choice of seed, typed or from setSeed(),
// and the next build keeps it.
void MainWindow::seedChanged()
{
    autoIncrementCheckbox->setChecked(false);
}

void MainWindow::setSeed(int seed)
{
    seedSpinBox->setValue(seed);
}

int MainWindow::getSeed() const
{
    return seedSpinBox->value();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A floating toolbar is a window of its own that the window manager
    // closes; closed during a render, it would take the Cancel with it.
    if (event->type() == QEvent::Close && locked && qobject_cast<QToolBar*>(watched)) {
        event->ignore();
        showRenderRunningNotice();
        return true;
    }
    // Files dropped onto an editor open in tabs, as anywhere else on the
    // window, instead of their addresses being typed into the script.
    const bool fileDrag = (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
                           || event->type() == QEvent::Drop)
                          && static_cast<QDropEvent*>(event)->mimeData()->hasUrls();
    if (!fileDrag)
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::Drop)
        dropEvent(static_cast<QDropEvent*>(event));
    else
        static_cast<QDropEvent*>(event)->acceptProposedAction();
    return true;
}

// ------------------------------------------------------------ OBJ export

void MainWindow::exportToObj()
{
    if (locked)
        return;
    if (!hasOpenTab()) {
        WARNING("No open tab");
        return;
    }
    ObjExport(this, buildPipeline()).run();
}

// -------------------------------------------------------- insert command

void MainWindow::insertText()
{
    // sender() is the menu action that was chosen; its text is the snippet, so this slot has to be
    // called through a signal.
    if (TextEdit* editor = getTextEdit())
        insertSnippet(editor, sender());
    else
        WARNING("No open tab");
}

// ------------------------------------------------- ray tracing and images

void MainWindow::raytrace()
{
    if (locked)
        return;
    INFO("Hint: use the 'set raytracer::size [0x800]' command to set the dimensions. use 'set raytracer::samples "
         "10' to control quality.");
    const QImage image = raytraceLocked(false, 0, 0);
    // A render refused or with nothing to render has said why in the log.
    if (image.isNull())
        return;
    PreviewWindow preview(this, image);
    preview.exec();
}

void MainWindow::raytraceProgressive()
{
    if (locked)
        return;
    engine->setContentImage(raytraceLocked(true, engine->width(), engine->height()));
}

QImage MainWindow::raytraceLocked(bool progressive, int width, int height)
{
    // Only the progress box stays usable: its button cancels the render.
    const WindowLock lock(this, progressBox);
    // The image is computed before the lock is destroyed at the end of the scope. The lock needs
    // its name: an unnamed temporary would be gone before the ray tracer starts.
    return RayTracer(engine, progressBox, progressive).calculateImage(width, height);
}

void MainWindow::makeScreenshot()
{
    saveImage(engine->getScreenShot());
}

void MainWindow::saveImage(QImage image)
{
    // One object supplies the dialog's filter and checks the chosen name, so both work from the
    // same list of formats. save() logs the outcome, which is why its result is not used here.
    const ImageSaver saver;
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save Screenshot As..."), QString(), saver.fileFilter());
    if (fileName.isEmpty()) {
        INFO("User cancelled save...");
        return;
    }
    saver.save(image, fileName);
}

// ---------------------------------------------------------- window locks

namespace {

// Switches off each of `items` that `isOn` and keeps it in `switchedOff`,
// so that switching them on again gives each back the state it had.
template <typename Item, typename IsOn, typename Set>
void switchOff(const QList<Item*>& items, QList<QPointer<Item>>& switchedOff, IsOn isOn, Set set)
{
    switchedOff.clear();
    for (Item* item : items) {
        if (!std::invoke(isOn, item))
            continue;
        (item->*set)(false);
        switchedOff.append(item);
    }
}

template <typename Item, typename Set>
void switchOn(QList<QPointer<Item>>& switchedOff, Set set)
{
    for (const QPointer<Item>& item : switchedOff)
        if (item)
            (item->*set)(true);
    switchedOff.clear();
}

// The toolbar that holds `widget`, or null.
QToolBar* toolBarOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* bar = qobject_cast<QToolBar*>(widget))
            return bar;
    return nullptr;
}

} // namespace

void MainWindow::disableAllExcept(QWidget* keep)
{
    rememberFocus();
    locked = true;
    keptThroughLock = keep;
    QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget = keep; widget; widget = widget->parentWidget())
        widgets.removeAll(widget);
    makeRoomFor(keep);
    // A widget switched off for a reason of its own (a tab bar's scroll
    // button at the end) stays off afterwards.
    switchOff(
        widgets, disabledWidgets, [](QWidget* widget) { return !widget->testAttribute(Qt::WA_ForceDisabled); },
        &QWidget::setEnabled);
    // A widget's place on a toolbar is an action too; switching it on again
    // would switch on its widget, whatever that was before.
    switchOff(
        findChildren<QAction*>(), disabledActions,
        [](QAction* action) { return action->isEnabled() && !qobject_cast<QWidgetAction*>(action); },
        &QAction::setEnabled);
    // The toolbar that holds the progress box stays enabled; dragged away
    // or docked elsewhere it could leave its Cancel out of sight.
    const QList<QToolBar*> toolBars = findChildren<QToolBar*>();
    switchOff(toolBars, immovableToolBars, &QToolBar::isMovable, &QToolBar::setMovable);
    switchOff(toolBars, unfloatableToolBars, &QToolBar::isFloatable, &QToolBar::setFloatable);
    QApplication::processEvents();
}

void MainWindow::enableAllWidgets()
{
    switchOn(disabledWidgets, &QWidget::setEnabled);
    switchOn(disabledActions, &QAction::setEnabled);
    switchOn(immovableToolBars, &QToolBar::setMovable);
    switchOn(unfloatableToolBars, &QToolBar::setFloatable);
    putBackToolBar();
    locked = false;
    if (statusBar()->currentMessage() == renderRunningNotice())
        statusBar()->clearMessage();
    restoreFocus();
}

void MainWindow::makeRoomFor(QWidget* keep)
{
    QToolBar* bar = toolBarOf(keep);
    // In full screen every toolbar is away, until Escape brings them back.
    if (!bar || fullScreenEnabled || roomMadeIn)
        return;
    roomMadeIn = bar;
    if (bar->isHidden()) {
        bar->show();
        toolBarShownForLock = true;
    }
    layout()->activate();
    if (keep->isVisible())
        return;
    // What does not fit waits behind the toolbar's extension button, which
    // the lock switches off. The rest of the toolbar is switched off too:
    // with only `keep` left, on a line of its own, it fits any window.
    if (!bar->isFloating() && !toolBarBreak(bar)) {
        insertToolBarBreak(bar);
        breakInsertedForLock = true;
    }
    switchOff(
        bar->actions(), actionsHiddenForLock,
        [bar, keep](QAction* action) { return action->isVisible() && bar->widgetForAction(action) != keep; },
        &QAction::setVisible);
}

void MainWindow::putBackToolBar()
{
    switchOn(actionsHiddenForLock, &QAction::setVisible);
    if (roomMadeIn && breakInsertedForLock)
        removeToolBarBreak(roomMadeIn);
    if (roomMadeIn && toolBarShownForLock)
        roomMadeIn->hide();
    breakInsertedForLock = toolBarShownForLock = false;
    roomMadeIn.clear();
}

void MainWindow::rememberFocus()
{
    // There is one slot for this, so locks must not be nested: a second call would overwrite the
    // first.
    focusBeforeLock = focusWidget();
    activeBeforeLock = isActiveWindow();
}

void MainWindow::restoreFocus()
{
    if (focusBeforeLock && focusBeforeLock->isEnabled())
        focusBeforeLock->setFocus(Qt::OtherFocusReason);
    focusBeforeLock.clear();
    // The builder's progress dialog takes the activation while it shows and
    // leaves no window active when it goes, unless a window manager hands it
    // back; shortcuts act only in an active window. The news that it went may
    // still be on its way, so a hidden active window counts as none. What the
    // user took to another program meanwhile stays there: what they type
    // there must not land in the script.
    const QWidget* active = QApplication::activeWindow();
    if (activeBeforeLock && !activationLeftProgram && (!active || !active->isVisible()))
        activateWindow();
}

void MainWindow::noteKeyboardOwner(QWidget*, QWidget* now)
{
    // The menu bar takes the focus while it is worked with the keyboard,
    // but no keys meant for the script.
    if (now && now != this && isAncestorOf(now) && now->focusPolicy() != Qt::NoFocus)
        keyboardOwner = now;
}

void MainWindow::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // A click on a part that takes no keys (the menu bar, a toolbar) gives
    // the focus to the window, and leaving the menu bar gives it back there;
    // keys typed next would go nowhere. A lock gives it back on unlocking.
    const bool fromClick = event->reason() == Qt::MouseFocusReason || event->reason() == Qt::MenuBarFocusReason;
    if (fromClick && !locked && keyboardOwner && keyboardOwner->isEnabled() && keyboardOwner->isVisible())
        keyboardOwner->setFocus(event->reason());
}

void MainWindow::noteActivation(QWindow* window)
{
    // A window of ours that closes takes the activation with it; one that
    // still shows has lost it to another program.
    activationLeftProgram = !window && lastActiveWindow && lastActiveWindow->isVisible();
    lastActiveWindow = window;
}

} // namespace GUI
} // namespace Ramifex
