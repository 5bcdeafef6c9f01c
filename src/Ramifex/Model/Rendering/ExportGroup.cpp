#include "Ramifex/Model/Rendering/ExportGroup.h"

#include "Ramifex/Model/Rendering/ListGrowth.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdint>
#include <cstring>

using VelmoraCore::Math::Vector3f;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

std::uint32_t bitsOf(float value)
{
    // Adding +0 turns -0 into +0, so that the two zeros, which compare
    // equal, also hash alike.
    value += 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::uint32_t hashOf(Vector3f v)
{
    std::uint32_t h = bitsOf(v.x) * 0x9E3779B1u;
    h = (h ^ (h >> 15) ^ bitsOf(v.y)) * 0x85EBCA77u;
    h = (h ^ (h >> 13) ^ bitsOf(v.z)) * 0xC2B2AE3Du;
    return h ^ (h >> 16);
}

bool isNumber(Vector3f v)
{
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

// Compacts `list` in place to its first occurrences and fills `map` (old
// 0-based position to new one). Gives exactly what a linear search of the
// kept vectors would, in time linear in the list: the kept vectors are
// pairwise unequal, so the one the hash table finds is the only candidate.
void weldList(QVector<Vector3f>& list, QVarLengthArray<int, 64>& map)
{
    const int count = list.size();
    map.resize(count);
    int slotCount = 16;
    while (slotCount < 2 * count)
        slotCount *= 2;
    QVarLengthArray<int, 128> slots(slotCount);
    std::fill(slots.begin(), slots.end(), -1);
    const std::uint32_t mask = std::uint32_t(slotCount - 1);

    Vector3f* data = list.data();
    int kept = 0;
    // A face's normal comes four times in a row: a repeat of the vector
    // just seen needs no lookup.
    Vector3f previous;
    int previousPosition = -1;
    for (int old = 0; old < count; old++) {
        const Vector3f v = data[old];
        int found = -1;
        if (previousPosition >= 0 && v == previous) {
            found = previousPosition;
        } else if (isNumber(v)) {
            std::uint32_t slot = hashOf(v) & mask;
            while (slots[int(slot)] >= 0 && !(data[slots[int(slot)]] == v))
                slot = (slot + 1) & mask;
            if (slots[int(slot)] >= 0)
                found = slots[int(slot)];
            else
                slots[int(slot)] = kept;
        }
        if (found < 0) {
            found = kept;
            data[kept++] = v;
        }
        map[old] = found;
        previous = v;
        previousPosition = found;
    }
    list.resize(kept);
}

} // namespace

void ExportGroup::weldDuplicates()
{
    QVarLengthArray<int, 64> vertexMap;
    QVarLengthArray<int, 64> normalMap;
    weldList(vertices, vertexMap);
    weldList(normals, normalMap);
    faces.renumber(vertexMap.constData(), normalMap.constData());
}

void ExportGroup::merge(const ExportGroup& other)
{
    const int vertexShift = vertices.size();
    const int normalShift = normals.size();
    makeRoom(vertices, other.vertices.size());
    makeRoom(normals, other.normals.size());
    vertices += other.vertices;
    normals += other.normals;
    faces.appendShifted(other.faces, vertexShift, normalShift);
}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
