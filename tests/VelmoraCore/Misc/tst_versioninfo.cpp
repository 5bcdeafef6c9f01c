/*
 * Checks how a version turns into text and how two versions compare. The arguments are major,
 * minor, revision, build and code name, where -1 marks a revision or build as absent. Comparison
 * goes through the numbers in that order and stops at the first difference.
 */
#include <QtTest>

#include "VelmoraCore/Misc/VersionInfo.h"

using VelmoraCore::Misc::VersionInfo;

Q_DECLARE_METATYPE(VelmoraCore::Misc::VersionInfo)

class TestVersionInfo : public QObject {
    Q_OBJECT
private slots:
    void longForm_data();
    void longForm();
    void ordering_data();
    void ordering();
};

void TestVersionInfo::longForm_data()
{
    QTest::addColumn<VersionInfo>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("the program's") << VersionInfo(1, 5, 0, -1, "(\"Marrowby\")") << "1.5.0 (\"Marrowby\")";
    QTest::newRow("no revision, no build") << VersionInfo(2, 0, -1, -1, "") << "2.0";
    QTest::newRow("with build") << VersionInfo(1, 5, 0, 3, "") << "1.5.0.3";
    // An absent revision leaves no gap, so the build number moves up into third place.
    QTest::newRow("build without revision") << VersionInfo(1, 5, -1, 7, "x") << "1.5.7 x";
    // The default has zeros, not -1, so four numbers are printed.
    QTest::newRow("default") << VersionInfo() << "0.0.0.0";
}

void TestVersionInfo::longForm()
{
    QFETCH(VersionInfo, version);
    QFETCH(QString, text);
    QCOMPARE(version.toLongString(), text);
}

void TestVersionInfo::ordering_data()
{
    QTest::addColumn<VersionInfo>("a");
    QTest::addColumn<VersionInfo>("b");
    QTest::addColumn<int>("order"); // -1: a < b, 0: equal, 1: a > b
    // Equal versions can therefore still print different texts.
    QTest::newRow("code names take no part") << VersionInfo(1, 5, 0, -1, "a") << VersionInfo(1, 5, 0, -1, "b") << 0;
    QTest::newRow("revision decides") << VersionInfo(1, 5, 0, -1, "") << VersionInfo(1, 5, 1, -1, "") << -1;
    QTest::newRow("minor before revision") << VersionInfo(1, 5, 0, -1, "") << VersionInfo(1, 4, 9, 9, "") << 1;
    QTest::newRow("major first") << VersionInfo(2, 0, 0, 0, "") << VersionInfo(1, 9, 9, 9, "") << 1;
    // Numbers are compared, not texts: as text, "10" would sort before "2".
    QTest::newRow("build last") << VersionInfo(1, 5, 0, 2, "") << VersionInfo(1, 5, 0, 10, "") << -1;
}

void TestVersionInfo::ordering()
{
    QFETCH(VersionInfo, a);
    QFETCH(VersionInfo, b);
    QFETCH(int, order);
    QCOMPARE(a < b, order < 0);
    QCOMPARE(a > b, order > 0);
    QCOMPARE(a == b, order == 0);
    QCOMPARE(b < a, order > 0);
}

QTEST_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
