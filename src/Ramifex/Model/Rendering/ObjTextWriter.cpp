#include "Ramifex/Model/Rendering/ObjTextWriter.h"

#include <QChar>
#include <QFileDevice>
#include <QTextCodec>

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

const char digitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                         "8081828384858687888990919293949596979899";

void writePair(char* out, unsigned pair)
{
    std::memcpy(out, digitPairs + 2 * pair, 2);
}

// The three characters of 0..999, hundreds in the lowest byte (first in
// memory), built once at compile time.
struct DigitTriples {
    std::uint32_t text[1000] = {};
    constexpr DigitTriples()
    {
        for (unsigned i = 0; i < 1000; i++)
            text[i] = (('0' + i / 100) | ('0' + i / 10 % 10) << 8 | ('0' + i % 10) << 16);
    }
};
constexpr DigitTriples digitTriples;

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

    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int exponent2 = int((bits >> 23) & 0xFFu) - 127;
    // floor(log10(2) * exponent2) is the decimal exponent or one below it.
    int exponent10 = (exponent2 * 1233) >> 12;
    exponent10 = exponent10 < -4 ? -4 : exponent10;
    // Coordinates vary in magnitude from one to the next: the steps below
    // avoid branches that would be mispredicted half the time.
    exponent10 += magnitude >= powers[exponent10 + 5] ? 1 : 0;

    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int shift = 23 - exponent2; // value = mantissa / 2^shift, shift in 4..37
    const std::uint64_t scaled = mantissa * scales[5 - exponent10];
    unsigned digits = unsigned(scaled >> shift);
    const std::uint64_t remainder = scaled & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (remainder == half)
        return nullptr;
    digits += remainder > half ? 1 : 0;
    if (digits == 1000000) {
        if (exponent10 == 5)
            return nullptr;
        digits = 100000;
        exponent10++;
    }

    // The six digit characters are kept in one register, first digit in the
    // lowest byte, and stored with fixed-size copies (every field has room
    // for 32 bytes): copying through a character array would stall on every
    // number, and a variable-length copy would cost a library call.
    const std::uint64_t text =
        digitTriples.text[digits / 1000] | std::uint64_t(digitTriples.text[digits % 1000]) << 24;
    const std::uint64_t digitValues = text - 0x303030303030u;
    const int significant = (63 - __builtin_clzll(digitValues)) / 8 + 1;

    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    if (exponent10 >= 0) {
        // The point and the fraction are written in any case; without a
        // fraction they lie past the end and are overwritten later.
        const int whole = exponent10 + 1;
        std::memcpy(out, &text, 8);
        out[whole] = '.';
        const std::uint64_t fraction = text >> (8 * whole);
        std::memcpy(out + whole + 1, &fraction, 8);
        return out + (significant > whole ? significant + 1 : whole);
    }
    std::memcpy(out, "0.000000", 8);
    out += 1 - exponent10;
    std::memcpy(out, &text, 8);
    return out + significant;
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

// Whether the stream's encoding leaves the characters of the numeric lines
// as they are, so that bytes may go to its device directly.
bool passesBytesUnchanged(QTextStream& stream)
{
    if (!stream.device() || stream.generateByteOrderMark() || !stream.codec())
        return false;
    const QByteArray probe("vnfpl 0123456789/.-+e\ninfa");
    return stream.codec()->fromUnicode(QString::fromLatin1(probe)) == probe;
}

} // namespace

// With a device whose encoding passes the numeric lines through unchanged,
// they skip the stream's conversion to UTF-16 and back, which would cost
// nearly as much as formatting them; the group names still go through it.
ObjTextWriter::ObjTextWriter(QTextStream& stream)
    : stream_(stream), device_(passesBytesUnchanged(stream) ? stream.device() : nullptr)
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
    if (device_)
        stream_.flush();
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
    // A file keeps the last bytes in its own buffer: a full disk shows only
    // when they are flushed.
    auto* file = qobject_cast<QFileDevice*>(device_);
    if (file && !file->flush())
        return false;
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
                appendNormalIndex(unsigned(corner.normalIndex + normalOffset));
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
    int length = 1;
    for (unsigned bound = 10; length < 10 && index >= bound; bound *= 10)
        length++;
    char* digit = end_ + length;
    end_ = digit;
    while (index >= 100) {
        digit -= 2;
        writePair(digit, index % 100);
        index /= 100;
    }
    if (index >= 10)
        writePair(digit - 2, index);
    else
        digit[-1] = char('0' + index);
}

// The corners of a flat face share one normal: its text is formatted once.
void ObjTextWriter::appendNormalIndex(unsigned index)
{
    if (index != lastNormalIndex_) {
        char* start = end_;
        appendIndex(index);
        lastNormalLength_ = int(end_ - start);
        std::memcpy(lastNormalText_, start, sizeof lastNormalText_);
        lastNormalIndex_ = index;
        return;
    }
    std::memcpy(end_, lastNormalText_, sizeof lastNormalText_);
    end_ += lastNormalLength_;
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
    const qint64 length = end_ - start;
    end_ = buffer_.data();
    if (length == 0 || failed_)
        return !failed_;
    if (device_)
        failed_ = device_->write(start, length) != length;
    else
        failed_ = (stream_ << QLatin1String(start, int(length))).status() != QTextStream::Ok;
    return !failed_;
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
