#include "VelmoraCore/GLEngine/VoxelStepper.h"

#include "VelmoraCore/GLEngine/Object3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VelmoraCore {
namespace GLEngine {

using Math::Vector3f;

namespace {
// A flat axis of the grid's box gets this fraction of the largest extent
// (or of 1 when the whole scene is a point) as its thickness.
constexpr float flatAxisThickness = 1e-3f;
// A flat object lying on a cell boundary is tested against cells widened by
// this fraction of a cell, so that the cells on both sides list it.
constexpr float boundaryTolerance = 1e-3f;
constexpr double infinity = std::numeric_limits<double>::infinity();
// No axis gets more cells than the largest grid has in all, so that their
// product stays far below what an int counts.
constexpr double maxCellsPerAxis = double(VoxelStepper::maxSteps) * VoxelStepper::maxSteps * VoxelStepper::maxSteps;
// What the grid holds per cell: a byte telling whether it is filled and the
// offset of its list, and, while the lists are packed, three counts more.
constexpr double bytesPerCell = 1 + 4 * sizeof(unsigned);
// What one listing of an object in a cell holds: a (cell, object) pair while
// objects are registered, in a list that grows by doubling and so briefly
// holds twice its size when it moves, or, while the lists are packed, that
// pair and the packed pointer.
constexpr double bytesPerEntry = 2 * sizeof(std::pair<int, Object3D*>);

double min3(const double v[3])
{
    return std::min(v[0], std::min(v[1], v[2]));
}

// Cells per axis for a box of these extents (all above 0): about steps^3
// in all, each axis's share in proportion to its extent. The axes are shaped
// shortest first: an axis too short for a cell of the ideal size gets one,
// and the cells it leaves go to the longer axes; the longest takes what
// remains, so that the product stays close to steps^3. An extent that is
// not a number gets one cell.
void shapeCells(const double extent[3], int steps, int counts[3])
{
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [extent](int a, int b) { return extent[a] < extent[b]; });
    double cells = double(steps) * steps * steps;
    double volume = extent[0] * extent[1] * extent[2];
    for (int i = 0; i < 3; i++) {
        const int a = order[i];
        const double side = std::pow(volume / cells, 1.0 / (3 - i));
        const double wanted = std::round(extent[a] / side);
        counts[a] = wanted >= 1 ? int(std::min(wanted, maxCellsPerAxis)) : 1;
        cells /= counts[a];
        volume /= extent[a];
    }
}
} // namespace

VoxelStepper::VoxelStepper(Vector3f gridMinimum, Vector3f gridMaximum, int cellsPerSide)
    : gridMin(gridMinimum)
{
    Vector3f gridMax = gridMaximum;
    float largest = 0;
    for (int a = 0; a < 3; a++)
        if (std::isfinite(gridMax[a] - gridMin[a]))
            largest = std::max(largest, gridMax[a] - gridMin[a]);
    const float halfThickness = std::max(largest, 1.0f) * flatAxisThickness / 2;
    for (int a = 0; a < 3; a++)
        if (!(gridMax[a] - gridMin[a] > 0)) {
            gridMin[a] -= halfThickness;
            gridMax[a] += halfThickness;
        }
    double extent[3];
    for (int a = 0; a < 3; a++)
        extent[a] = double(gridMax[a]) - gridMin[a];
    shapeCells(extent, std::max(1, std::min(cellsPerSide, maxSteps)), steps);
    for (int a = 0; a < 3; a++) {
        cellSize[a] = float(extent[a] / steps[a]);
        low[a] = gridMin[a];
        high[a] = gridMax[a];
        size[a] = cellSize[a];
        inverseSize[a] = 1 / size[a];
    }
    storage = std::make_shared<Cells>();
}

void VoxelStepper::allocateCells()
{
    const std::size_t count = std::size_t(cellCount());
    storage->filled.assign(count, 0);
    // Every cell starts as an empty list.
    storage->offsets.assign(count + 1, 0);
}

double VoxelStepper::peakBytes(double entries) const
{
    return double(cellCount()) * bytesPerCell + entries * bytesPerEntry;
}

void VoxelStepper::finishRegistration()
{
    Cells& c = *storage;
    if (c.filled.empty())
        allocateCells();
    const std::size_t count = c.filled.size();
    // A counting sort by cell keeps each cell's objects in registration order.
    std::vector<unsigned> sizes(count + 1, 0);
    for (std::size_t i = 0; i < count; i++)
        sizes[i] = c.offsets[i + 1] - c.offsets[i];
    for (const auto& listing : c.pending)
        sizes[std::size_t(listing.first)]++;
    std::vector<unsigned> offsets(count + 1, 0);
    for (std::size_t i = 0; i < count; i++)
        offsets[i + 1] = offsets[i] + sizes[i];
    std::vector<Object3D*> entries(offsets[count]);
    std::vector<unsigned> next(offsets.begin(), offsets.end() - 1);
    for (std::size_t i = 0; i < count; i++)
        for (unsigned k = c.offsets[i]; k < c.offsets[i + 1]; k++)
            entries[next[i]++] = c.entries[k];
    for (const auto& listing : c.pending)
        entries[next[std::size_t(listing.first)]++] = listing.second;
    c.entries.swap(entries);
    c.offsets.swap(offsets);
    c.pending.clear();
    c.pending.shrink_to_fit();
    cacheStorage();
}

// Must run again whenever the vectors are swapped or resized, since the walk reads through these
// raw pointers.
void VoxelStepper::cacheStorage()
{
    entryArray = storage->entries.data();
    offsetArray = storage->offsets.data();
    filledArray = storage->filled.data();
}

bool VoxelStepper::cellRange(const Object3D* object, int first[3], int end[3], Vector3f& widen) const
{
    Vector3f from, to;
    object->getBoundingBox(from, to);
    for (int a = 0; a < 3; a++) {
        const double f = (double(from[a]) - gridMin[a]) / cellSize[a];
        const double t = (double(to[a]) - gridMin[a]) / cellSize[a];
        // Bounds that are not numbers cover no cell.
        if (!(f <= t))
            return false;
        // Clamped in floating point: a bound far outside the grid must not
        // overflow the integer index.
        first[a] = int(std::max(0.0, std::min(double(steps[a]), std::floor(f))));
        end[a] = int(std::max(0.0, std::min(double(steps[a]), std::ceil(t))));
        if (end[a] <= first[a] && f >= 0 && f <= steps[a]) {
            // No thickness, exactly on a boundary: rays crossing the
            // boundary walk the cells on both sides, so list it in both.
            first[a] = std::max(0, first[a] - 1);
            end[a] = std::min(steps[a], end[a] + 1);
            widen[a] = cellSize[a] * boundaryTolerance;
        }
        if (end[a] <= first[a])
            return false;
    }
    return true;
}

double VoxelStepper::entryBound(const Object3D* object) const
{
    int first[3], end[3];
    Vector3f widen;
    if (!cellRange(object, first, end, widen))
        return 0;
    return double(end[0] - first[0]) * (end[1] - first[1]) * (end[2] - first[2]);
}

void VoxelStepper::registerObject(Object3D* object)
{
    int first[3], end[3];
    Vector3f widen;
    if (!cellRange(object, first, end, widen))
        return;
    if (storage->filled.empty())
        allocateCells();
    // The walks pack the lists again before they read them.
    entryArray = nullptr;
    offsetArray = nullptr;
    filledArray = nullptr;
    for (int x = first[0]; x < end[0]; x++)
        for (int y = first[1]; y < end[1]; y++)
            for (int z = first[2]; z < end[2]; z++) {
                const Vector3f low(gridMin.x + x * cellSize.x, gridMin.y + y * cellSize.y,
                                   gridMin.z + z * cellSize.z);
                const Vector3f high(gridMin.x + (x + 1) * cellSize.x, gridMin.y + (y + 1) * cellSize.y,
                                    gridMin.z + (z + 1) * cellSize.z);
                if (object->intersectsAABB(low - widen, high + widen)) {
                    const int i = index(x, y, z);
                    storage->pending.emplace_back(i, object);
                    storage->filled[std::size_t(i)] = 1;
                }
            }
}

VoxelStepper::Cell VoxelStepper::setupRay(Vector3f start, Vector3f direction, double& cellExit)
{
    if (!filledArray)
        finishRegistration();
    for (int a = 0; a < 3; a++) {
        rayStart[a] = start[a];
        rayDirection[a] = direction[a];
    }
    tStart = 0;
    double entry[3] = {start.x, start.y, start.z};
    const bool inside = cellOf(0, start.x, cell[0]) && cellOf(1, start.y, cell[1]) && cellOf(2, start.z, cell[2]);
    if (!inside && !findEntry(entry))
        return Cell();
    for (int a = 0; a < 3; a++)
        setupAxis(a, entry[a]);
    cellIndex = index(cell[0], cell[1], cell[2]);
    if (!filledArray[cellIndex])
        return advance(cellExit);
    cellExit = tStart + min3(tMax);
    return cellOfIndex(cellIndex);
}

bool VoxelStepper::findEntry(double entry[3])
{
    const double* s = rayStart;
    const double* d = rayDirection;
    double t = 0;
    for (int a = 0; a < 3; a++) {
        if (!(d[a] != 0))
            continue;
        int entryCell[3];
        if (d[a] > 0) {
            entryCell[a] = 0;
            t = (low[a] - s[a]) / d[a];
        } else {
            entryCell[a] = steps[a] - 1;
            t = (high[a] - s[a]) / d[a];
        }
        double point[3];
        for (int b = 0; b < 3; b++)
            point[b] = s[b] + t * d[b];
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        if (cellOf(b, point[b], entryCell[b]) && cellOf(c, point[c], entryCell[c])) {
            for (int k = 0; k < 3; k++) {
                cell[k] = entryCell[k];
                entry[k] = point[k];
            }
            tStart = t;
            return true;
        }
    }
    tStart = t;
    return false;
}

void VoxelStepper::setupAxis(int a, double entry)
{
    const double d = rayDirection[a];
    step[a] = d > 0 ? 1 : -1;
    const int stride = a == 0 ? 1 : (a == 1 ? steps[0] : steps[0] * steps[1]);
    indexStep[a] = step[a] * stride;
    if (d == 0) {
        tDelta[a] = infinity;
        tMax[a] = infinity;
        return;
    }
    tDelta[a] = size[a] / std::fabs(d);
    const double cellLow = low[a] + cell[a] * size[a];
    tMax[a] = step[a] > 0 ? (cellLow + size[a] - entry) / d : (entry - cellLow) / std::fabs(d);
}

VoxelStepper::Cell VoxelStepper::advance(double& cellExit)
{
    // The walk's state stays in registers while it crosses empty cells.
    double tx = tMax[0], ty = tMax[1], tz = tMax[2];
    int cx = cell[0], cy = cell[1], cz = cell[2];
    int at = cellIndex;
    const unsigned limitX = unsigned(steps[0]), limitY = unsigned(steps[1]), limitZ = unsigned(steps[2]);
    bool inside;
    for (;;) {
        // Ties go to z over x and y, and to y over x.
        if (ty > tx && tz > tx) {
            cx += step[0];
            inside = unsigned(cx) < limitX;
            if (!inside)
                break;
            tx += tDelta[0];
            at += indexStep[0];
        } else if (!(ty > tx) && ty < tz) {
            cy += step[1];
            inside = unsigned(cy) < limitY;
            if (!inside)
                break;
            ty += tDelta[1];
            at += indexStep[1];
        } else {
            cz += step[2];
            inside = unsigned(cz) < limitZ;
            if (!inside)
                break;
            tz += tDelta[2];
            at += indexStep[2];
        }
        if (filledArray[at])
            break;
    }
    tMax[0] = tx;
    tMax[1] = ty;
    tMax[2] = tz;
    cell[0] = cx;
    cell[1] = cy;
    cell[2] = cz;
    cellIndex = at;
    if (!inside)
        return Cell();
    cellExit = tStart + std::min(tx, std::min(ty, tz));
    return cellOfIndex(at);
}

} // namespace GLEngine
} // namespace VelmoraCore
