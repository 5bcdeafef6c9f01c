#include "WindowFixture.h"

#include "Ramifex/GUI/PreviewWindow.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"

#include <QAction>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using Ramifex::GUI::MainWindow;
using Ramifex::GUI::PreviewWindow;
using RamifexTest::DialogAnswerer;
using RamifexTest::WindowFixture;

namespace {

QAction* menuEntry(MainWindow* window, const QString& menuTitle, const QString& text)
{
    for (QAction* menu : window->menuBar()->actions())
        if (menu->menu() && menu->text() == menuTitle)
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

QImage readImage(const QString& file)
{
    return QImageReader(file).read().convertToFormat(QImage::Format_RGB32);
}

QStringList buttonTexts(QWidget* widget)
{
    QStringList texts;
    for (QPushButton* button : widget->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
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
    QCOMPARE(readImage(view).size(), viewer->size());
    QVERIFY(fixture.log.infos().contains("Saved screenshot as: " + view));

    // A shown image is saved as it is, not the frame buffer behind it.
    const QImage shown = patternImage(viewer->width(), viewer->height());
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
    PreviewWindow preview(fixture.window, image);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QCOMPARE(buttonTexts(&preview), (QStringList{"Save as Bitmap...", "Close"}));
    auto* label = preview.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32), image);
    auto* scrollArea = preview.findChild<QScrollArea*>();
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
    QVERIFY(scrollArea->viewport()->width() >= 320 && scrollArea->viewport()->height() >= 200);
    // Both buttons sit at the left: the row's stretch takes the room beside them.
    const QList<QPushButton*> buttons = preview.findChildren<QPushButton*>();
    QCOMPARE(buttons.first()->x(), scrollArea->x());
    QVERIFY(buttons.last()->geometry().right() < preview.width() - 50);

    preview.findChildren<QPushButton*>().last()->click();
    QVERIFY(!preview.isVisible());
}

void TestRaytraceCommands::previewOfAnImageLargerThanTheScreenScrolls()
{
    WindowFixture fixture;
    const QSize available = fixture.window->screen()->availableGeometry().size();
    PreviewWindow preview(fixture.window, patternImage(available.width() + 500, available.height() + 400));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    QVERIFY(preview.width() <= available.width());
    QVERIFY(preview.height() <= available.height());
    auto* scrollArea = preview.findChild<QScrollArea*>();
    QVERIFY(scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(scrollArea->verticalScrollBar()->isVisible());
    QCOMPARE(scrollArea->widget()->size(), QSize(available.width() + 500, available.height() + 400));
}

void TestRaytraceCommands::previewSavesItsImage()
{
    WindowFixture fixture;
    const QImage image = patternImage(64, 48);
    PreviewWindow preview(fixture.window, image);
    preview.show();
    const QString file = fixture.path("preview.PNG");
    DialogAnswerer* answer = DialogAnswerer::chooseFile(file);
    preview.findChildren<QPushButton*>().first()->click();
    QVERIFY(answer->answered());
    QCOMPARE(readImage(file), image);
    QVERIFY(fixture.log.infos().contains("Saved screenshot as: " + file));
}

RAMIFEX_WINDOW_TEST_MAIN(TestRaytraceCommands)

#include "tst_raytracecommands.moc"
