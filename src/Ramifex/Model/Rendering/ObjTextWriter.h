#pragma once

#include "Ramifex/Model/Rendering/ExportGroup.h"

#include <QTextStream>

namespace Ramifex {
namespace Model {
namespace Rendering {

// Formats export groups as OBJ lines into a byte buffer and hands it to a
// text stream, or straight to its device, in large chunks: the numbers of a
// big export are the bulk of its time, so they are formatted here without a
// string per number, giving the same text as QString::number(value, 'g', 6).
class ObjTextWriter {
public:
    explicit ObjTextWriter(QTextStream& stream);

    // Writes one group whose file indices start after `vertexOffset`
    // vertices and `normalOffset` normals; false once the stream has failed.
    bool writeGroup(const QString& name, const ExportGroup& group, int vertexOffset, int normalOffset);

    // Hands the rest of the buffer to the stream and flushes it; false when
    // any write failed.
    bool finish();

    // The text a coordinate is written as.
    static QByteArray formatCoordinate(float value);

    // The group name as written after "g " and "usemtl ": blanks and
    // control characters, which would split or add lines, become "_".
    static QString lineSafeName(const QString& name);

private:
    void writeVectors(const char* prefix, const QVector<VelmoraCore::Math::Vector3f>& vectors);
    void writeEntries(const FaceList& faces, int vertexOffset, int normalOffset);
    void appendCoordinate(float value);
    void appendIndex(unsigned index);
    void appendNormalIndex(unsigned index);
    void appendText(const char* text, int length);
    void reserve(int bytes);
    bool handOver();

    QTextStream& stream_;
    // The stream's device when the numeric lines may bypass the stream.
    QIODevice* device_;
    QByteArray buffer_;
    char* end_;
    const char* limit_;
    // Set once the stream reports a failed write; the writing stops there.
    bool failed_ = false;
    // The text of the normal index written last.
    unsigned lastNormalIndex_ = 0;
    char lastNormalText_[16] = {};
    int lastNormalLength_ = 0;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
