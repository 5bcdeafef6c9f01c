/*
 * Checks how log calls reach the registered loggers and what the list widget logger makes of them.
 * A logger joins the shared Logger::loggers list when constructed and leaves it when destroyed, so
 * a test declares one on the stack, makes its log calls and inspects what arrived. The macros name
 * no logger, so a test's logger sees whatever is logged while it is alive. Open timings are not
 * tied to a logger either, so a test that starts one has to end it before it returns.
 */
#include <QListWidget>
#include <QtTest>
#include <memory>

#include "VelmoraCore/Logging/ListWidgetLogger.h"
#include "VelmoraCore/Logging/Logging.h"
#include "support/CapturingLogger.h"

using namespace VelmoraCore::Logging;
using RamifexTest::CapturingLogger;

// Lets LogLevel travel through QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope and before the first use.
Q_DECLARE_METATYPE(VelmoraCore::Logging::LogLevel)

namespace {

// Records which logger received a message, to check the order of delivery.
class OrderLogger : public Logger {
public:
    // The journal is held by reference so that several loggers can write into one list, which must
    // outlive them. The name inside the parentheses is the parameter, not the member.
    OrderLogger(QString name, QStringList& journal) : name(std::move(name)), journal(journal) {}
    void log(QString message, LogLevel) override { journal << name + ":" + message; }

private:
    QString name;
    QStringList& journal;
};

} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void callsSendTheirLevelAndTextUnchanged();
    void everyLoggerReceivesEveryMessageInRegistrationOrder();
    void destroyedLoggerIsUnregistered();
    void rowColourAndDockVisibility_data();
    void rowColourAndDockVisibility();
    void newestRowIsScrolledIntoView();
    void timingsNestAndReportTheirOwnText();
    void timingWithRepetitionsReportsPerRepetition();
    void endingTimingWithoutStartDoesNothing();
};

void TestLogging::callsSendTheirLevelAndTextUnchanged()
{
    CapturingLogger capture;
    DEBUG("d %1");
    INFO("i");
    WARNING("w ");
    CRITICAL("c");
    LOG("custom", TimingLevel);
    const QVector<CapturingLogger::Message>& got = capture.messages();
    // A wrong count returns from the test here, before the loop could index past the five expected
    // entries.
    QCOMPARE(got.size(), 5);
    const QVector<LogLevel> levels = {DebugLevel, InfoLevel, WarningLevel, CriticalLevel, TimingLevel};
    const QStringList texts = {"d %1", "i", "w ", "c", "custom"};
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].level, levels[i]);
        QCOMPARE(got[i].text, texts[i]);
    }
    QCOMPARE(int(InfoLevel), 3);
    QCOMPARE(int(WarningLevel), 4);
}

void TestLogging::everyLoggerReceivesEveryMessageInRegistrationOrder()
{
    // Declared ahead of the loggers, so it is destroyed after them.
    QStringList journal;
    OrderLogger first("first", journal);
    OrderLogger second("second", journal);
    INFO("a");
    WARNING("b");
    QCOMPARE(journal, QStringList({"first:a", "second:a", "first:b", "second:b"}));
}

void TestLogging::destroyedLoggerIsUnregistered()
{
    // The later counts are relative to this one, because other loggers may already be registered.
    const int before = Logger::loggers.size();
    CapturingLogger survivor;
    {
        CapturingLogger shortLived;
        QCOMPARE(Logger::loggers.size(), before + 2);
    }
    QCOMPARE(Logger::loggers.size(), before + 1);
    QVERIFY(Logger::loggers.contains(&survivor));
    INFO("after"); // must not reach the destroyed logger
    QCOMPARE(survivor.texts(), QStringList{"after"});
}

void TestLogging::rowColourAndDockVisibility_data()
{
    QTest::addColumn<LogLevel>("level");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("showsDock");
    QTest::newRow("debug") << DebugLevel << QColor(220, 220, 220) << false;
    QTest::newRow("timing") << TimingLevel << QColor(25, 255, 0) << true;
    QTest::newRow("info") << InfoLevel << QColor(255, 255, 255) << false;
    QTest::newRow("warning") << WarningLevel << QColor(255, 243, 73) << true;
    QTest::newRow("critical") << CriticalLevel << QColor(255, 2, 0) << true;
    // A value matching none of the five levels above gets the same grey as debug and leaves the
    // dock hidden.
    QTest::newRow("unknown") << LogLevel(9) << QColor(220, 220, 220) << false;
}

void TestLogging::rowColourAndDockVisibility()
{
    QFETCH(LogLevel, level);
    QFETCH(QColor, background);
    QFETCH(bool, showsDock);
    // A dock inside a window that is never shown: no native window is made,
    // yet the dock's own hidden flag shows what the logger did.
    QWidget window;
    // Declared after its parent so that it is destroyed first; the other way round, the window
    // would delete a stack object as its child.
    QWidget dock(&window);
    dock.hide(); // as after the user closed the Log dock
    ListWidgetLogger logger(&dock);
    QCOMPARE(logger.getListWidget()->parentWidget(), &dock);
    // An info row does not open the dock, so the final dock state comes from the second message.
    // It also moves the tested row to index 1, so colouring row 0 by mistake would show.
    LOG("first", InfoLevel);
    LOG("message", level);
    QListWidget* list = logger.getListWidget();
    QCOMPARE(list->count(), 2);
    QListWidgetItem* row = list->item(1);
    QCOMPARE(row->text(), QString("message"));
    QCOMPARE(row->background().color(), background);
    QCOMPARE(row->background().color().alpha(), 255);
    QCOMPARE(!dock.isHidden(), showsDock);
}

void TestLogging::newestRowIsScrolledIntoView()
{
    QWidget dock;
    ListWidgetLogger logger(&dock);
    QListWidget* list = logger.getListWidget();
    list->resize(200, 80); // never shown: the view scrolls by its geometry alone
    for (int i = 0; i < 200; ++i) {
        INFO(QString("row %1").arg(i));
        // Lets posted layout and scroll events run before the geometry is read.
        QCoreApplication::processEvents();
        // visualItemRect() answers in viewport coordinates, so it compares directly with the
        // viewport's rectangle. The row must fit in whole.
        const QRect row = list->visualItemRect(list->item(list->count() - 1));
        QVERIFY2(list->viewport()->rect().contains(row), qPrintable(QString("row %1 out of view").arg(i)));
    }
}

void TestLogging::timingsNestAndReportTheirOwnText()
{
    CapturingLogger capture;
    TIME("outer");
    TIME("parse");
    // Ends the innermost timing, "parse"; the next call ends "outer". Zero repetitions selects the
    // short report.
    TIME(0);
    TIME(0);
    const QStringList timing = capture.texts(TimingLevel);
    QCOMPARE(timing.size(), 4);
    QCOMPARE(timing[0], QString("outer"));
    QCOMPARE(timing[1], QString("parse"));
    // Exponent characters are allowed because so short an interval may print like 1e-06.
    QVERIFY2(QRegularExpression("^Time: [0-9.e+-]+s for parse$").match(timing[2]).hasMatch(), qPrintable(timing[2]));
    QVERIFY2(QRegularExpression("^Time: [0-9.e+-]+s for outer$").match(timing[3]).hasMatch(), qPrintable(timing[3]));
}

void TestLogging::timingWithRepetitionsReportsPerRepetition()
{
    CapturingLogger capture;
    TIME("loop");
    QTest::qSleep(30);
    TIME(3);
    const QString report = capture.texts(TimingLevel).last();
    const QRegularExpression pattern("^Time: ([0-9.]+)s for loop\\. 3 repetitions, ([0-9.]+)s per repetition\\.$");
    const QRegularExpressionMatch match = pattern.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    const double total = match.captured(1).toDouble();
    const double each = match.captured(2).toDouble();
    QVERIFY(total >= 0.03);
    // The average is taken in whole milliseconds: a total of 0.032 s becomes 32, integer division
    // by 3 gives 10, and the report says 0.01. Adding 0.5 keeps a product just below 32 from being
    // cut to 31.
    QVERIFY(qAbs(each - int(total * 1000 + 0.5) / 3 / 1000.0) < 1e-9);
}

void TestLogging::endingTimingWithoutStartDoesNothing()
{
    CapturingLogger capture;
    TIME(0);
    TIME(5);
    QVERIFY(capture.messages().isEmpty());
    // The unmatched ends must leave the timing state usable: this start logs its text and the end
    // logs a report, two messages in total.
    TIME("again");
    TIME(0);
    QCOMPARE(capture.messages().size(), 2);
}

QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
