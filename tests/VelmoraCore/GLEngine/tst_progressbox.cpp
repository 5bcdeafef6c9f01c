/*
 * Drives the progress box without any render behind it, by simulated clicks and by the calls a
 * renderer makes. A render brackets its work with startRunning and stopRunning and reports jobs
 * through setProgress; between them the button cancels, outside them it emits startPressed.
 */
#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using VelmoraCore::GLEngine::ProgressBox;

// The box a user clicks to start an in-viewer ray trace and to cancel one.
class TestProgressBox : public QObject {
    Q_OBJECT
private slots:
    void idleClickStartsARender();
    void cancelWhileRunning();
    void progressIsAPercentageOfJobs_data();
    void progressIsAPercentageOfJobs();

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

QTEST_MAIN(TestProgressBox)
#include "tst_progressbox.moc"
