#include "ScriptFixture.h"

#include <QtTest>

using RamifexTest::ScriptFixture;

class TestScriptBuilder : public QObject {
    Q_OBJECT
private slots:
};

RAMIFEX_WINDOW_TEST_MAIN(TestScriptBuilder)
#include "tst_scriptbuilder.moc"
