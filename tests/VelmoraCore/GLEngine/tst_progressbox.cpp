#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using VelmoraCore::GLEngine::ProgressBox;

namespace {

// A left click whose press comes at `time` on the mouse events' clock, as
// the display stamps it; a second press within the double-click interval
// arrives as a double click.
void clickAt(QPushButton* button, ulong time, QEvent::Type pressType = QEvent::MouseButtonPress)
{
    const QPoint centre = button->rect().center();
    const QPoint global = button->mapToGlobal(centre);
    QMouseEvent press(pressType, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(time);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(time + 20);
    QApplication::sendEvent(button, &release);
}

} // namespace

// The box a user clicks to start an in-viewer ray trace and to cancel one.
class TestProgressBox : public QObject {
    Q_OBJECT
private slots:
    void idleClickStartsARender();
    void cancelWhileRunning();
    void progressIsAPercentageOfJobs_data();
    void progressIsAPercentageOfJobs();
    void runningTakesNoMoreRoomThanIdle();
    void pressSoonAfterAStartOrACancelBelongsToIt();

private:
    // A failing check returns from this helper only; the calling test goes on.
    static void verifyIdle(const ProgressBox& box)
    {
        QCOMPARE(box.button->text(), QString("Raytrace (in Window)"));
        QVERIFY(box.button->isEnabled());
        QVERIFY(!box.running);
        QVERIFY(box.progressBar->isHidden());
        QCOMPARE(box.progressBar->value(), 0);
    }
};

void TestProgressBox::idleClickStartsARender()
{
    ProgressBox box(nullptr);
    box.show();
    verifyIdle(box);
    QSignalSpy started(&box, &ProgressBox::startPressed);
    QTest::mouseClick(box.button, Qt::LeftButton);
    QCOMPARE(started.count(), 1);
    QVERIFY(!box.canceled);
    // The click alone leaves the box idle: whoever receives startPressed has to call startRunning.
    verifyIdle(box);
}

void TestProgressBox::cancelWhileRunning()
{
    QWidget window;
    auto* box = new ProgressBox(&window);
    window.show();
    QSignalSpy started(box, &ProgressBox::startPressed);
    // The rest of the window is disabled while a render runs.
    box->setEnabled(false);

    box->startRunning();
    QVERIFY(box->isEnabled());
    QCOMPARE(box->button->text(), QString("Cancel"));
    QVERIFY(box->progressBar->isVisible());
    box->setProgress(3, 8);
    // 3 x 100 / 8 is 37.5, cut to 37.
    QCOMPARE(box->progressBar->value(), 37);

    QTest::mouseClick(box->button, Qt::LeftButton);
    QVERIFY(box->canceled);
    QVERIFY(!box->button->isEnabled());
    QCOMPARE(started.count(), 0);
    box->setProgress(7, 8);
    // After Cancel the bar is frozen; 7 of 8 would have shown 87.
    QCOMPARE(box->progressBar->value(), 37);

    box->stopRunning();
    verifyIdle(*box);
    // The flag outlives stopRunning, so a finished render can still be told from a canceled one;
    // the next startRunning clears it.
    QVERIFY(box->canceled);
    box->startRunning();
    QVERIFY(!box->canceled);
}

void TestProgressBox::progressIsAPercentageOfJobs_data()
{
    QTest::addColumn<int>("completed");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("none") << 0 << 64 << 0;
    QTest::newRow("truncated") << 2 << 3 << 66;
    QTest::newRow("all") << 64 << 64 << 100;
    // 30000000 x 100 is 3000000000, above the largest 32-bit int, 2147483647.
    QTest::newRow("many jobs without overflow") << 30000000 << 40000000 << 75;
    QTest::newRow("no jobs") << 0 << 0 << 0;
}

void TestProgressBox::progressIsAPercentageOfJobs()
{
    QFETCH(int, completed);
    QFETCH(int, total);
    QFETCH(int, percent);
    ProgressBox box(nullptr);
    box.startRunning();
    box.setProgress(completed, total);
    QCOMPARE(box.progressBar->value(), percent);
}

// On a toolbar that holds the idle box and no more, a box that grew when
// running would hide its Cancel. Layouts give the box what its layout item
// asks for; running, Cancel must show whole within it, beside the bar.
void TestProgressBox::runningTakesNoMoreRoomThanIdle()
{
    ProgressBox box(nullptr);
    box.show();
    const QSize idle = QWidgetItem(&box).sizeHint();
    box.startRunning();
    box.setProgress(1, 2);
    box.layout()->activate();
    const QSize running = QWidgetItem(&box).sizeHint();
    QVERIFY2(running.width() <= idle.width() && running.height() <= idle.height(),
             qPrintable(QString("idle %1x%2, running %3x%4")
                            .arg(idle.width())
                            .arg(idle.height())
                            .arg(running.width())
                            .arg(running.height())));
    box.resize(running);
    box.layout()->activate();
    QVERIFY(box.rect().contains(box.button->geometry()));
    QVERIFY(box.rect().contains(box.progressBar->geometry()));
    QVERIFY(box.button->width() >= box.button->sizeHint().width());
    QVERIFY(!box.button->geometry().intersects(box.progressBar->geometry()));
}

// A double click on the start button would cancel the render it started,
// and one on Cancel would start the next render.
void TestProgressBox::pressSoonAfterAStartOrACancelBelongsToIt()
{
    ProgressBox box(nullptr);
    box.show();
    QSignalSpy started(&box, &ProgressBox::startPressed);
    // A render starts when the box asks for one.
    connect(&box, &ProgressBox::startPressed, &box, &ProgressBox::startRunning);
    const ulong interval = ulong(QApplication::doubleClickInterval());

    const ulong start = 1000;
    clickAt(box.button, start);
    QCOMPARE(started.count(), 1);
    QVERIFY(box.running);
    clickAt(box.button, start + interval / 2, QEvent::MouseButtonDblClick);
    QVERIFY(!box.canceled);
    QVERIFY(box.button->isEnabled());
    clickAt(box.button, start + interval / 2 + 20, QEvent::MouseButtonPress);
    QVERIFY(!box.canceled);

    // Counted from the release that started it.
    const ulong cancel = start + 20 + interval;
    clickAt(box.button, cancel);
    QVERIFY(box.canceled);
    box.stopRunning();
    clickAt(box.button, cancel + interval / 2, QEvent::MouseButtonDblClick);
    QCOMPARE(started.count(), 1);
    clickAt(box.button, cancel + 20 + interval);
    QCOMPARE(started.count(), 2);
}

QTEST_MAIN(TestProgressBox)
#include "tst_progressbox.moc"
