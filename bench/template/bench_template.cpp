// Times reading render template files whose shapes are the costliest for the
// XML reader and its writer, each in a process of its own, and prints the
// milliseconds and the peak memory of each read next to those of a 1 MB
// template of ordinary text, the baseline the figures are compared with.
// The shapes that just keep within the bounds show the most that reading a
// template may cost.
//
//   bench_template [folder]      writes the files into folder (a temporary
//                                one by default) and reads each of them
//   bench_template --read file   reads one file; prints ms, peak KB, outcome

#include "Ramifex/Model/Rendering/Template.h"
#include "VelmoraCore/Exceptions/Exception.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>


namespace {

struct Shape {
    const char* name;
    std::function<QByteArray()> content; // empty for a link
    const char* linkTarget;
};

QByteArray ordinaryText(int bytes)
{
    QByteArray text = "<template name='Ordinary' defaultExtension='Scene (*.sc)'>\n"
                      "<description>Many primitives, as a large template holds them.</description>\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "<primitive name='box' type='c" + QByteArray::number(i)
                + "'><![CDATA[object {\n  type box\n  shader s{uid}\n  transform { translate {base} }\n}\n]]>"
                  "</primitive>\n";
    return text + "</template>\n";
}

QByteArray quotesInAnAttribute(int count)
{
    return "<t a='" + QByteArray(count, '"') + "'/>";
}

QByteArray ampersandsInAPrimitive(int count)
{
    return "<t><primitive name='begin'>" + QByteArray("&amp;").repeated(count) + "</primitive></t>";
}

QByteArray attributesOnOneElement(int count)
{
    QByteArray text = "<t";
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=''";
    return text + "/>";
}

QByteArray namedPrimitives(int count)
{
    QByteArray text = "<t>";
    for (int i = 0; i < count; ++i)
        text += "<primitive name='p" + QByteArray::number(i) + "'>x</primitive>";
    return text + "</t>";
}

// Fills `bytes` with copies of `unit` between `head` and `tail`, numbered
// where the unit holds "#".
QByteArray filled(const QByteArray& head, const QByteArray& unit, const QByteArray& tail, int bytes)
{
    QByteArray text = head;
    for (int i = 0;; ++i) {
        QByteArray next = unit;
        next.replace('#', QByteArray::number(i));
        if (text.size() + next.size() + tail.size() > bytes)
            break;
        text += next;
    }
    return text + tail;
}

// One long text whose first characters are escaped: as costly to write
// back as the bound allows.
QByteArray escapesUpToTheBound(int bytes)
{
    const QByteArray head = "<t><primitive name='begin'>" + QByteArray("&amp;").repeated(4700);
    const QByteArray tail = "</primitive></t>";
    return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
}

int readOne(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    QString outcome = "read";
    try {
        Ramifex::Model::Rendering::Template t;
        QFile file(path);
        t.read(file);
    } catch (const VelmoraCore::Exceptions::Exception& e) {
        outcome = e.getMessage().left(160);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    std::printf("%.0f %ld %s\n", ms, peakMemoryKb(), qPrintable(outcome));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == "--read")
        return readOne(arguments[2]);

    QTemporaryDir temporary;
    const QString folder = arguments.size() > 1 ? arguments[1] : temporary.path();
    const std::vector<Shape> shapes = {
        {"1 MB of ordinary text (baseline)", [] { return ordinaryText(1 << 20); }, nullptr},
        {"an attribute of 1.6 MB of \"", [] { return quotesInAnAttribute(1600000); }, nullptr},
        {"2 M &amp; in one primitive", [] { return ampersandsInAPrimitive(2000000); }, nullptr},
        {"1 M attributes on one element", [] { return attributesOnOneElement(1000000); }, nullptr},
        {"1 M named primitives", [] { return namedPrimitives(1000000); }, nullptr},
        {"a link to /dev/zero", nullptr, "/dev/zero"},
        // Just within the size bound: the densest shapes a template may have.
        {"2 MB of empty elements", [] { return filled("<t>", "<a/>", "</t>", 2 << 20); }, nullptr},
        {"2 MB of attributes on one element", [] { return filled("<t", " a#=''", "/>", 2 << 20); }, nullptr},
        {"2 MB of named primitives",
         [] { return filled("<t>", "<primitive name='p#'>x</primitive>", "</t>", 2 << 20); }, nullptr},
        {"2 MB of text, escaping up to its bound", [] { return escapesUpToTheBound(2 << 20); }, nullptr},
        {"2 MB of &amp; in one primitive",
         [] { return filled("<t><primitive name='begin'>", "&amp;", "</primitive></t>", 2 << 20); }, nullptr},
    };
    std::printf("%-36s %10s %10s %10s  %s\n", "shape", "bytes", "ms", "peak MB", "outcome");
    double baselineMs = 0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const QString path = folder + QString("/shape%1.rendertemplate").arg(i);
        QFile::remove(path);
        qint64 bytes = 0;
        if (shapes[i].linkTarget) {
            QFile::link(shapes[i].linkTarget, path);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            bytes = file.write(shapes[i].content());
        }
        QProcess child;
        child.start(app.applicationFilePath(), {"--read", path});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() < 2) {
            std::printf("%-36s %10lld %10s %10s  exit %d\n", shapes[i].name, bytes, "-", "-", child.exitCode());
            continue;
        }
        const double ms = figures[0].toDouble();
        if (i == 0)
            baselineMs = ms;
        std::printf("%-36s %10lld %10.0f %10.0f  %s (%.1fx the baseline's time)\n", shapes[i].name, bytes, ms,
                    figures[1].toDouble() / 1024, figures.mid(2).join(' ').constData(), ms / baselineMs);
        QFile::remove(path);
    }
    return 0;
}
