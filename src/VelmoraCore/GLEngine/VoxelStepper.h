#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace VelmoraCore {
namespace GLEngine {

class Object3D;

// The uniform grid that limits which objects a ray tests: every object is
// listed in the cells it overlaps, and a ray is walked from cell to cell
// (a 3D digital differential analyser), yielding only non-empty cells.
// Copies share the cells and keep their own walk, one per worker.
class alignas(64) VoxelStepper {
public:
    // The objects listed in one cell, in the order they were registered;
    // false when the cell is empty or a walk has ended.
    class Cell {
    public:
        Cell() = default;
        Cell(Object3D* const* first, Object3D* const* last) : first(first), last(last) {}
        explicit operator bool() const { return first != last; }
        Object3D* const* begin() const { return first; }
        Object3D* const* end() const { return last; }
        std::size_t size() const { return std::size_t(last - first); }
        bool empty() const { return first == last; }
        Object3D* front() const { return *first; }

    private:
        Object3D* const* first = nullptr;
        Object3D* const* last = nullptr;
    };

    // About steps^3 cells in all, shaped to the box: more along its long
    // axes and fewer along its short ones, so that the cells are close to
    // cubes and an object of a long, thin scene lies in a few of them. A box
    // without extent on an axis is widened a little there, so that every
    // cell has a size and a flat scene is still walked. The cells are
    // allocated once an object is registered or the walks begin.
    VoxelStepper(Math::Vector3f gridMin, Math::Vector3f gridMax, int steps);
    // Shares the cells, which must be complete (finishRegistration) by then:
    // from the first copy on they are only read.
    VoxelStepper(const VoxelStepper& other) = default;
    VoxelStepper& operator=(const VoxelStepper&) = delete;

    // Lists the object, prepared for ray tracing, in every cell of its
    // bounding box range that it overlaps. GUI thread, before any walk.
    void registerObject(Object3D* object);
    // The most cells registering the object can list it in: those of its
    // bounding box range, counted without allocating anything.
    double entryBound(const Object3D* object) const;
    // What the grid takes in memory at its peak when it lists objects this
    // many times in all: its cells, and the lists while they are packed.
    double peakBytes(double entries) const;
    // Packs the lists into one array that the walks read; the first walk
    // does it when nobody did. The ray tracer calls it before it makes the
    // copies for its workers.
    void finishRegistration();

    // Starts a walk: the first non-empty cell, or an empty one when the
    // ray's line misses the grid. `cellExit` becomes the distance (in units
    // of the direction) at which the ray leaves the cell returned.
    Cell setupRay(Math::Vector3f start, Math::Vector3f direction, double& cellExit);
    // The next non-empty cell of the walk, or an empty one at the grid's edge.
    Cell advance(double& cellExit);

    // The most "voxel-steps" a grid may have: 400^3 cells still fit in
    // memory next to a large scene.
    static constexpr int maxSteps = 400;

    // Cells along an axis.
    int getSteps(int axis) const { return steps[axis]; }
    // Where the current ray entered the grid; 0 when it started inside.
    double getTStart() const { return tStart; }
    // The cell the walk is in, per axis.
    int getCell(int axis) const { return cell[axis]; }
    // After finishRegistration.
    Cell cellAt(int x, int y, int z) const { return cellOfIndex(index(x, y, z)); }

private:
    int index(int x, int y, int z) const { return x + steps[0] * (y + steps[1] * z); }
    int cellCount() const { return steps[0] * steps[1] * steps[2]; }
    // The cells of the object's bounding box range, per axis from first up
    // to end; false when it covers none. `widen` is how much the cells are
    // widened when the object is tested against them.
    bool cellRange(const Object3D* object, int first[3], int end[3], Math::Vector3f& widen) const;
    void allocateCells();
    // The walk's set-up for one axis, from the point where the ray enters.
    void setupAxis(int axis, double entry);
    // Finds where a ray starting outside meets the grid's faces; false when
    // its line passes beside the grid.
    bool findEntry(double entry[3]);
    bool cellOf(int axis, double coordinate, int& result) const
    {
        const double relative = (coordinate - low[axis]) * inverseSize[axis];
        // Compared before converting, so that a point far outside cannot
        // overflow the index; not-a-number fails both tests.
        if (!(relative >= 0 && relative < steps[axis]))
            return false;
        result = int(relative);
        return true;
    }
    Cell cellOfIndex(int i) const { return Cell(entryArray + offsetArray[i], entryArray + offsetArray[i + 1]); }
    void cacheStorage();

    double tStart = 0;
    double tDelta[3] = {0, 0, 0};
    double tMax[3] = {0, 0, 0};
    int step[3] = {1, 1, 1};
    int cell[3] = {0, 0, 0};
    double rayStart[3], rayDirection[3];
    int steps[3];
    Math::Vector3f gridMin;
    Math::Vector3f cellSize;
    // gridMin and cellSize as the walk's arithmetic reads them, by axis.
    double low[3];
    double high[3];
    double size[3];
    // Multiplied by instead of divided by: every ray finds its first cell
    // with it, and a product is several times cheaper than a quotient.
    double inverseSize[3];
    struct Cells {
        // (cell, object) in registration order, until they are packed.
        std::vector<std::pair<int, Object3D*>> pending;
        // Cell i lists entries[offsets[i]] up to entries[offsets[i + 1]]:
        // one array, read in order by the walks.
        std::vector<Object3D*> entries;
        std::vector<unsigned> offsets;
        // One byte per cell, so that a walk through empty space reads a
        // small array instead of the offsets.
        std::vector<unsigned char> filled;
    };
    std::shared_ptr<Cells> storage;
    // Read on every step of a walk, without going through the shared
    // pointer; null until the lists are packed.
    Object3D* const* entryArray = nullptr;
    const unsigned* offsetArray = nullptr;
    const unsigned char* filledArray = nullptr;
    // The walk's current cell as an index, and what a step adds to it per axis.
    int cellIndex = 0;
    int indexStep[3] = {0, 0, 0};
};

} // namespace GLEngine
} // namespace VelmoraCore
