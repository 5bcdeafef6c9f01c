/*
 * Checks the logging macros, the shared registry of loggers, the list widget that displays the log
 * and the nested timings. Loggers join Logger::loggers for as long as they live, so a test
 * constructs one, logs through the macros and reads what arrived. For the view, ShownLog places
 * the list in a dock of a shown window, PaintedRows notes which rows get painted and
 * MeasureCountingStyle counts size requests, which lets scrolling and layout cost be judged from
 * outside. An open timing outlives the statement that starts it, so a test has to end as many
 * timings as it starts.
 */
#include <QDockWidget>
#include <QListWidget>
#include <QMainWindow>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QtTest>
#include <memory>

#include "VelmoraCore/Logging/ListWidgetLogger.h"
#include "VelmoraCore/Logging/Logging.h"
#include "support/CapturingLogger.h"

using namespace VelmoraCore::Logging;
using RamifexTest::CapturingLogger;

// Lets QTest::addColumn and QFETCH carry a LogLevel inside a QVariant. The macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(VelmoraCore::Logging::LogLevel)

namespace {

// Records which logger received a message, to check the order of delivery.
class OrderLogger : public Logger {
public:
    OrderLogger(QString name, QStringList& journal) : name(std::move(name)), journal(journal) {}
    void log(QString message, LogLevel) override { journal << name + ":" + message; }

private:
    QString name;
    // A reference shared by several loggers, so that their entries interleave in one list. The
    // list has to be declared before the loggers and outlive them.
    QStringList& journal;
};

// Counts the rows whose text the style measures.
class MeasureCountingStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        // The style is also asked for the sizes of other contents; those pass through uncounted.
        if (type == CT_ItemViewItem)
            ++measuredRows;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // Mutable because the style is asked through a const method.
    mutable int measuredRows = 0;
};

// Notes the rows that the list paints.
class PaintedRows : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A set, so a row painted several times still counts as one entry.
        rows.insert(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }

    mutable QSet<int> rows;
};

// The log in the bottom dock of a shown main window, as the program has it.
class ShownLog {
public:
    // The list does not take ownership of a style or a delegate, so `listStyle` must outlive this
    // object, just as `painted` does. Both are set before the window is shown, so the first layout
    // and paint already go through them.
    explicit ShownLog(QStyle* listStyle = nullptr)
    {
        window.setCentralWidget(new QWidget());
        dock = new QDockWidget(&window);
        logger = std::make_unique<ListWidgetLogger>(dock);
        if (listStyle)
            list()->setStyle(listStyle);
        list()->setItemDelegate(&painted);
        dock->setWidget(list());
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        window.resize(600, 400);
        window.show();
    }

    QListWidget* list() const { return logger->getListWidget(); }

    // For an empty list this looks for row -1, which no paint can have inserted, so the answer is
    // false.
    bool paintedNewestRow() const { return painted.rows.contains(list()->count() - 1); }

    // Logs `count` messages, letting the events through after every `burst`
    // of them (never when `burst` is 0).
    static void logInBursts(int count, int burst)
    {
        // With 999 messages and a burst of 100, events run after messages 100, 200 and so on up to
        // 900. The last 99 stay pending until the caller lets events through.
        for (int i = 0; i < count; ++i) {
            INFO(QString("line %1").arg(i));
            if (burst > 0 && (i + 1) % burst == 0)
                QCoreApplication::processEvents();
        }
    }

    PaintedRows painted; // outlives the list that paints with it
    QMainWindow window;
    // Owned by the window, its Qt parent.
    QDockWidget* dock;
    // Declared last and so destroyed first, while the window still holds the dock that the logger
    // was given.
    std::unique_ptr<ListWidgetLogger> logger;
};

} // namespace

// Qt Test runs these slots in the order of declaration. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row.
class TestLogging : public QObject {
    Q_OBJECT
private slots:
    void callsSendTheirLevelAndTextUnchanged();
    void everyLoggerReceivesEveryMessageInRegistrationOrder();
    void destroyedLoggerIsUnregistered();
    void rowColourAndDockVisibility_data();
    void rowColourAndDockVisibility();
    void newestRowIsScrolledIntoView();
    void newestRowIsInViewWhenTheShownLogIsPainted_data();
    void newestRowIsInViewWhenTheShownLogIsPainted();
    void aBurstMeasuresOnlyItsOwnRows();
    void rowsHaveTheSizesOfAPlainList();
    void timingsNestAndReportTheirOwnText();
    void timingWithRepetitionsReportsPerRepetition();
    void endingTimingWithoutStartDoesNothing();
};

void TestLogging::callsSendTheirLevelAndTextUnchanged()
{
    CapturingLogger capture;
    // The placeholder here and the trailing space in the warning would show up a logger call that
    // formats or trims its text.
    DEBUG("d %1");
    INFO("i");
    WARNING("w ");
    CRITICAL("c");
    LOG("custom", TimingLevel);
    const QVector<CapturingLogger::Message>& got = capture.messages();
    // The count is compared first because the loop below indexes both expected lists by the number
    // of messages received; a failed QCOMPARE leaves the function.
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
    QStringList journal;
    OrderLogger first("first", journal);
    OrderLogger second("second", journal);
    INFO("a");
    WARNING("b");
    // One message reaches both loggers before the next one is sent, so the entries alternate
    // instead of being grouped by logger.
    QCOMPARE(journal, QStringList({"first:a", "second:a", "first:b", "second:b"}));
}

void TestLogging::destroyedLoggerIsUnregistered()
{
    // Sizes are compared with this starting count, so the test does not depend on the registry
    // being empty when it begins.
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
    // A value that matches no named level is expected to get the same grey as debug and to leave
    // the dock hidden.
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
    QWidget dock(&window);
    dock.hide(); // as after the user closed the Log dock
    ListWidgetLogger logger(&dock);
    QCOMPARE(logger.getListWidget()->parentWidget(), &dock);
    // An info message leaves the dock hidden, so the visibility checked below comes from `level`
    // alone. It also makes the checked row the second one, which shows that new rows go to the
    // end.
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
        // Lets a scroll that was put off to the event loop happen before the row's position is
        // checked.
        QCoreApplication::processEvents();
        const QRect row = list->visualItemRect(list->item(list->count() - 1));
        // The whole row has to lie inside the viewport; a partly cut row fails.
        QVERIFY2(list->viewport()->rect().contains(row), qPrintable(QString("row %1 out of view").arg(i)));
    }
}

void TestLogging::newestRowIsInViewWhenTheShownLogIsPainted_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("burst");
    QTest::addColumn<bool>("dockClosed");
    QTest::addColumn<bool>("repaintedAtOnce");
    QTest::newRow("a message per pass") << 300 << 1 << false << false;
    QTest::newRow("bursts between passes") << 1000 << 100 << false << false;
    QTest::newRow("one burst without events") << 2000 << 0 << false << false;
    QTest::newRow("bursts into a closed dock") << 1000 << 100 << true << false;
    QTest::newRow("one burst into a closed dock") << 2000 << 0 << true << false;
    // With a burst of 0 and an immediate repaint, no event loop runs between logging and painting,
    // so the scroll cannot depend on a later pass.
    QTest::newRow("rows repainted before events run") << 1000 << 0 << false << true;
}

void TestLogging::newestRowIsInViewWhenTheShownLogIsPainted()
{
    QFETCH(int, count);
    QFETCH(int, burst);
    QFETCH(bool, dockClosed);
    QFETCH(bool, repaintedAtOnce);
    ShownLog log;
    QVERIFY(QTest::qWaitForWindowExposed(&log.window));
    if (dockClosed)
        log.dock->close();
    // One message fewer than `count`, since the warning below is the last row.
    ShownLog::logInBursts(count - 1, burst);
    // Info lines must neither reopen a dock that was closed nor hide an open one.
    QCOMPARE(log.dock->isHidden(), dockClosed);
    WARNING("newest");
    QVERIFY(log.dock->isVisible());
    // From here on, paints made after the warning are what counts.
    log.painted.rows.clear();
    if (repaintedAtOnce) {
        // repaint() paints before it returns, whereas update() would wait for the event loop.
        log.list()->viewport()->repaint();
        QVERIFY(log.paintedNewestRow());
    } else {
        // Runs events until the row has been painted, or fails at the timeout.
        QTRY_VERIFY(log.paintedNewestRow());
    }
    QListWidget* list = log.list();
    QCOMPARE(list->count(), count);
    QCOMPARE(list->item(count - 1)->text(), QString("newest"));
    const QRect newest = list->visualItemRect(list->item(count - 1));
    QVERIFY(list->viewport()->rect().contains(newest));
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
}

void TestLogging::aBurstMeasuresOnlyItsOwnRows()
{
    // A burst of rows into a short log and into a long one, with the events
    // let through as a build's progress does: the long log must not measure
    // its older rows again.
    auto measuresForBurstAfter = [](int rowsBefore) {
        MeasureCountingStyle style;
        ShownLog log(&style);
        // The lambda returns a number, so it cannot use QVERIFY. A result of -1 fails the checks
        // below: the short log must be above 0, and the long log must equal it.
        if (!QTest::qWaitForWindowExposed(&log.window))
            return -1;
        ShownLog::logInBursts(rowsBefore, 100);
        // Needed for the short log: 50 rows never complete a burst of 100, so without this pass
        // their first layout would be counted with the measured burst.
        QCoreApplication::processEvents();
        style.measuredRows = 0;
        // Fifty rows with a pass after every ten, so five layouts can take place while counting.
        ShownLog::logInBursts(50, 10);
        if (!QTest::qWaitFor([&] { return log.paintedNewestRow(); }))
            return -1;
        return style.measuredRows;
    };
    const int shortLog = measuresForBurstAfter(50);
    const int longLog = measuresForBurstAfter(2000);
    // Without this check, a style that is never asked would give 0 for both logs and the
    // comparison would pass.
    QVERIFY2(shortLog > 0, "the rows were not measured through the list's style");
    QCOMPARE(longLog, shortLog);
}

void TestLogging::rowsHaveTheSizesOfAPlainList()
{
    // Each row keeps its own size, wide and tall rows included, once the
    // lists are shown, which logged rows may precede, and after the lists'
    // font changes.
    QWidget dock;
    ListWidgetLogger logger(&dock);
    QListWidget* log = logger.getListWidget();
    QListWidget plain;
    // Equal sizes make the scroll ranges of the two lists comparable.
    for (QListWidget* list : {log, &plain})
        list->resize(200, 120);
    // The 300 letters are wider than the 200 pixel list, and the line break makes a taller row.
    const QStringList messages = {"short", QString(300, 'w'), "two\nlines", "last"};
    for (const QString& message : messages) {
        INFO(message);
        plain.addItem(message);
    }
    // A failed check inside the lambda leaves the lambda alone; the failure is recorded and the
    // test carries on.
    auto compareRows = [&] {
        for (int row = 0; row < messages.size(); ++row)
            QCOMPARE(log->visualItemRect(log->item(row)).size(), plain.visualItemRect(plain.item(row)).size());
        // Proves that the wide row overflows, so the comparison below is not merely 0 with 0.
        QVERIFY(log->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(log->horizontalScrollBar()->maximum(), plain.horizontalScrollBar()->maximum());
    };
    dock.show();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    compareRows();
    QFont larger = log->font();
    larger.setPointSize(24);
    log->setFont(larger);
    plain.setFont(larger);
    // The new font changes every row's size, so sizes kept from the first layout would differ from
    // the plain list here.
    compareRows();
}

void TestLogging::timingsNestAndReportTheirOwnText()
{
    CapturingLogger capture;
    TIME("outer");
    TIME("parse");
    // A text starts a timing and logs that text; a number ends the innermost open one. The first
    // end therefore reports "parse" and the second "outer".
    TIME(0);
    TIME(0);
    const QStringList timing = capture.texts(TimingLevel);
    QCOMPARE(timing.size(), 4);
    QCOMPARE(timing[0], QString("outer"));
    QCOMPARE(timing[1], QString("parse"));
    // The pattern admits an exponent because a very short time may be printed like 2e-06.
    QVERIFY2(QRegularExpression("^Time: [0-9.e+-]+s for parse$").match(timing[2]).hasMatch(), qPrintable(timing[2]));
    QVERIFY2(QRegularExpression("^Time: [0-9.e+-]+s for outer$").match(timing[3]).hasMatch(), qPrintable(timing[3]));
}

void TestLogging::timingWithRepetitionsReportsPerRepetition()
{
    CapturingLogger capture;
    TIME("loop");
    // Sets the lower bound of 0.03 s that the total is checked against.
    QTest::qSleep(30);
    TIME(3);
    const QString report = capture.texts(TimingLevel).last();
    const QRegularExpression pattern("^Time: ([0-9.]+)s for loop\\. 3 repetitions, ([0-9.]+)s per repetition\\.$");
    const QRegularExpressionMatch match = pattern.match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report));
    const double total = match.captured(1).toDouble();
    const double each = match.captured(2).toDouble();
    QVERIFY(total >= 0.03);
    // The time per repetition is a division in whole milliseconds. A total of 0.031 s becomes 31
    // ms, 31 / 3 gives 10, and the report says 0.01 s. Adding 0.5 before the cast keeps a product
    // such as 30.999 from dropping to 30.
    QVERIFY(qAbs(each - int(total * 1000 + 0.5) / 3 / 1000.0) < 1e-9);
}

void TestLogging::endingTimingWithoutStartDoesNothing()
{
    CapturingLogger capture;
    TIME(0);
    TIME(5);
    QVERIFY(capture.messages().isEmpty());
    // A start and its end still log one message each, so the stray ends above left no trace in the
    // timing state.
    TIME("again");
    TIME(0);
    QCOMPARE(capture.messages().size(), 2);
}

// The test class is declared in a source file, so the output of moc has to be included after it.
QTEST_MAIN(TestLogging)
#include "tst_logging.moc"
