/*
 * Workers draw job numbers from a shared counter, and each job is traced into private arrays
 * before being added to the shared buffer in one call. A pixel sample becomes a ray through the
 * view frustum, the ray walks the voxel grid to its nearest hit, and shading may send further rays
 * for occlusion, shadow, transparency and reflection. The grid walk, mailbox, ray count and sample
 * index belong to one worker and are overwritten by each new ray or sample, so a walk has to be
 * finished before the next one starts. Counters, sizes, mailbox, grid, sampler and buffer have to
 * be set before run().
 */
#include "VelmoraCore/GLEngine/RenderThread.h"

#include "VelmoraCore/GLEngine/AccumulationBuffer.h"
#include "VelmoraCore/GLEngine/BoxFilter.h"
#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/Sampler.h"
#include "VelmoraCore/GLEngine/VoxelStepper.h"
#include "VelmoraCore/GLEngine/WorkerSync.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"
#include "Ramifex/Model/PrimitiveClass.h"

#include <algorithm>
#include <cmath>

namespace VelmoraCore {
namespace GLEngine {

using Math::RandomNumberGenerator;
using Math::Vector3f;

namespace {
// Both minimums are ray parameters, that is multiples of the direction's length. They are true
// distances only for a unit direction.
constexpr float minimumHitDistance = 1e-7f;
constexpr float minimumBlockerDistance = 1e-5f;
constexpr double specularThreshold = 0.1;
constexpr double specularExponent = 50;

// Equal seeds give every worker the same sequence, while separate streams keep workers from
// sharing generator state.
std::unique_ptr<RandomNumberGenerator> streamSeededZero()
{
    auto stream = std::make_unique<RandomNumberGenerator>();
    stream->setSeed(0);
    return stream;
}

// Objects made without a rule (the script's spheres) shade with the
// default class's factors.
const Ramifex::Model::PrimitiveClass& materialOf(const Object3D* object)
{
    static const Ramifex::Model::PrimitiveClass defaultClass;
    return object->primitiveClass ? *object->primitiveClass : defaultClass;
}
} // namespace

RenderThread::RenderThread()
    : rng(streamSeededZero()), filter(std::make_shared<BoxFilter>())
{
    setStackSize(stackBytes);
}

// The prototype needs its grid by now, because it is dereferenced here. The mailbox is copied but
// rayCount restarts at 0, so copies are made before the prototype casts a ray; stamps left by
// earlier rays would make the copy skip objects.
RenderThread::RenderThread(const RenderThread& prototype)
    : QThread(),
      mode(prototype.mode),
      nearCorner(prototype.nearCorner), nearXAxis(prototype.nearXAxis), nearYAxis(prototype.nearYAxis),
      farCorner(prototype.farCorner), farXAxis(prototype.farXAxis), farYAxis(prototype.farYAxis),
      lightPosition(prototype.lightPosition),
      backgroundColor(prototype.backgroundColor),
      maxDepth(prototype.maxDepth),
      aoSamples(prototype.aoSamples),
      samples(prototype.samples),
      shadows(prototype.shadows),
      dofCenter(prototype.dofCenter),
      dofFalloff(prototype.dofFalloff),
      voxelGrid(std::make_unique<VoxelStepper>(*prototype.voxelGrid)),
      rng(streamSeededZero()),
      buffer(prototype.buffer),
      nextJob(prototype.nextJob),
      completed(prototype.completed),
      totalJobs(prototype.totalJobs),
      width(prototype.width),
      height(prototype.height),
      mailbox(prototype.mailbox),
      filter(prototype.filter)
{
    setStackSize(stackBytes);
    // The clone draws from this worker's own stream. rng is declared before sampler and therefore
    // outlives it on destruction.
    if (prototype.sampler)
        sampler = prototype.sampler->clone(rng.get());
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
RenderThread::~RenderThread() = default;

void RenderThread::setCounters(WorkerSync* jobs, WorkerSync* finished, int total)
{
    nextJob = jobs;
    completed = finished;
    totalJobs = total;
}

void RenderThread::setSize(int w, int h)
{
    width = w;
    height = h;
    rayCount = 0;
}

void RenderThread::setObjectCount(int n)
{
    // Object IDs index this array, so they must lie in 0 to n - 1. No ray carries the stamp -1,
    // since rayCount is already 1 when the first ray tests an object.
    mailbox.assign(std::size_t(std::max(n, 0)), -1);
}

void RenderThread::run()
{
    for (;;) {
        const int job = nextJob->increment();
        if (job > totalJobs)
            return;
        if (mode == Columns)
            renderColumn(job);
        else
            renderLayer(job);
        // Counted only after the job's result is in the buffer.
        completed->increment();
    }
}

void RenderThread::renderColumn(int job)
{
    const int column = job - 1;
    const int perPixel = samples * samples;
    jobColors.assign(std::size_t(height), Vector3f());
    for (int y = 0; y < height; y++) {
        // Columns prepare a new sample set for every pixel, whereas a layer prepares one for the
        // whole image.
        sampler->prepareSamples(samples, aoSamples);
        Vector3f sum;
        for (int j = 0; j < perPixel; j++) {
            // Lens and occlusion lookups read sampleIndex, so it is set before the ray is cast.
            sampleIndex = j;
            const Vector3f s = sampler->getPixelSample(j);
            sum += rayCastPixel(s.x / width + float(column) / width, s.y / height + float(y) / height);
        }
        if (perPixel > 0)
            jobColors[y] = sum * (1.0f / perPixel);
    }
    buffer->addColumn(column, jobColors);
}

void RenderThread::renderLayer(int job)
{
    // Every layer draws the same offsets, so that over all layers each pixel
    // receives every sample index exactly once.
    RandomNumberGenerator offsets;
    // A stream apart from rng, so that the sampler's draws cannot shift the offsets between
    // layers.
    offsets.setSeed(0);
    const std::size_t pixels = std::size_t(width) * height;
    jobColors.assign(pixels, Vector3f());
    jobWeights.assign(pixels, 0.0);
    sampler->prepareSamples(samples, aoSamples);
    const int radius = filter->getRadius();

    // A stop is noticed between rows; the rows done so far are still added, together with their
    // weights.
    for (int y = 0; y < height && !stop; y++)
        for (int x = 0; x < width; x++) {
            const int offset = offsets.getInt(totalJobs);
            // With 4 jobs and an offset of 2, jobs 1 to 4 take indices 2, 3, 0 and 1. The sum is
            // 64-bit so that it cannot overflow.
            sampleIndex = int((qint64(offset) + job - 1) % totalJobs);
            const Vector3f s = sampler->getPixelSample(sampleIndex);
            const Vector3f colour = rayCastPixel(s.x / width + float(x) / width, s.y / height + float(y) / height);
            for (int ty = std::max(0, y - radius); ty <= std::min(height - 1, y + radius); ty++)
                for (int tx = std::max(0, x - radius); tx <= std::min(width - 1, x + radius); tx++) {
                    const float dx = s.x + tx - x, dy = s.y + ty - y;
                    const double weight = filter->getWeight(dx * dx, dy * dy);
                    // The buffer defines the pixel layout, so the private arrays have to use its
                    // index too.
                    const std::size_t i = buffer->indexOf(tx, ty);
                    jobColors[i] += colour * float(weight);
                    jobWeights[i] += weight;
                }
        }
    buffer->addLayer(jobColors, jobWeights);
}

Vector3f RenderThread::rayCastPixel(float x, float y)
{
    const Vector3f nearPoint = nearCorner + nearXAxis * x + nearYAxis * y;
    const Vector3f farPoint = farCorner + farXAxis * x + farYAxis * y;
    // The direction spans near to far plane unnormalised, so t is 0 on the near plane and 1 on the
    // far one.
    if (dofCenter == 0)
        return rayCast(nearPoint, farPoint - nearPoint, nullptr, 0);
    const Vector3f lens = sampler->getLensSample(sampleIndex);
    const float lensX = float(x + dofFalloff * lens.x);
    const float lensY = float(y + dofFalloff * lens.y);
    const Vector3f start = nearCorner + nearXAxis * lensX + nearYAxis * lensY;
    // Every lens sample of an image point passes through this focus, which keeps that depth sharp.
    // Dividing by dofCenter preserves the scale of t: at 0.25 the direction is four times focus -
    // start, so t = 0.25 reaches the focus.
    const Vector3f focus = nearPoint + (farPoint - nearPoint) * float(dofCenter);
    return rayCast(start, (focus - start) * float(1 / dofCenter), nullptr, 0);
}

Vector3f RenderThread::rayCast(Vector3f start, Vector3f direction, const Object3D* exclude, int depth)
{
    // With maxDepth 2, depths 0, 1 and 2 are traced and depth 3 returns the background.
    if (depth > maxDepth)
        return backgroundColor;
    ++rayCount;
    RayInfo ray;
    ray.startPoint = start;
    ray.lineDirection = direction;
    RayInfo best;
    float bestDistance = -1;
    const Object3D* hitObject = nullptr;

    double cellExit = 0;
    for (VoxelStepper::Cell cell = voxelGrid->setupRay(start, direction, cellExit); cell;
         cell = voxelGrid->advance(cellExit)) {
        for (const Object3D* object : cell) {
            if (object == exclude)
                continue;
            qint64& stamp = mailbox[std::size_t(object->objectID)];
            // An object can be listed in several cells; one test per ray is enough, because its
            // hit was weighed even if it lies beyond the cell being visited.
            if (stamp == rayCount)
                continue;
            const bool reported = object->intersectsRay(&ray);
            stamp = rayCount;
            const float t = ray.intersection;
            // -1 means no hit yet. The hit is copied because the next object's test reuses ray.
            if (reported && t >= minimumHitDistance && t > 0 && (t <= bestDistance || bestDistance == -1)) {
                bestDistance = t;
                hitObject = object;
                best = ray;
            }
        }
        // No later cell can hold a nearer hit.
        if (hitObject && cellExit > bestDistance)
            break;
    }
    if (!(bestDistance > 0))
        return backgroundColor;
    // The walk is over, so the rays cast while shading may reuse the grid and mailbox.
    return shade(best, bestDistance, hitObject, start, direction, depth);
}

Vector3f RenderThread::shade(const RayInfo& hit, float t, const Object3D* object, Vector3f start,
                             Vector3f d, int depth)
{
    const Ramifex::Model::PrimitiveClass& cls = materialOf(object);
    const Vector3f n = hit.normal;
    const Vector3f p = start + d * t;
    const Vector3f toLight = lightPosition - p;
    const double nDotL = Vector3f::dot(n, toLight);

    const double diffuse = std::max(0.0, cls.diffuse * (nDotL / toLight.length()));
    double specular = 0;
    if (nDotL >= specularThreshold) {
        // The light direction mirrored about the normal; s is the cosine between it and the way
        // back to the viewer. The power keeps highlights tight: 0.99 gives about 0.61, 0.9 only
        // about 0.005.
        const Vector3f r = n * float(2 * nDotL) - toLight;
        const double s = -Vector3f::dot(r * (1 / r.length()), d * (1 / d.length()));
        if (s >= specularThreshold)
            specular = std::max(0.0, cls.specular * std::pow(s, specularExponent));
    }
    // Occlusion is estimated for first hits only.
    const double ambient = cls.ambient * (depth == 0 ? aoStrength(object, n, p) : 1.0);
    double intensity = diffuse + specular + ambient;
    // Transparent objects cast no shadow.
    if (shadows && anyHit(p, toLight, object, [](const RayInfo& blocker) {
            return blocker.intersection >= minimumBlockerDistance && blocker.intersection <= 1
                && blocker.color[3] >= 1;
        }))
        intensity = ambient;
    intensity = std::max(0.0, intensity);

    const float alpha = hit.color[3];
    Vector3f colour = Vector3f(hit.color[0], hit.color[1], hit.color[2]) * float(intensity);
    if (alpha < 1) {
        // The ray goes on in the same direction with this object excluded, so its own far side is
        // not seen through it.
        const Vector3f behind = rayCast(p, d, object, depth + 1);
        colour = colour * alpha + behind * (1 - alpha);
    }
    if (cls.reflection > 0) {
        // Dividing by n . n makes this right for a normal of any length. For d = (1, -1, 0) and n
        // = (0, 1, 0) it gives (1, 1, 0).
        const Vector3f mirrored = d - n * (2 * Vector3f::dot(d, n) / Vector3f::dot(n, n));
        const Vector3f mirror = rayCast(p, mirrored, object, depth + 1);
        const float reflection = float(cls.reflection);
        colour = colour * (1 - reflection) + mirror * reflection;
    }
    return colour;
}

double RenderThread::aoStrength(const Object3D* hitObject, Vector3f normal, Vector3f point)
{
    // Zero samples means no occlusion, and returning here also avoids dividing by zero below.
    if (!hitObject || aoSamples == 0)
        return 1;
    const int perSample = aoSamples * aoSamples;
    int occluded = 0;
    for (int i = 0; i < perSample; i++) {
        // Each pixel sample has its own block of directions: with aoSamples 3, sample 2 reads 18
        // to 26. Those pointing below the surface are flipped above it.
        Vector3f direction = sampler->getAODirection(perSample * sampleIndex + i);
        if (Vector3f::dot(direction, normal) < 0)
            direction = -direction;
        direction = direction.normalized();
        if (anyHit(point, direction, hitObject,
                   [](const RayInfo& blocker) { return blocker.intersection >= minimumBlockerDistance; }))
            occluded++;
    }
    // Three blocked rays out of nine give 0.67.
    return 1 - double(occluded) / perSample;
}

template <typename Accept>
bool RenderThread::anyHit(Vector3f start, Vector3f direction, const Object3D* exclude, Accept blocks)
{
    // This restarts the worker's only grid walk, so it must not be called while rayCast is still
    // stepping through cells. A blocker in a later cell counts at once, as its order along the ray
    // does not matter.
    RayInfo ray;
    ray.startPoint = start;
    ray.lineDirection = direction;
    double cellExit = 0;
    for (VoxelStepper::Cell cell = voxelGrid->setupRay(start, direction, cellExit); cell;
         cell = voxelGrid->advance(cellExit))
        for (const Object3D* object : cell)
            if (object != exclude && object->intersectsRay(&ray) && blocks(ray))
                return true;
    return false;
}

} // namespace GLEngine
} // namespace VelmoraCore
