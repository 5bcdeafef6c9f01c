#pragma once

#include "VelmoraCore/GLEngine/RayInfo.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace VelmoraCore {
namespace Math {
class RandomNumberGenerator;
}

namespace GLEngine {

class AccumulationBuffer;
class Filter;
class Object3D;
class Sampler;
class VoxelStepper;
class WorkerSync;

// One ray tracing worker: takes jobs (a pixel column, or one sample layer of
// the whole image) from a shared counter until none are left, and adds each
// job's result into the shared buffer. The ray tracer sets up a prototype
// and makes the other workers as copies of it; each has its own random
// stream, sampler, mailbox and grid walk; it shares the scene, the grid's
// cells and the filter, which are only read during a run, and the buffer.
class alignas(64) RenderThread : public QThread {
public:
    enum Mode { Columns = 0, Layers = 1 };

    // Every level of reflection or transparency nests a rayCast in the one
    // before, so the deepest chain a worker may trace is what its stack
    // holds: a level takes about 700 bytes optimised and 820 unoptimised
    // (g++ 12, rayCast and shade together). Counted as 1 KiB, with four
    // times that room: for other compilers, for AddressSanitizer's frames
    // (about 2.3 KiB a level) and for the calls at the chain's end. Only
    // the part of the stack a render uses is ever backed by memory.
    static constexpr unsigned stackBytes = 64u << 20;
    static constexpr unsigned levelBytes = 1024;
    static constexpr unsigned stackSafetyFactor = 4;
    static constexpr int maxDepthLimit = int(stackBytes / (levelBytes * stackSafetyFactor));

    RenderThread();
    // A worker made from the prototype, with a stream of its own seeded 0.
    RenderThread(const RenderThread& prototype);
    RenderThread& operator=(const RenderThread&) = delete;
    // Deletes what the worker owns; the caller has joined it.
    ~RenderThread() override;

    void setCounters(WorkerSync* nextJob, WorkerSync* completed, int totalJobs);
    // Also restarts the ray count.
    void setSize(int width, int height);
    void setObjectCount(int n);
    // Ends the worker after the job it is on; a layer stops after its row.
    void requestStop() { stop = true; }
    bool stopRequested() const { return stop; }

    void run() override;

    // The work of one job; jobs are numbered from 1.
    void renderColumn(int job);
    void renderLayer(int job);
    // The colour of the image point (x, y), each from 0 (left, top) to 1.
    Math::Vector3f rayCastPixel(float x, float y);
    // The colour seen along a ray; `exclude` is never hit.
    Math::Vector3f rayCast(Math::Vector3f start, Math::Vector3f direction, const Object3D* exclude, int depth);
    // The fraction of ambient occlusion rays from `point` that escape.
    double aoStrength(const Object3D* hitObject, Math::Vector3f normal, Math::Vector3f point);

    // Set up by the ray tracer before the workers start.
    Mode mode = Columns;
    // The view frustum: an image point (u, v) starts its ray at
    // nearCorner + u nearXAxis + v nearYAxis and aims at the same point of
    // the far plane.
    Math::Vector3f nearCorner, nearXAxis, nearYAxis;
    Math::Vector3f farCorner, farXAxis, farYAxis;
    Math::Vector3f lightPosition;
    Math::Vector3f backgroundColor;
    int maxDepth = 2;
    int aoSamples = 1;
    int samples = 8;
    bool shadows = true;
    // Depth of field is off while dofCenter is 0.
    double dofCenter = 0;
    double dofFalloff = 0;
    std::unique_ptr<VoxelStepper> voxelGrid;
    std::unique_ptr<Math::RandomNumberGenerator> rng;
    std::unique_ptr<Sampler> sampler;
    AccumulationBuffer* buffer = nullptr;

private:
    // Walks the grid from `start` along `direction` and tells whether some
    // object but `exclude` reports a hit that `blocks` accepts; no mailbox,
    // the first blocker ends the walk.
    template <typename Accept>
    bool anyHit(Math::Vector3f start, Math::Vector3f direction, const Object3D* exclude, Accept blocks);
    Math::Vector3f shade(const RayInfo& hit, float distance, const Object3D* object, Math::Vector3f start,
                         Math::Vector3f direction, int depth);

    WorkerSync* nextJob = nullptr;
    WorkerSync* completed = nullptr;
    int totalJobs = 0;
    int width = 0;
    int height = 0;
    std::atomic<bool> stop{false};
    // The current ray's stamp and, per object, the stamp of the last ray
    // that tested it. 64 bits, so that a long render never wraps into stale
    // stamps.
    qint64 rayCount = 0;
    std::vector<qint64> mailbox;
    int sampleIndex = 0;
    std::shared_ptr<Filter> filter;
    // A job's private results, reused from job to job.
    std::vector<Math::Vector3f> jobColors;
    std::vector<double> jobWeights;
};

} // namespace GLEngine
} // namespace VelmoraCore
