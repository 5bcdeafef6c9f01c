#include "Ramifex/Model/Builder.h"
#include "Ramifex/Model/RuleSet.h"
#include "Ramifex/Model/Rendering/ObjRenderer.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/CapturingLogger.h"
#include "support/ScriptPipeline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Ramifex::Model::Builder;
using Ramifex::Model::RuleSet;
using Ramifex::Model::Rendering::ObjRenderer;

namespace {

// What the export command does with a script: reseed, preprocess, parse,
// resolve, build into the renderer, and write the file.
QString exportScript(const QString& script, ObjRenderer& renderer, const QString& path)
{
    const std::unique_ptr<RuleSet> ruleSet = RamifexTest::parseScript(script, 1);
    renderer.begin();
    Builder builder(&renderer, ruleSet.get(), false);
    builder.build();
    renderer.end();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return "cannot open";
    QTextStream stream(&file);
    if (!renderer.writeObj(stream))
        return "write failed";
    file.close();
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    return QString::fromUtf8(file.readAll());
}

// The line kinds of each group in file order: "g name" followed by counts
// such as "v 12 vn 2 f 6 l 24".
QStringList summary(const QString& text)
{
    QStringList groups;
    QMap<QString, int> counts;
    const QStringList kinds{"v", "vn", "p", "l", "f"};
    auto close = [&] {
        if (groups.isEmpty())
            return;
        QStringList parts;
        for (const QString& kind : kinds)
            if (counts.value(kind))
                parts << kind + " " + QString::number(counts.value(kind));
        groups.last() += ": " + parts.join(" ");
        counts.clear();
    };
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        const QString kind = line.section(' ', 0, 0);
        if (kind == "g") {
            close();
            groups << line;
        } else if (kind != "usemtl") {
            counts[kind]++;
        }
    }
    close();
    return groups;
}

} // namespace

class TestObjExport : public QObject {
    Q_OBJECT
private slots:
    void exportsBuiltScript();
};

void TestObjExport::exportsBuiltScript()
{
    const QString script = "set background #000000\n"
                           "{ s 1 1 0 } box::metal\n"
                           "{ x 2 color #00ff00 } sphere\n"
                           "{ x 4 } grid::metal\n"
                           "{ x 6 } dot\n"
                           "{ x 7 } line\n"
                           "triangle[0,0,0;1,0,0;0,1,0]\n"
                           "template\n";
    RamifexTest::CapturingLogger log;
    QTemporaryDir folder;
    ObjRenderer renderer(4, 4, true, true);
    QString text;
    try {
        text = exportScript(script, renderer, folder.filePath("built.obj"));
    } catch (const VelmoraCore::Exceptions::Exception& e) {
        QFAIL(qPrintable(e.getMessage()));
    }

    QVERIFY2(!text.contains("nan"), qPrintable(text));
    const QStringList groups = summary(text);
    QCOMPARE(groups.size(), 3);
    // 4 triangles on the south pole, then 12 quads; one normal per distinct direction.
    QVERIFY2(groups[0].startsWith("g #00ff00: v ") && groups[0].endsWith(" vn 24 f 16"), qPrintable(groups[0]));
    QCOMPARE(groups[1], QString("g #ff0000: v 6 p 1 l 1 f 1"));
    // The flat box keeps two shaded faces; its four edge faces have no normal.
    QCOMPARE(groups[2], QString("g metal#ff0000: v 12 vn 2 l 24 f 6"));
    QVERIFY(text.contains(QRegularExpression("\\nusemtl #ff0000\\n(v [^\\n]*\\n){6}p \\d+ \\nl \\d+ \\d+ \\nf \\d+ \\d+ \\d+ \\n")));
    QCOMPARE(log.infos().mid(log.infos().size() - 3), (QStringList{"#00ff00", "#ff0000", "metal#ff0000"}));
}

// The builder shows its progress in a dialog, which needs the widget application.
QTEST_MAIN(TestObjExport)
#include "tst_objexport.moc"
