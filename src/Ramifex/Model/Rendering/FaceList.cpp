/*
 * Stores entries of different lengths in one flat corner array, while ends_ holds the running
 * corner total after each entry. An entry therefore starts where the one before it ends, and both
 * arrays must grow together. Entry views point straight into the corner array, so they must not be
 * used after it changes.
 */
#include "Ramifex/Model/Rendering/FaceList.h"

#include "Ramifex/Model/Rendering/ListGrowth.h"

namespace Ramifex {
namespace Model {
namespace Rendering {

QVector<FaceCorner> FaceList::Entry::toVector() const
{
    return QVector<FaceCorner>(begin(), end());
}

FaceList::Entry FaceList::operator[](int entry) const
{
    // Entries of 4 and 3 corners give ends_ {4, 7}, so entry 1 starts at 4 and has 7 - 4 = 3
    // corners.
    const int start = entry == 0 ? 0 : ends_[entry - 1];
    return Entry(corners_.constData() + start, ends_[entry] - start);
}

void FaceList::append(const FaceCorner* corners, int count)
{
    makeRoom(corners_, count);
    makeRoom(ends_, 1);
    const int start = corners_.size();
    corners_.resize(start + count);
    std::copy(corners, corners + count, corners_.data() + start);
    ends_.append(corners_.size());
}

void FaceList::appendShifted(const FaceList& other, int vertexShift, int normalShift)
{
    const int cornerShift = corners_.size();
    makeRoom(corners_, other.corners_.size());
    makeRoom(ends_, other.ends_.size());
    corners_.resize(cornerShift + other.corners_.size());
    FaceCorner* target = corners_.data() + cornerShift;
    for (const FaceCorner& corner : other.corners_) {
        *target++ = FaceCorner(corner.vertexIndex + vertexShift,
                               corner.hasNormal() ? corner.normalIndex + normalShift : FaceCorner::noNormal);
    }
    const int endShift = ends_.size();
    ends_.resize(endShift + other.ends_.size());
    int* end = ends_.data() + endShift;
    // With 7 corners already stored, an end of 4 in the other list becomes 11.
    for (int otherEnd : other.ends_)
        *end++ = otherEnd + cornerShift;
}

void FaceList::renumber(const int* vertexMap, const int* normalMap)
{
    for (FaceCorner& corner : corners_) {
        // Corners count from 1 and the maps from 0: vertex 3 reads vertexMap[2], and a result of 0
        // becomes vertex 1.
        corner.vertexIndex = vertexMap[corner.vertexIndex - 1] + 1;
        if (corner.hasNormal())
            corner.normalIndex = normalMap[corner.normalIndex - 1] + 1;
    }
}

void FaceList::clear()
{
    corners_.clear();
    ends_.clear();
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
