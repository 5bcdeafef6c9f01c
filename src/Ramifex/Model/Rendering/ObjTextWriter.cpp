#include "Ramifex/Model/Rendering/ObjTextWriter.h"

#include <QChar>

#include <cmath>
#include <cstdint>
#include <cstring>

using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

const int chunkSize = 1 << 16;
// Longest text of one coordinate or one corner, with its blank.
const int maxFieldLength = 32;

// Qt's own text for the values the fast path leaves out.
char* formatThroughQt(char* out, float value)
{
    const QByteArray text = QString::number(double(value), 'g', 6).toLatin1();
    std::memcpy(out, text.constData(), size_t(text.size()));
    return out + text.size();
}

// Writes `value` in the general format with six significant digits, for
// magnitudes from 1e-4 up to 1e6, where that format is positional. The six
// digits come from exact integer arithmetic on the float's bits, so the
// rounding is that of the exact value; an exact tie is left to Qt, whose
// tie rule is the reference. Returns null where the fast path does not apply.
char* formatPositional(char* out, float value)
{
    static const double powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    static const std::uint64_t scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                           1000000000};
    const double magnitude = std::fabs(double(value));
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return nullptr;

    int exponent10 = -4;
    while (magnitude >= powers[exponent10 + 5])
        exponent10++;

    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int shift = 150 - int((bits >> 23) & 0xFFu); // value = mantissa / 2^shift, shift in 4..37
    const std::uint64_t scaled = mantissa * scales[5 - exponent10];
    std::uint64_t digits = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (remainder == half)
        return nullptr;
    if (remainder > half)
        digits++;
    if (digits == 1000000) {
        if (exponent10 == 5)
            return nullptr;
        digits = 100000;
        exponent10++;
    }

    char text[6];
    for (int i = 5; i >= 0; i--) {
        text[i] = char('0' + digits % 10);
        digits /= 10;
    }
    int significant = 6;
    while (significant > 1 && text[significant - 1] == '0')
        significant--;

    if (value < 0)
        *out++ = '-';
    if (exponent10 >= 0) {
        const int whole = exponent10 + 1;
        std::memcpy(out, text, size_t(whole));
        out += whole;
        if (significant > whole) {
            *out++ = '.';
            std::memcpy(out, text + whole, size_t(significant - whole));
            out += significant - whole;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > exponent10; i--)
            *out++ = '0';
        std::memcpy(out, text, size_t(significant));
        out += significant;
    }
    return out;
}

char* formatCoordinateTo(char* out, float value)
{
    if (value == 0 && !std::signbit(value)) {
        *out++ = '0';
        return out;
    }
    if (char* end = formatPositional(out, value))
        return end;
    return formatThroughQt(out, value);
}

} // namespace

ObjTextWriter::ObjTextWriter(QTextStream& stream) : stream_(stream)
{
    buffer_.resize(chunkSize);
    end_ = buffer_.data();
    limit_ = buffer_.constData() + chunkSize;
}

QByteArray ObjTextWriter::formatCoordinate(float value)
{
    char text[maxFieldLength];
    return QByteArray(text, int(formatCoordinateTo(text, value) - text));
}

QString ObjTextWriter::lineSafeName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return safe;
}

bool ObjTextWriter::writeGroup(const QString& name, const ExportGroup& group, int vertexOffset, int normalOffset)
{
    if (!handOver())
        return false;
    const QString safeName = lineSafeName(name);
    stream_ << "g " << safeName << "\nusemtl " << safeName << "\n";
    writeVectors("v ", group.vertices);
    writeVectors("vn ", group.normals);
    writeEntries(group.faces, vertexOffset, normalOffset);
    return !failed_;
}

bool ObjTextWriter::finish()
{
    if (!handOver())
        return false;
    stream_.flush();
    return stream_.status() == QTextStream::Ok;
}

void ObjTextWriter::writeVectors(const char* prefix, const QVector<Vector3f>& vectors)
{
    const int prefixLength = int(std::strlen(prefix));
    for (const Vector3f& v : vectors) {
        reserve(prefixLength + 3 * maxFieldLength + 1);
        appendText(prefix, prefixLength);
        appendCoordinate(v.x);
        appendCoordinate(v.y);
        appendCoordinate(v.z);
        *end_++ = '\n';
        if (failed_)
            return;
    }
}

void ObjTextWriter::writeEntries(const FaceList& faces, int vertexOffset, int normalOffset)
{
    for (int i = 0; i < faces.size(); i++) {
        const FaceList::Entry entry = faces[i];
        reserve(3);
        appendText(entry.size() == 1 ? "p " : entry.size() == 2 ? "l " : "f ", 2);
        for (const FaceCorner& corner : entry) {
            reserve(maxFieldLength);
            appendIndex(unsigned(corner.vertexIndex + vertexOffset));
            if (corner.hasNormal()) {
                *end_++ = '/';
                *end_++ = '/';
                appendIndex(unsigned(corner.normalIndex + normalOffset));
            }
            *end_++ = ' ';
        }
        *end_++ = '\n';
        if (failed_)
            return;
    }
}

void ObjTextWriter::appendCoordinate(float value)
{
    end_ = formatCoordinateTo(end_, value);
    *end_++ = ' ';
}

void ObjTextWriter::appendIndex(unsigned index)
{
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + index % 10);
        index /= 10;
    } while (index != 0);
    while (count > 0)
        *end_++ = digits[--count];
}

void ObjTextWriter::appendText(const char* text, int length)
{
    std::memcpy(end_, text, size_t(length));
    end_ += length;
}

void ObjTextWriter::reserve(int bytes)
{
    if (end_ + bytes > limit_)
        handOver();
}

bool ObjTextWriter::handOver()
{
    const char* start = buffer_.constData();
    if (end_ != start)
        stream_ << QLatin1String(start, int(end_ - start));
    end_ = buffer_.data();
    failed_ = stream_.status() != QTextStream::Ok;
    return !failed_;
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
