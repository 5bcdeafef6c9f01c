#include "VelmoraCore/GLEngine/RayTracer.h"

#include "VelmoraCore/GLEngine/AccumulationBuffer.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Object3D.h"
#include "VelmoraCore/GLEngine/ProgressBox.h"
#include "VelmoraCore/GLEngine/ProgressiveStratifiedSampler.h"
#include "VelmoraCore/GLEngine/StratifiedSampler.h"
#include "VelmoraCore/GLEngine/VoxelStepper.h"
#include "VelmoraCore/Logging/Logging.h"
#include "VelmoraCore/Math/MersenneTwister.h"
#include "VelmoraCore/Math/RandomNumberGenerator.h"
#include "VelmoraCore/Misc/ArgumentReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <GL/glu.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace VelmoraCore {
namespace GLEngine {

using Logging::INFO;
using Logging::WARNING;
using Math::Vector3f;
using Misc::ArgumentReader;

namespace {
constexpr int previewIntervalMs = 1000;
// What a worker's sampler may prepare for one pixel: it holds every pixel
// offset, lens point and occlusion direction of the pixel at once.
constexpr double maxSampleEntries = 1 << 22;
// What a column worker's sampler holds per entry: the entry and the scratch
// of its shuffles, rounded up.
constexpr double bytesPerSampleEntry = 64;
// Depth of field: a focus nearer than minDofCenter of the way to the far
// plane divides the lens rays' directions beyond what a float holds; a focus
// or a lens more than maxDofFactor view depths or widths out leaves their
// float start points without the precision to hit anything.
constexpr double minDofCenter = 1e-6;
constexpr double maxDofFactor = 1e6;
// Shading squares the distance to the light in float precision.
constexpr float maxLightCoordinate = 1e18f;
// More workers than this many per core only add overhead.
constexpr int maxThreadsPerCore = 16;
// A light of exactly (0, 0, 0) stands for this point of the near plane, left
// of the view's top-left corner.
constexpr int automaticLightOffset = -200;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Samples per side `samples` and occlusion samples per side `ao`: a pixel's
// offsets and lens points, samples squared each, and its occlusion
// directions, (samples x ao) squared. Counted in floating point, which
// cannot overflow for any two integers.
double sampleEntries(double samples, double ao)
{
    return samples * samples * (2 + ao * ao);
}

// 0 turns depth of field off.
bool dofCenterFits(double center)
{
    return center == 0 || (std::fabs(center) >= minDofCenter && std::fabs(center) <= maxDofFactor);
}

bool lightFits(Vector3f light)
{
    for (int a = 0; a < 3; a++)
        if (!(std::fabs(light[a]) <= maxLightCoordinate))
            return false;
    return true;
}

bool hasFiniteBounds(const Object3D* object)
{
    Vector3f from, to;
    object->getBoundingBox(from, to);
    for (int a = 0; a < 3; a++)
        if (!std::isfinite(from[a]) || !std::isfinite(to[a]))
            return false;
    return true;
}

// Numbers as a setting's value is written.
QString numbersText(std::initializer_list<double> numbers)
{
    QStringList texts;
    for (double number : numbers)
        texts << QString::number(number);
    return texts.join(',');
}

// Half the machine's memory: what the image buffers of one render may take.
qint64 memoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot determine; 2 GiB then serves as the budget.
    if (pages <= 0 || pageSize <= 0)
        return qint64(1) << 31;
    return qint64(pages) * pageSize / 2;
}

// A pixel's sums: a colour and a weight.
constexpr qint64 sumsPerPixel = sizeof(Vector3f) + sizeof(double);
// A pixel takes 4 bytes of image and its sums.
constexpr qint64 bytesPerPixel = 4 + sumsPerPixel;

qint64 maxPixels()
{
    // A 32-bit image may not exceed what an int can count in bytes.
    return std::min<qint64>(std::numeric_limits<int>::max() / 4, memoryBudget() / bytesPerPixel);
}

bool sizeFits(int width, int height)
{
    // The product is taken in 64 bits, as 65536 x 65536 overflows an int. A side of 0 fits: in the
    // "size" setting it means unset, and calculateImage catches it in a final size.
    return width >= 0 && height >= 0 && qint64(width) * height <= maxPixels();
}

QString sizeText(int width, int height)
{
    return QString("%1x%2").arg(width).arg(height);
}

// The ratio of two viewer sides; a viewer without area has none, and a
// square stands in for it.
double aspect(int numerator, int denominator)
{
    return numerator > 0 && denominator > 0 ? double(numerator) / denominator : 1.0;
}
} // namespace

RayTracer::RayTracer(EngineWidget* engine, ProgressBox* progressBox, bool progressive, double maxGridBytes)
    : previewInViewer(progressive), engine(engine), width(engine->width()), height(engine->height()),
      maxThreads(QThread::idealThreadCount()), progressive(progressive), progressBox(progressBox)
{
    std::memcpy(modelView, engine->modelView, sizeof modelView);
    std::memcpy(projection, engine->projection, sizeof projection);
    std::memcpy(viewport, engine->viewport, sizeof viewport);
    prototype.samples = progressive ? 6 : 8;

    for (const auto& command : engine->getRaytracerCommands()) {
        QString value = command.second;
        value.remove('[').remove(']');
        setParameter(command.first, value);
    }
    buildGrid(maxGridBytes);
    const QColor background = engine->getBackgroundColor();
    prototype.backgroundColor = Vector3f(background.red() / 255.0f, background.green() / 255.0f,
                                         background.blue() / 255.0f);
}

RayTracer::~RayTracer()
{
    // Only reached with workers running when the render was left by an
    // exception: they are stopped and joined before anything they use goes.
    cancelJobs();
    joinWorkers();
}

void RayTracer::takeFiniteObjects()
{
    objects.clear();
    int leftOut = 0;
    for (Object3D* object : engine->getObjects()) {
        if (hasFiniteBounds(object))
            objects.append(object);
        else
            leftOut++;
    }
    // One such object would spread the grid over all of space, and every
    // ray would miss the rest.
    if (leftOut > 0)
        WARNING(QString("The ray trace leaves out %1 %2 whose coordinates are not finite numbers.")
                    .arg(leftOut)
                    .arg(leftOut == 1 ? "object" : "objects"));
}

void RayTracer::buildGrid(double maxGridBytes)
{
    takeFiniteObjects();
    if (voxelSteps == 0) {
        voxelSteps = objects.size() < 10000 ? 35 : (objects.size() < 50000 ? 60 : 100);
        INFO(QString("Settings voxel steps to %1.").arg(voxelSteps));
    }
    // Preparing may change an object's bounds, which the grid is laid over.
    for (Object3D* object : objects)
        object->prepareForRaytracing();
    Vector3f from, to;
    if (!objects.isEmpty())
        objects.first()->getBoundingBox(from, to);
    for (const Object3D* object : objects)
        object->expandBoundingBox(from, to);
    auto grid = std::make_unique<VoxelStepper>(from, to, voxelSteps);
    if (!gridFits(*grid, maxGridBytes))
        return;
    for (Object3D* object : objects)
        grid->registerObject(object);
    grid->finishRegistration();
    prototype.voxelGrid = std::move(grid);
    prototype.setObjectCount(objects.size());
    for (int k = 0; k < objects.size(); k++)
        objects[k]->objectID = k;
}

bool RayTracer::gridFits(const VoxelStepper& grid, double maxGridBytes) const
{
    double entries = 0;
    for (const Object3D* object : objects)
        entries += grid.entryBound(object);
    const double bytes = grid.peakBytes(entries);
    if (bytes <= maxGridBytes)
        return true;
    const double megabyte = 1 << 20;
    WARNING(QString("Not ray tracing: the voxel grid of %1 x %2 x %3 cells would list the objects %4 times and take "
                    "%5 MB, more than the %6 MB it may take. Fewer voxel steps ('set raytracer::voxel-steps') "
                    "need less.")
                .arg(grid.getSteps(0))
                .arg(grid.getSteps(1))
                .arg(grid.getSteps(2))
                .arg(QString::number(entries, 'f', 0))
                .arg(QString::number(std::ceil(bytes / megabyte), 'f', 0))
                .arg(QString::number(std::floor(maxGridBytes / megabyte), 'f', 0)));
    return false;
}

void RayTracer::setParameter(QString key, QString value)
{
    key = key.toLower();
    if (key == "ambient-occlusion-samples")
        setAmbientOcclusionSamples(key, value);
    else if (key == "samples")
        setSamples(key, value);
    else if (key == "max-depth")
        setMaxDepth(key, value);
    else if (key == "voxel-steps")
        setVoxelSteps(key, value);
    else if (key == "progressive")
        setProgressive(key, value);
    else if (key == "dof")
        setDepthOfField(key, value);
    else if (key == "shadows")
        setShadows(key, value);
    else if (key == "max-threads")
        setMaxThreads(key, value);
    else if (key == "size")
        setSize(key, value);
    else if (key == "light")
        setLight(key, value);
    else
        WARNING("Unknown parameter: " + key);
}

void RayTracer::setAmbientOcclusionSamples(const QString& key, const QString& value)
{
    int ao = 0;
    ArgumentReader reader(value, ',');
    // 0 is allowed: no occlusion rays, the full ambient term.
    if (!reader.readInt(ao).allRead() || ao < 0 || sampleEntries(prototype.samples, ao) > maxSampleEntries) {
        reader.warnRefused(key, value, QString::number(prototype.aoSamples));
        return;
    }
    prototype.aoSamples = ao;
    INFO(QString("Ambient Occlusion samples: %3x%4 ").arg(ao).arg(ao));
}

void RayTracer::setSamples(const QString& key, const QString& value)
{
    int read = 0;
    ArgumentReader reader(value, ',');
    const bool parsed = reader.readInt(read).allRead();
    // A negative count stands for its size.
    const qint64 samples = std::abs(qint64(read));
    if (!parsed || samples < 1 || sampleEntries(samples, prototype.aoSamples) > maxSampleEntries) {
        reader.warnRefused(key, value, QString::number(prototype.samples));
        return;
    }
    prototype.samples = int(samples);
    INFO(QString("Samples per pixel (anti-alias, DOF, AO, ...): %1x%2 ").arg(samples).arg(samples));
}

void RayTracer::setMaxDepth(const QString& key, const QString& value)
{
    int depth = 0;
    ArgumentReader reader(value, ',');
    // Any depth below 0 is allowed: then every ray ends in the background.
    if (!reader.readInt(depth).allRead() || depth > RenderThread::maxDepthLimit) {
        reader.warnRefused(key, value, QString::number(prototype.maxDepth));
        return;
    }
    prototype.maxDepth = depth;
    INFO(QString("Maximum ray recursion depth: %1x ").arg(depth));
}

void RayTracer::setVoxelSteps(const QString& key, const QString& value)
{
    int steps = 0;
    ArgumentReader reader(value, ',');
    if (!reader.readInt(steps).allRead() || steps < 1 || steps > VoxelStepper::maxSteps) {
        reader.warnRefused(key, value, voxelSteps == 0 ? QString("automatic") : QString::number(voxelSteps));
        return;
    }
    voxelSteps = steps;
    INFO(QString("Voxel steps: %1").arg(steps));
}

void RayTracer::setProgressive(const QString& key, const QString& value)
{
    if (!readSwitch(key, value, progressive))
        return;
    INFO(QString("Progressive Render: %3").arg(boolText(progressive)));
}

void RayTracer::setShadows(const QString& key, const QString& value)
{
    if (!readSwitch(key, value, prototype.shadows))
        return;
    INFO(QString("Shadows: %3").arg(boolText(prototype.shadows)));
}

bool RayTracer::readSwitch(const QString& key, const QString& value, bool& setting)
{
    bool read = setting;
    ArgumentReader reader(value, ',');
    if (!reader.readBool(read).allRead()) {
        reader.warnRefused(key, value, boolText(setting));
        return false;
    }
    setting = read;
    return true;
}

void RayTracer::setDepthOfField(const QString& key, const QString& value)
{
    double center = 0, falloff = 0;
    ArgumentReader reader(value, ',');
    if (!reader.readDouble(center).readDouble(falloff).allRead() || !dofCenterFits(center)
        || !(std::fabs(falloff) <= maxDofFactor)) {
        reader.warnRefused(key, value, numbersText({prototype.dofCenter, prototype.dofFalloff}));
        return;
    }
    prototype.dofCenter = center;
    prototype.dofFalloff = falloff;
    INFO(QString("Depth-of-field: center %1, falloff %2 ").arg(QString::number(center), QString::number(falloff)));
}

void RayTracer::setMaxThreads(const QString& key, const QString& value)
{
    int threads = 0;
    ArgumentReader reader(value, ',');
    const bool parsed = reader.readInt(threads).allRead();
    const int cores = QThread::idealThreadCount();
    if (threads < 1)
        threads = cores;
    if (!parsed || qint64(threads) > qint64(maxThreadsPerCore) * cores) {
        reader.warnRefused(key, value, QString::number(maxThreads));
        return;
    }
    maxThreads = threads;
    INFO(QString("Max threads: %3").arg(threads));
}

void RayTracer::setSize(const QString& key, const QString& value)
{
    int w = 0, h = 0;
    ArgumentReader reader(value, 'x');
    if (!reader.readInt(w).readInt(h).allRead() || !sizeFits(w, h)) {
        reader.warnRefused(key, value, sizeText(sizeWidth, sizeHeight));
        return;
    }
    sizeWidth = w;
    sizeHeight = h;
    INFO(QString("Size: %1, %2").arg(w).arg(h));
}

void RayTracer::setLight(const QString& key, const QString& value)
{
    Vector3f light;
    Vector3f& kept = prototype.lightPosition;
    ArgumentReader reader(value, ',');
    if (!reader.readFloat(light.x).readFloat(light.y).readFloat(light.z).allRead() || !lightFits(light)) {
        reader.warnRefused(key, value, numbersText({kept.x, kept.y, kept.z}));
        return;
    }
    kept = light;
    INFO(QString("Light position: %1, %2, %3")
             .arg(QString::number(light.x), QString::number(light.y), QString::number(light.z)));
}

void RayTracer::resolveSize(int& w, int& h) const
{
    // Arguments come before the setting, and the setting before the viewer, each side on its own:
    // a request for 400x0 under the setting 640x480 gives 400x480. Without a setting, an 800x600
    // viewer gives 400x300, keeping its proportions.
    if (w == 0)
        w = sizeWidth;
    if (h == 0)
        h = sizeHeight;
    if (w == 0 && h == 0) {
        w = width;
        h = height;
    } else if (w == 0) {
        w = int(h * aspect(width, height));
    } else if (h == 0) {
        // Truncation can end at 0: a width of 1 in an 800x600 viewer gives int(0.75), which
        // calculateImage treats as nothing to render.
        h = int(w * aspect(height, width));
    }
}

// With 8 threads, nine sets of sums have to fit: one for each worker and the shared one.
bool RayTracer::progressiveBuffersFit(int w, int h) const
{
    // Every worker sums a layer privately before adding it to the shared
    // buffer.
    return qint64(maxThreads + 1) * w * h * sumsPerPixel <= memoryBudget();
}

int RayTracer::workersWhoseSamplersFit() const
{
    const double perWorker = sampleEntries(prototype.samples, prototype.aoSamples) * bytesPerSampleEntry;
    return int(std::clamp(double(memoryBudget()) / perWorker, 1.0, double(maxThreads)));
}

QImage RayTracer::calculateImage(int w, int h)
{
    // A refused grid was reported when it was refused.
    if (!prototype.voxelGrid)
        return QImage();
    resolveSize(w, h);
    if (!sizeFits(w, h)) {
        ArgumentReader::warnOutOfRange("size", sizeText(w, h), sizeText(width, height));
        w = width;
        h = height;
    }
    if (w <= 0 || h <= 0) {
        WARNING(QString("Nothing to render at size %1.").arg(sizeText(w, h)));
        return QImage();
    }
    INFO(QString("Rendering size: %3x%4").arg(w).arg(h));
    if (progressive && !progressiveBuffersFit(w, h)) {
        ArgumentReader::warnOutOfRange("progressive", "true", "false");
        progressive = false;
    }
    // Column workers prepare all the samples of a pixel at once, each its own.
    const int fitting = progressive ? maxThreads : workersWhoseSamplersFit();
    if (fitting < maxThreads) {
        ArgumentReader::warnOutOfRange("max-threads", QString::number(maxThreads), QString::number(fitting));
        maxThreads = fitting;
    }

    chooseSampler(w);
    prototype.setSize(w, h);
    setupFrustum();
    if (progressBox)
        progressBox->startRunning();
    QElapsedTimer clock;
    clock.start();

    prototype.setCounters(&nextJob, &completed, totalJobs);
    buffer = std::make_unique<AccumulationBuffer>(w, h);
    prototype.buffer = buffer.get();
    prototype.mode = progressive ? RenderThread::Layers : RenderThread::Columns;
    startWorkers();
    startJobs(progressBox);

    const QImage image = buffer->toImage(maxThreads);
    copies.clear();
    INFO(QString("Time: %1s for %2 pixels.").arg(QString::number(clock.elapsed() / 1000.0)).arg(qint64(w) * h));
    if (progressBox)
        progressBox->stopRunning();
    prototype.buffer = nullptr;
    buffer.reset();
    return image;
}

void RayTracer::chooseSampler(int w)
{
    // The sampler borrows the prototype's generator; each copied worker clones the sampler onto
    // its own.
    Math::RandomNumberGenerator* rng = prototype.rng.get();
    if (progressive) {
        totalJobs = prototype.samples * prototype.samples;
        // The clones take over this one permutation. Layers rendered by different workers cover
        // each stratum of a pixel once only because they agree on it.
        prototype.sampler = std::make_unique<ProgressiveStratifiedSampler>(rng, rng->getRandomIndices(totalJobs));
        INFO("Using progressive stratification (renders 1 ray layer at a time)");
    } else {
        totalJobs = w;
        prototype.sampler = std::make_unique<StratifiedSampler>(rng);
        INFO("Using stratified sampling (renders 1 pixel column a time)");
    }
}

void RayTracer::setupFrustum()
{
    // Window y runs upwards: the image's top edge is window row `height`.
    auto unproject = [this](double x, double y, double depth) {
        double px = 0, py = 0, pz = 0;
        gluUnProject(x, y, depth, modelView, projection, viewport, &px, &py, &pz);
        return Vector3f(float(px), float(py), float(pz));
    };
    RenderThread& p = prototype;
    // Depth 0 is the near plane and 1 the far plane. The axes span the whole view, so the
    // fractions (x, y) of the image lie at corner + xAxis * x + yAxis * y, with y growing
    // downwards like the image rows. Fractions also make the frustum independent of the render's
    // pixel size.
    p.nearCorner = unproject(0, height, 0);
    p.nearXAxis = unproject(width, height, 0) - p.nearCorner;
    p.nearYAxis = unproject(0, 0, 0) - p.nearCorner;
    p.farCorner = unproject(0, height, 1);
    p.farXAxis = unproject(width, height, 1) - p.farCorner;
    p.farYAxis = unproject(0, 0, 1) - p.farCorner;
    if (p.lightPosition == Vector3f(0, 0, 0))
        p.lightPosition = unproject(automaticLightOffset, height, 0);
}

void RayTracer::startWorkers()
{
    copies.clear();
    // Starts at 1 because the prototype works too: 4 threads need three copies.
    for (int i = 1; i < maxThreads; i++)
        copies.push_back(std::make_unique<RenderThread>(prototype));
    // Every worker's stream comes from one master seeded 0, so a render on
    // one thread is the same on every run.
    Math::MersenneTwister master(0);
    // With several threads the seeds repeat as well, but timing decides which worker takes which
    // job, and so which stream a job draws from.
    prototype.rng->setSeed(int(master.randInt()));
    for (auto& copy : copies)
        copy->rng->setSeed(int(master.randInt()));
}

void RayTracer::startJobs(ProgressBox* box)
{
    // Both counters must be back at 0 before the first thread starts, because a worker takes its
    // first job as soon as it runs.
    completed.reset(0);
    nextJob.reset(0);
    INFO(QString("Starting %1 threads...").arg(maxThreads));
    prototype.start();
    for (auto& copy : copies)
        copy->start();

    QElapsedTimer clock;
    clock.start();
    // Two intervals in the past, so that the first pass is already due: the wait comes out at -999
    // ms, is clamped to 1, and the test below sees at least 2000 ms gone by.
    qint64 lastPreview = -2 * previewIntervalMs;
    int shown = 0;
    int done = completed.value();
    while (done < totalJobs) {
        // Wakes when the last job is done, and in time for the next preview;
        // a cancel pressed while events were processed is acted on at once.
        const qint64 untilPreview = lastPreview + previewIntervalMs - clock.elapsed() + 1;
        // The extra 1 in untilPreview carries the wait past the interval, since the test below
        // still skips a preview at exactly 1000 ms.
        if (!(box && box->canceled))
            done = completed.waitUntil(totalJobs, ulong(std::clamp<qint64>(untilPreview, 1, previewIntervalMs)));
        if (box) {
            if (box->canceled)
                cancelJobs();
            done = completed.value();
            box->setProgress(done, totalJobs);
        }
        if (clock.elapsed() - lastPreview <= previewIntervalMs)
            continue;
        lastPreview = clock.elapsed();
        // The viewer gets a new image only if a job has finished since the last one.
        if (done != shown && previewInViewer)
            engine->setContentImage(buffer->toImage());
        // Lets the click on the cancel button reach the progress box; the next pass then sees the
        // flag.
        QCoreApplication::processEvents();
        shown = done;
    }
    // A worker counts its last job before it looks at nextJob once more, so threads can still be
    // running when the count is full. They must end before the buffer and the copies go.
    joinWorkers();
}

void RayTracer::cancelJobs()
{
    // Takes the numbers no worker has claimed and counts them as done, or startJobs would wait for
    // them forever. With 40 of 100 jobs handed out it adds 60; jobs under way add themselves. A
    // repeated call finds no number left and adds nothing.
    while (nextJob.increment() <= totalJobs)
        completed.increment();
    prototype.requestStop();
    for (auto& copy : copies)
        copy->requestStop();
}

void RayTracer::joinWorkers()
{
    // QThread::wait returns at once for a thread that has finished or was never started, so the
    // destructor can join again after a normal render.
    prototype.wait();
    for (auto& copy : copies)
        copy->wait();
}

} // namespace GLEngine
} // namespace VelmoraCore
