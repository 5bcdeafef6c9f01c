#pragma once

#include "Ramifex/Model/Rendering/FaceCorner.h"

#include <QVector>
#include <initializer_list>

namespace Ramifex {
namespace Model {
namespace Rendering {

// The entries of an export group (points, lines and faces), stored back to
// back in one corner list with the end of each entry beside it, so that a
// million boxes cost no allocation per face.
class FaceList {
public:
    // Read-only view of one entry's corners.
    class Entry {
    public:
        Entry(const FaceCorner* first, int count) : first_(first), count_(count) {}
        int size() const { return count_; }
        const FaceCorner& operator[](int i) const { return first_[i]; }
        const FaceCorner* begin() const { return first_; }
        const FaceCorner* end() const { return first_ + count_; }
        QVector<FaceCorner> toVector() const;

    private:
        const FaceCorner* first_;
        int count_;
    };

    // Number of entries.
    int size() const { return ends_.size(); }
    Entry operator[](int entry) const;

    void append(const FaceCorner* corners, int count);
    void append(std::initializer_list<FaceCorner> corners) { append(corners.begin(), int(corners.size())); }
    void append(const QVector<FaceCorner>& corners) { append(corners.constData(), corners.size()); }

    // Appends every entry of `other` with its vertex indices raised by
    // `vertexShift` and its normal indices by `normalShift`; corners without
    // a normal stay without one.
    void appendShifted(const FaceList& other, int vertexShift, int normalShift);

    // Renumbers every corner through the 0-based old-to-new position maps
    // that a weld produced.
    void renumber(const int* vertexMap, const int* normalMap);

    void clear();

private:
    QVector<FaceCorner> corners_;
    QVector<int> ends_;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
