#pragma once

#include "VelmoraCore/Math/Vector3f.h"

#include <memory>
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
    using Cell = std::vector<Object3D*>;

    // A box without extent on an axis is widened a little there, so that
    // every cell has a size and a flat scene is still walked.
    VoxelStepper(Math::Vector3f gridMin, Math::Vector3f gridMax, int steps);
    // Shares the cells; the cells are only read once the copies exist.
    VoxelStepper(const VoxelStepper& other) = default;
    VoxelStepper& operator=(const VoxelStepper&) = delete;

    // Prepares the object for ray tracing and lists it in every cell of its
    // bounding box range that it overlaps. GUI thread, before any walk.
    void registerObject(Object3D* object);

    // Starts a walk: the first non-empty cell, or null when the ray's line
    // misses the grid. `cellExit` becomes the distance (in units of the
    // direction) at which the ray leaves the cell returned.
    const Cell* setupRay(Math::Vector3f start, Math::Vector3f direction, double& cellExit);
    // The next non-empty cell of the walk, or null at the grid's edge.
    const Cell* advance(double& cellExit);

    // The most cells per axis a grid may have: 400^3 cells still fit in
    // memory next to a large scene.
    static constexpr int maxSteps = 400;

    int getSteps() const { return steps; }
    Math::Vector3f getGridMin() const { return gridMin; }
    Math::Vector3f getGridMax() const { return gridMax; }
    // Where the current ray entered the grid; 0 when it started inside.
    double getTStart() const { return tStart; }
    // The cell the walk is in, per axis.
    int getCell(int axis) const { return cell[axis]; }
    const Cell& cellAt(int x, int y, int z) const { return storage->lists[std::size_t(index(x, y, z))]; }

private:
    int index(int x, int y, int z) const { return x + steps * (y + steps * z); }
    // The walk's set-up for one axis, from the point where the ray enters.
    void setupAxis(int axis, double entry);
    // Finds where a ray starting outside meets the grid's faces; false when
    // its line passes beside the grid.
    bool findEntry(double entry[3]);
    bool cellOf(int axis, double coordinate, int& result) const;
    const Cell* currentCellIfFilled(double& cellExit) const;

    double tStart = 0;
    double tDelta[3] = {0, 0, 0};
    double tMax[3] = {0, 0, 0};
    int step[3] = {1, 1, 1};
    int cell[3] = {0, 0, 0};
    Math::Vector3f rayStart, rayDirection;
    int steps;
    Math::Vector3f gridMin, gridMax;
    Math::Vector3f cellSize;
    struct Cells {
        std::vector<Cell> lists;
        // One byte per cell, so that a walk through empty space reads a
        // small array instead of the lists.
        std::vector<unsigned char> filled;
    };
    std::shared_ptr<Cells> storage;
    // Read on every step of a walk, without going through the shared pointer.
    const Cell* cellArray;
    const unsigned char* filledArray;
    // The walk's current cell as an index, and what a step adds to it per axis.
    int cellIndex = 0;
    int indexStep[3] = {0, 0, 0};
};

} // namespace GLEngine
} // namespace VelmoraCore
