#include "WindowFixture.h"

#include "Ramifex/GUI/PreviewWindow.h"
#include "support/ForeignWindow.h"
#include "support/RenderLook.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QAction>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWidgetAction>
#include <QWindow>
#include <QtTest>

#include <functional>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::PreviewWindow;
using RamifexTest::DialogAnswerer;
using RamifexTest::ForeignWindow;
using RamifexTest::RenderLook;
using RamifexTest::WindowFixture;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::ProgressBox;

namespace {

// Compares titles and texts whole, mnemonic ampersand included: "&Export" finds the menu, "Export"
// does not. Returns null when nothing matches, so a renamed entry shows up in the caller's check
// of the pointer.
QAction* menuEntry(MainWindow* window, const QString& menuTitle, const QString& text)
{
    // An action in the bar need not carry a submenu, hence the null test before its entries are
    // walked.
    for (QAction* menu : window->menuBar()->actions())
        if (menu->menu() && menu->text() == menuTitle)
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

// Neighbouring pixels differ in both directions, so a shifted, scaled or mirrored copy does not
// compare equal. The channels wrap at 256: pixel (300, 10) gets red 44, green 10 and blue 310 %
// 256 = 54.
QImage patternImage(int width, int height)
{
    // The same format that readImage() returns; QImage's comparison also looks at the format, not
    // just at the colours.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// Builds `script` in the current tab, as F5 does.
void build(WindowFixture& fixture, const QString& script)
{
    // The log is emptied last, so a test that reads the first log line afterwards gets the line of
    // its own command and not one from this build.
    fixture.editor()->setPlainText(script);
    fixture.window->render();
    fixture.log.clear();
}

// A red box beside the middle of the view, in front of a dark background.
const char* const litBox = "set background #202020\nset raytracer::samples 1\n{ s 5 } ";

// The background where nothing was hit, and somewhere a lit, red box.
bool showsShadedObject(const QImage& image)
{
    // Each comparison adds 0 or 1, giving a count of clearly red pixels; the background's red of
    // 32 stays below the bound of 100. More than one pixel in 200 must be lit: for 96x64 that is
    // 6144 / 200 = 30, so at least 31.
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qRed(image.pixel(x, y)) > 100 && qGreen(image.pixel(x, y)) < 60;
    return image.pixel(0, 0) == qRgb(0x20, 0x20, 0x20) && lit > image.width() * image.height() / 200;
}

// A file that is missing or cannot be decoded gives a null image, which then fails the caller's
// comparison. The conversion evens out the formats that different file types decode to.
QImage readImage(const QString& file)
{
    return QImageReader(file).read().convertToFormat(QImage::Format_RGB32);
}

// Keeps the order in which findChildren returns the buttons, so comparing the list checks their
// order as well as their labels.
QStringList buttonTexts(QWidget* widget)
{
    QStringList texts;
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

QAbstractButton* buildButton(MainWindow* window)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == "&Build System")
                return qobject_cast<QAbstractButton*>(bar->widgetForAction(action));
    return nullptr;
}

// Whatever a user could still set off: the enabled actions, with their
// shortcuts, and the enabled buttons. The progress box is what the user
// cancels with, and a toolbar's extension button only shows what did not
// fit on the toolbar (the progress box, on a narrow window).
QStringList liveCommands(MainWindow* window)
{
    ProgressBox* box = window->getProgressBox();
    QStringList live;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->isEnabled() && !qobject_cast<QWidgetAction*>(action))
            live << "action " + action->text() + " " + action->shortcut().toString();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isEnabled() && button != box->button && button->objectName() != "qt_toolbar_ext_button")
            live << "button " + button->text();
    return live;
}

// A scene whose render at the viewer's size takes far longer than a test.
const char* const slowScene = "set raytracer::samples 40\nbox\nsphere";

// Calls `during` once `start` has set a render running, then cancels the
// render; the scene must be slow enough to outlast the look. False when no
// render was seen running.
bool whileRendering(MainWindow* window, const std::function<void()>& start, const std::function<void()>& during)
{
    const RenderLook look(window->getProgressBox(), during);
    start();
    return look.looked();
}

// The same for one kind of render started from its menu entry; the final
// render's preview is closed when it shows.
bool duringARender(MainWindow* window, bool final, const std::function<void()>& during)
{
    if (final)
        new DialogAnswerer([](QWidget* preview) { preview->close(); }, 30000);
    QAction* entry = menuEntry(window, "&Render", final ? "&Raytrace (Final)" : "&Raytrace (in Window)");
    return whileRendering(window, [entry] { entry->trigger(); }, during);
}

// Drags the toolbar by its handle into the middle of the window, through
// the window's events as the display delivers them, where it floats.
bool dragOffTheWindow(MainWindow* window, QToolBar* bar)
{
    QWindow* handle = window->windowHandle();
    const int handleMiddle =
        bar->layout()->contentsMargins().left() + bar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent) / 2;
    const QPoint grip = bar->mapTo(window, QPoint(handleMiddle, bar->height() / 2));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // Off the toolbar's line first, or the drag only moves it along it.
    QTest::mouseMove(handle, grip + QPoint(0, bar->height() + 40));
    QTest::mouseMove(handle, window->rect().center());
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, window->rect().center());
    return QTest::qWaitFor([bar] { return bar->isFloating() && bar->isVisible(); });
}

// Whether the widget shows whole: inside its toolbar's rectangle, clear of
// the toolbar's extension button, and inside the screen.
bool showsWhole(QWidget* widget, QToolBar* bar)
{
    const QRect onBar(widget->mapTo(bar, QPoint(0, 0)), widget->size());
    auto* extension = bar->findChild<QWidget*>("qt_toolbar_ext_button");
    const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return widget->isVisible() && bar->rect().contains(onBar)
           && !(extension && extension->isVisible() && extension->geometry().intersects(onBar))
           && widget->screen()->geometry().contains(onScreen);
}

} // namespace

class TestRaytraceCommands : public QObject {
    Q_OBJECT
private slots:
    void saveAsBitmapWritesWhatTheViewerShows();
    void saveAsBitmapCancelledWritesNothing();
    void previewFitsAnImageThatFitsTheScreen();
    void previewOfAnImageLargerThanTheScreenScrolls();
    void previewSavesItsImage();
    void raytraceFinalShowsThePreview_data();
    void raytraceFinalShowsThePreview();
    void raytraceInWindowShowsTheImageUntilTheViewChanges();
    void renderLocksTheWindowButTheProgressBox();
    void refusedRenderLeavesTheWindowWorking_data();
    void refusedRenderLeavesTheWindowWorking();
    void noCommandActsDuringARender_data();
    void noCommandActsDuringARender();
    void closingDuringARenderIsRefusedWithANotice_data();
    void closingDuringARenderIsRefusedWithANotice();
    void commandsTriggeredFromCodeWaitForTheRender_data();
    void commandsTriggeredFromCodeWaitForTheRender();
    void rightClickOpensNoMenuDuringARender();
    void cancelShowsWholeAndItsToolBarStays_data();
    void cancelShowsWholeAndItsToolBarStays();
    void doubleClickOnTheStartButtonLeavesTheRenderRunning();
    void keyboardTakenByAnotherProgramStaysThere();
};

void TestRaytraceCommands::saveAsBitmapWritesWhatTheViewerShows()
{
    WindowFixture fixture;
    VelmoraCore::GLEngine::EngineWidget* viewer = fixture.window->getEngine();
    QAction* save = menuEntry(fixture.window, "&Export", "&Save as Bitmap...");
    QVERIFY(save && save->isEnabled());

    const QString view = fixture.path("view.png");
    DialogAnswerer* answer = DialogAnswerer::chooseFile(view);
    save->trigger();
    QVERIFY(answer->answered());
    QCOMPARE(answer->dialogText(), QString("Save Screenshot As..."));
    // The pixels of the 3D view are not known in advance, so just the size is compared here; the
    // second half of the test compares contents.
    QCOMPARE(readImage(view).size(), viewer->size());
    QVERIFY(fixture.log.infos().contains("Saved screenshot as: " + view));

    // A shown image is saved as it is, not the frame buffer behind it.
    const QImage shown = patternImage(viewer->width(), viewer->height());
    // The pattern has exactly the viewer's size, so it can come back from the file unscaled and be
    // compared pixel for pixel.
    viewer->setContentImage(shown);
    const QString image = fixture.path("shown.bmp");
    answer = DialogAnswerer::chooseFile(image);
    save->trigger();
    QVERIFY(answer->answered());
    QCOMPARE(readImage(image), shown);
}

void TestRaytraceCommands::saveAsBitmapCancelledWritesNothing()
{
    WindowFixture fixture;
    // reject() belongs to QDialog while the answerer hands over a QWidget, hence the cast; the
    // widget must really be a dialog.
    DialogAnswerer* cancel = new DialogAnswerer([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    fixture.window->makeScreenshot();
    QVERIFY(cancel->answered());
    QCOMPARE(fixture.log.infos().last(), QString("User cancelled save..."));
    QVERIFY(fixture.log.warnings().isEmpty());
}

void TestRaytraceCommands::previewFitsAnImageThatFitsTheScreen()
{
    WindowFixture fixture;
    const QImage image = patternImage(320, 200);
    // Declared after the fixture and therefore destroyed before it, while the window passed in
    // here still exists.
    PreviewWindow preview(fixture.window, image);
    preview.show();
    // Scroll bar visibility and widget positions mean something once the window has been laid out
    // and shown, so the checks wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QCOMPARE(buttonTexts(&preview), (QStringList{"Save as Bitmap...", "Close"}));
    auto* label = preview.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32), image);
    auto* scrollArea = preview.findChild<QScrollArea*>();
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
    // Together with the hidden scroll bars this shows that the whole 320x200 image is visible at
    // once.
    QVERIFY(scrollArea->viewport()->width() >= 320 && scrollArea->viewport()->height() >= 200);
    // Both buttons sit at the left: the row's stretch takes the room beside them.
    const QList<QPushButton*> buttons = preview.findChildren<QPushButton*>();
    QCOMPARE(buttons.first()->x(), scrollArea->x());
    QVERIFY(buttons.last()->geometry().right() < preview.width() - 50);

    // The last button is "Close", as the comparison of the button texts above has established.
    preview.findChildren<QPushButton*>().last()->click();
    QVERIFY(!preview.isVisible());
}

void TestRaytraceCommands::previewOfAnImageLargerThanTheScreenScrolls()
{
    WindowFixture fixture;
    // The image is sized from the real screen so that it is too large on whatever machine runs the
    // test: an available area of 1920x1080 gives an image of 2420x1480.
    const QSize available = fixture.window->screen()->availableGeometry().size();
    PreviewWindow preview(fixture.window, patternImage(available.width() + 500, available.height() + 400));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QVERIFY(preview.width() <= available.width());
    QVERIFY(preview.height() <= available.height());
    auto* scrollArea = preview.findChild<QScrollArea*>();
    QVERIFY(scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(scrollArea->verticalScrollBar()->isVisible());
    // The widget inside the scroll area keeps the full image size, so the picture is scrolled and
    // not shrunk to fit.
    QCOMPARE(scrollArea->widget()->size(), QSize(available.width() + 500, available.height() + 400));
}

void TestRaytraceCommands::previewSavesItsImage()
{
    WindowFixture fixture;
    const QImage image = patternImage(64, 48);
    PreviewWindow preview(fixture.window, image);
    preview.show();
    // The upper-case suffix has to lead to a readable file too.
    const QString file = fixture.path("preview.PNG");
    DialogAnswerer* answer = DialogAnswerer::chooseFile(file);
    preview.findChildren<QPushButton*>().first()->click();
    QVERIFY(answer->answered());
    QCOMPARE(readImage(file), image);
    QVERIFY(fixture.log.infos().contains("Saved screenshot as: " + file));
}

void TestRaytraceCommands::raytraceFinalShowsThePreview_data()
{
    QTest::addColumn<QString>("setting");
    // The viewer's size is not known until a window exists, so a row just says which size to
    // expect and the test works it out later.
    QTest::addColumn<bool>("viewerSize");
    QTest::newRow("no size setting: the viewer's size") << "" << true;
    QTest::newRow("size setting") << "set raytracer::size [96x64]\n" << false;
}

void TestRaytraceCommands::raytraceFinalShowsThePreview()
{
    QFETCH(QString, setting);
    QFETCH(bool, viewerSize);
    WindowFixture fixture;
    // litBox ends with a transformation that still needs an object, so "box" has to come directly
    // after it; the size setting goes in front as a line of its own.
    build(fixture, setting + litBox + "box");
    QAction* final = menuEntry(fixture.window, "&Render", "&Raytrace (Final)");
    QVERIFY(final && final->isEnabled());

    // Filled in by reference while the preview is open inside trigger(), and checked after it has
    // closed.
    QImage shown;
    bool windowUsable = false;
    auto* answer = new DialogAnswerer([&](QWidget* dialog) {
        auto* preview = qobject_cast<PreviewWindow*>(dialog);
        // The check macros return from the lambda, not from the test. If one fails here, the image
        // stays null and the size comparison further down fails as well.
        QVERIFY2(preview, "the preview window was expected");
        QCOMPARE(preview->parentWidget(), static_cast<QWidget*>(fixture.window));
        shown = preview->findChild<QLabel*>()->pixmap(Qt::ReturnByValue).toImage();
        windowUsable = fixture.window->menuBar()->isEnabled() && fixture.editor()->isEnabled();
        preview->close();
    });
    final->trigger();
    QVERIFY(answer->answered());

    // Can be the first line because build() emptied the log.
    QCOMPARE(fixture.log.infos().first(),
             QString("Hint: use the 'set raytracer::size [0x800]' command to set the dimensions. use 'set "
                     "raytracer::samples 10' to control quality."));
    const QSize expected = viewerSize ? fixture.window->getEngine()->size() : QSize(96, 64);
    QCOMPARE(shown.size(), expected);
    QVERIFY(showsShadedObject(shown));
    // The window is unlocked before the preview opens; the viewer keeps its 3D view.
    QVERIFY(windowUsable);
    QVERIFY(!fixture.window->getEngine()->isShowingImage());
    // The preview was modal; once trigger() has returned, no modal window may be left to block the
    // main window.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestRaytraceCommands::raytraceInWindowShowsTheImageUntilTheViewChanges()
{
    WindowFixture fixture;
    EngineWidget* viewer = fixture.window->getEngine();
    // The size setting is for the final picture only.
    build(fixture, QString("set raytracer::size [96x64]\n") + litBox + "box");
    QAction* inWindow = menuEntry(fixture.window, "&Render", "&Raytrace (in Window)");
    QVERIFY(inWindow && inWindow->isEnabled());

    inWindow->trigger();
    QVERIFY(viewer->isShowingImage());
    // Taken before saving, so the file can be compared with what the viewer showed at that moment.
    const QImage traced = viewer->getScreenShot();
    QCOMPARE(traced.size(), viewer->size());
    QVERIFY(showsShadedObject(traced));
    QVERIFY(fixture.log.infos().contains("Using progressive stratification (renders 1 ray layer at a time)"));

    // Save as Bitmap saves the ray-traced picture...
    const QString file = fixture.path("traced.png");
    DialogAnswerer* answer = DialogAnswerer::chooseFile(file);
    menuEntry(fixture.window, "&Export", "&Save as Bitmap...")->trigger();
    QVERIFY(answer->answered());
    QCOMPARE(readImage(file), traced.convertToFormat(QImage::Format_RGB32));

    // ...until the view is turned, which returns to the 3D view.
    viewer->requireRedraw();
    QVERIFY(!viewer->isShowingImage());

    // The progress box's button starts the same command.
    ProgressBox* box = fixture.window->getProgressBox();
    QVERIFY(box->isEnabled() && box->button->isEnabled());
    // Without this the message from the menu command would still be in the log and would satisfy
    // the check after the click.
    fixture.log.clear();
    box->button->click();
    QVERIFY(viewer->isShowingImage());
    QVERIFY(fixture.log.infos().contains("Using progressive stratification (renders 1 ray layer at a time)"));
    // The click returns after the render has finished, so the box must be back in its idle state
    // with its original button text.
    QVERIFY(!box->running);
    QCOMPARE(box->button->text(), QString("Raytrace (in Window)"));
}

void TestRaytraceCommands::refusedRenderLeavesTheWindowWorking_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("final") << "&Raytrace (Final)";
    QTest::newRow("in the window") << "&Raytrace (in Window)";
}

void TestRaytraceCommands::refusedRenderLeavesTheWindowWorking()
{
    QFETCH(QString, command);
    WindowFixture fixture;
    // One box over 400^3 cells: its grid would take more memory than it may.
    build(fixture, "set raytracer::voxel-steps 400\nbox");
    QObject owner;
    auto* preview = new DialogAnswerer([](QWidget* dialog) { dialog->close(); }, 5000, &owner);
    menuEntry(fixture.window, "&Render", command)->trigger();
    QVERIFY2(!preview->answered(), "a refused render shows no preview");
    QCOMPARE(fixture.log.warnings().filter("Not ray tracing: the voxel grid of 400 x 400 x 400 cells").size(), 1);
    QVERIFY(!fixture.window->getEngine()->isShowingImage());
    QVERIFY(!fixture.window->getProgressBox()->running);
    QVERIFY(fixture.window->menuBar()->isEnabled() && fixture.editor()->isEnabled());
    QVERIFY(menuEntry(fixture.window, "&Render", command)->isEnabled());
}

void TestRaytraceCommands::renderLocksTheWindowButTheProgressBox()
{
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    // Many layers, so that the render is still running when the checks run;
    // from a saved file, so that nothing but the render holds up a close.
    window->loadFile(fixture.write("slow.vxl", "set raytracer::samples 40\nbox\nsphere"));
    window->render();
    fixture.log.clear();
    const int objects = window->getEngine()->getObjects().size();
    ProgressBox* box = window->getProgressBox();

    // Looked at while the render runs; a failed check must not keep the
    // render from being cancelled, so the checks come afterwards.
    struct During {
        bool seen = false;
        bool running = false;
        QString buttonText;
        bool boxUsable = false;
        bool restLocked = false;
        bool closed = true;
        int objectsAfterF5 = -1;
        bool escapeKeptNormal = false;
        bool escapeLeftFullScreen = false;
        bool dropRefused = false;
    } during;
    QVERIFY(whileRendering(window, [window] { window->raytraceProgressive(); }, [&] {
        during.seen = true;
        during.running = box->running;
        during.buttonText = box->button->text();
        during.boxUsable = box->isEnabled() && box->button->isEnabled();
        during.restLocked = !window->menuBar()->isEnabled() && !fixture.editor()->isEnabled();
        for (QToolBar* bar : window->findChildren<QToolBar*>())
            during.restLocked = during.restLocked && bar->isEnabled() == bar->isAncestorOf(box);
        // Closing waits for the render; so does a build from the keyboard.
        during.closed = window->close() || !window->isVisible();
        // Escape would hide the Cancel in full screen; from there it brings
        // it back.
        QTest::keyClick(window, Qt::Key_Escape);
        during.escapeKeptNormal = !window->isFullScreenEnabled();
        window->toggleFullScreen();
        QTest::keyClick(window, Qt::Key_F5);
        QTest::keyClick(window, Qt::Key_Escape);
        during.escapeLeftFullScreen = !window->isFullScreenEnabled();
        during.objectsAfterF5 = window->getEngine()->getObjects().size();
        // A dropped file would open as Open does, which is off.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(fixture.path("slow.vxl"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(window, &enter);
        during.dropRefused = !enter.isAccepted();
    }));

    QVERIFY(during.seen);
    QVERIFY(during.running);
    QCOMPARE(during.buttonText, QString("Cancel"));
    QVERIFY(during.boxUsable);
    QVERIFY(during.restLocked);
    QVERIFY(!during.closed);
    QCOMPARE(during.objectsAfterF5, objects);
    QVERIFY(during.escapeKeptNormal);
    QVERIFY(during.escapeLeftFullScreen);
    QVERIFY(during.dropRefused);
    QVERIFY(!box->running);
    QVERIFY(window->menuBar()->isEnabled() && fixture.editor()->isEnabled());
    QVERIFY(fixture.log.infos().filter("Build done").isEmpty());
    QVERIFY(window->getEngine()->isShowingImage());
    QVERIFY(window->close());
}

void TestRaytraceCommands::noCommandActsDuringARender_data()
{
    QTest::addColumn<bool>("final");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("byButton"); // else by the F5 key
    for (bool final : {false, true}) {
        const QByteArray render = final ? "final render, " : "render in window, ";
        QTest::newRow(render + "F5") << final << false << false;
        QTest::newRow(render + "F5 in full screen") << final << true << false;
        QTest::newRow(render + "Build toolbar button") << final << false << true;
    }
}

// A build during a render deletes the objects that the render's workers
// read. Nothing but Cancel acts while the render runs, and afterwards every
// command acts again, with the keyboard where it was.
void TestRaytraceCommands::noCommandActsDuringARender()
{
    QFETCH(bool, final);
    QFETCH(bool, fullScreen);
    QFETCH(bool, byButton);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    QAction* exportAction = menuEntry(window, "&Export", "&Template Export...");
    exportAction->setEnabled(false); // stays so: the lock gives back what it took
    const QStringList liveBefore = liveCommands(window);
    if (fullScreen)
        window->toggleFullScreen();
    fixture.editor()->setFocus();
    const QList<VelmoraCore::GLEngine::Object3D*> scene = window->getEngine()->getObjects();
    auto askForBuild = [&] {
        if (byButton)
            QTest::mouseClick(buildButton(window), Qt::LeftButton);
        else
            QTest::keyClick(window, Qt::Key_F5);
    };

    QStringList liveDuring;
    int buildsDuring = -1;
    QVERIFY(duringARender(window, final, [&] {
        liveDuring = liveCommands(window);
        askForBuild();
        buildsDuring = fixture.log.infos().filter("Random seed: ").size();
    }));
    QCOMPARE(liveDuring.join(", "), QString());
    QCOMPARE(buildsDuring, 0);
    QCOMPARE(window->getEngine()->getObjects(), scene);

    QCOMPARE(liveCommands(window).join(", "), liveBefore.join(", "));
    QVERIFY(!exportAction->isEnabled());
    QCOMPARE(window->focusWidget(), static_cast<QWidget*>(fixture.editor()));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    askForBuild();
    QCOMPARE(fixture.log.infos().filter("Random seed: ").size(), 1);
}

void TestRaytraceCommands::closingDuringARenderIsRefusedWithANotice_data()
{
    QTest::addColumn<bool>("final");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("render in window") << false << false;
    QTest::newRow("render in window, full screen") << false << true;
    QTest::newRow("final render") << true << false;
    QTest::newRow("final render, full screen") << true << true;
}

// The render's workers read the scene until the render ends, so the window
// stays; the user learns why, and sees the Cancel, also from full screen.
// Afterwards closing works as ever, unsaved tabs asked about.
void TestRaytraceCommands::closingDuringARenderIsRefusedWithANotice()
{
    QFETCH(bool, final);
    QFETCH(bool, fullScreen);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    if (fullScreen)
        window->toggleFullScreen();

    bool closed = true;
    QString notice;
    bool noticeAndCancelInView = false;
    QVERIFY(duringARender(window, final, [&] {
        closed = window->close() || !window->isVisible();
        notice = window->statusBar()->currentMessage();
        noticeAndCancelInView = window->statusBar()->isVisible() && window->getProgressBox()->isVisible();
    }));
    QVERIFY(!closed);
    QCOMPARE(notice, QString("A render is running: cancel it to close."));
    QVERIFY(noticeAndCancelInView);
    QVERIFY(window->statusBar()->currentMessage() != notice);

    DialogAnswerer* keep = DialogAnswerer::clickButton("Cancel");
    QVERIFY(!window->close());
    QVERIFY(keep->answered());
    QCOMPARE(fixture.editor()->toPlainText(), QString(slowScene));
    DialogAnswerer* discard = DialogAnswerer::clickButton("OK");
    QVERIFY(window->close());
    QVERIFY(discard->answered());
}

void TestRaytraceCommands::commandsTriggeredFromCodeWaitForTheRender_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("build") << "&Render" << "&Build System" << QByteArray("render");
    QTest::newRow("render in window") << "&Render" << "&Raytrace (in Window)" << QByteArray("raytraceProgressive");
    QTest::newRow("final render") << "&Render" << "&Raytrace (Final)" << QByteArray("raytrace");
    QTest::newRow("template export") << "&Export" << "&Template Export..." << QByteArray("templateExport");
    QTest::newRow("template render to a file") << "" << "" << QByteArray("templateRenderToFile");
    QTest::newRow("OBJ export") << "&Export" << "Obj Export..." << QByteArray("exportToObj");
    QTest::newRow("new") << "&File" << "&New" << QByteArray("newFile");
    QTest::newRow("open") << "&File" << "&Open..." << QByteArray("open");
    QTest::newRow("save") << "&File" << "&Save" << QByteArray("save");
    QTest::newRow("save as") << "&File" << "Save &As..." << QByteArray("saveAs");
    QTest::newRow("recent file") << "&File" << "&1 Default.vxl" << QByteArray("openFile");
    QTest::newRow("close tab") << "&File" << "&Close Tab" << QByteArray("closeTab");
    QTest::newRow("example") << "&Examples" << "A.vxl" << QByteArray("openFile");
}

// A switched-off action still emits its signal when code triggers it, and
// code may call the command's slot itself; a build then would free the
// scene that the render's workers read, a second render would run inside
// the first, a dialog would open over it.
void TestRaytraceCommands::commandsTriggeredFromCodeWaitForTheRender()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QByteArray, slot);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    QAction* action = entry.isEmpty() ? nullptr : menuEntry(window, menu, entry);
    QVERIFY(entry.isEmpty() || action);
    const QStringList liveBefore = liveCommands(window);
    const QList<VelmoraCore::GLEngine::Object3D*> scene = window->getEngine()->getObjects();
    const int tabs = window->getTabInfo().size();

    DialogAnswerer dialog([](QWidget* shown) { shown->close(); }, 30000);
    QStringList logged{"<not triggered>"};
    QVERIFY(duringARender(window, false, [&] {
        const int before = fixture.log.messages().size();
        if (action)
            action->trigger();
        QVERIFY(QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection));
        logged.clear();
        for (const auto& message : fixture.log.messages().mid(before))
            logged << message.text;
    }));
    QCOMPARE(logged.join(" | "), QString());
    QVERIFY2(!dialog.answered(), qPrintable(dialog.dialogText()));
    QCOMPARE(window->getEngine()->getObjects(), scene);
    QCOMPARE(window->getTabInfo().size(), tabs);
    QCOMPARE(liveCommands(window).join(", "), liveBefore.join(", "));
}

// The menu of the window's toolbars and docks would hold every entry greyed,
// and the click on Cancel would only close it.
void TestRaytraceCommands::rightClickOpensNoMenuDuringARender()
{
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    ProgressBox* box = window->getProgressBox();
    // Clicks through the window as the display delivers them, which is
    // where a right click becomes a request for a context menu.
    auto click = [window](QWidget* widget, Qt::MouseButton button) {
        QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier,
                          widget->mapTo(window, widget->rect().center()));
    };
    click(box, Qt::RightButton);
    QVERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();

    bool menuShown = true;
    bool cancelled = false;
    QVERIFY(duringARender(window, false, [&] {
        click(box->progressBar, Qt::RightButton);
        menuShown = QApplication::activePopupWidget() != nullptr;
        click(box->button, Qt::LeftButton);
        cancelled = box->canceled;
    }));
    QVERIFY(!menuShown);
    QVERIFY(cancelled);
}

void TestRaytraceCommands::cancelShowsWholeAndItsToolBarStays_data()
{
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("closedByTheUser");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("fromFullScreen");
    QTest::newRow("floating") << true << false << 1024 << false;
    QTest::newRow("docked in a narrow window") << false << false << 800 << false;
    QTest::newRow("docked in the narrowest window") << false << false << 1 << false;
    QTest::newRow("closed by the user") << false << true << 1024 << false;
    QTest::newRow("narrowest, back from full screen") << false << false << 1 << true;
}

// Floating, the Render toolbar is a window of its own, as big as it was
// when it left the window; docked in a narrow window, it keeps what does
// not fit behind its extension button; the user may have closed it; and
// full screen hides it until Escape. Cancel must show whole in each, and
// neither a drag nor the window manager's close may take it away.
void TestRaytraceCommands::cancelShowsWholeAndItsToolBarStays()
{
    QFETCH(bool, floating);
    QFETCH(bool, closedByTheUser);
    QFETCH(int, windowWidth);
    QFETCH(bool, fromFullScreen);
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    window->resize(windowWidth, window->height());
    build(fixture, slowScene);
    ProgressBox* box = window->getProgressBox();
    auto* bar = qobject_cast<QToolBar*>(box->parentWidget());
    QVERIFY(bar);
    if (floating)
        QVERIFY(dragOffTheWindow(window, bar));
    if (closedByTheUser)
        bar->hide();
    const bool shownBefore = floating || (windowWidth > 1000 && !closedByTheUser);
    QTRY_COMPARE(box->isVisible(), shownBefore);
    if (fromFullScreen)
        window->toggleFullScreen();

    bool cancelWhole = false;
    bool closed = true;
    bool held = false;
    QString notice;
    QVERIFY(duringARender(window, false, [&] {
        if (fromFullScreen)
            QTest::keyClick(window, Qt::Key_Escape);
        cancelWhole = QTest::qWaitFor([&] { return showsWhole(box->button, bar); });
        closed = bar->close() || !bar->isVisible();
        notice = window->statusBar()->currentMessage();
        held = bar->isFloating() == floating;
        for (QToolBar* other : window->findChildren<QToolBar*>())
            held = held && !other->isMovable() && !other->isFloatable();
    }));
    QVERIFY(cancelWhole);
    QVERIFY(!closed);
    QCOMPARE(notice, QString("A render is running: cancel it to close."));
    QVERIFY(held);
    for (QToolBar* other : window->findChildren<QToolBar*>())
        QVERIFY(other->isMovable() && other->isFloatable());
    QTRY_COMPARE(box->isVisible(), shownBefore);
    QCOMPARE(bar->isHidden(), closedByTheUser);
    QVERIFY(bar->close());
}

// The second click of a double click on "Raytrace (in Window)" lands on the
// same button, which reads Cancel by then.
void TestRaytraceCommands::doubleClickOnTheStartButtonLeavesTheRenderRunning()
{
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    ProgressBox* box = window->getProgressBox();
    QPushButton* button = box->button;
    // As the display stamps them; the render delivers the second click
    // only when it next serves events, long after it was made.
    auto send = [button](QEvent::Type type, ulong time) {
        const QPoint centre = button->rect().center();
        QMouseEvent event(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(button, &event);
    };
    bool stillRunning = false;
    const RenderLook look(box, [&] {
        send(QEvent::MouseButtonDblClick, 1150);
        send(QEvent::MouseButtonRelease, 1200);
        stillRunning = box->running && !box->canceled;
    });
    send(QEvent::MouseButtonPress, 1000);
    send(QEvent::MouseButtonRelease, 1050);
    QVERIFY(look.looked());
    QVERIFY(stillRunning);
}

// When a render ends, the window wins the keyboard back from the builder's
// progress dialog only; one that the user gave to another program meanwhile
// stays there, or what they type there would land in the script.
void TestRaytraceCommands::keyboardTakenByAnotherProgramStaysThere()
{
    WindowFixture fixture;
    MainWindow* window = fixture.window;
    build(fixture, slowScene);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    ForeignWindow other;
    QVERIFY(other.isOpen());

    bool taken = false;
    bool windowHeardOfIt = false;
    QVERIFY(duringARender(window, false, [&] {
        taken = other.takeFocus();
        other.tellNewerTime(window->winId());
        windowHeardOfIt = QTest::qWaitFor([] { return !QApplication::activeWindow(); });
    }));
    QVERIFY(taken);
    QVERIFY(windowHeardOfIt);
    QVERIFY(other.hasFocus());
    QVERIFY(!QApplication::activeWindow());
}

RAMIFEX_WINDOW_TEST_MAIN(TestRaytraceCommands)

#include "tst_raytracecommands.moc"
