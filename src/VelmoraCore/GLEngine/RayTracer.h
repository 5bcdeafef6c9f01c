#pragma once

#include "VelmoraCore/GLEngine/RenderThread.h"
#include "VelmoraCore/GLEngine/WorkerSync.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace VelmoraCore {
namespace GLEngine {

class AccumulationBuffer;
class EngineWidget;
class Object3D;
class ProgressBox;
class VoxelStepper;

// Renders the viewer's objects into an image on several worker threads,
// with the settings of the last build's "set raytracer::" statements. Lives
// for one render: construct (settings applied, grid built), calculateImage
// once, destroy. Everything it reads comes from the viewer, which must not
// change while the render runs.
class RayTracer {
public:
    // The most memory the grid may take by default: 2 GB, which a machine
    // of 8 GB holds next to the scene, the image and the desktop. A scene
    // of many objects each over a few cells needs far less; only objects
    // spread over very many cells come near it.
    static constexpr double defaultMaxGridBytes = double(1 << 30) * 2;

    // `progressive`: show previews in the viewer while rendering, and render
    // a sample layer at a time unless the settings say otherwise. A scene
    // whose grid would take more than `maxGridBytes` is refused with a
    // warning before the grid is allocated, and nothing is rendered.
    RayTracer(EngineWidget* engine, ProgressBox* progressBox, bool progressive,
              double maxGridBytes = defaultMaxGridBytes);
    RayTracer(const RayTracer&) = delete;
    RayTracer& operator=(const RayTracer&) = delete;
    // Joins any worker still running.
    ~RayTracer();

    // Applies one setting; a value that does not read or is out of range is
    // refused with a warning that names it and the value kept.
    void setParameter(QString key, QString value);
    // A dimension of 0 is taken from the "size" setting or the viewer. Returns
    // a null image when there is nothing to render or the scene was refused.
    QImage calculateImage(int width, int height);
    // Starts the workers and waits for them, keeping the window alive and
    // the progress box answering.
    void startJobs(ProgressBox* progressBox);

private:
    // Each reads its setting's value; a value that does not read, or that is
    // out of range, is refused and the setting keeps what it had.
    void setSamples(const QString& key, const QString& value);
    void setAmbientOcclusionSamples(const QString& key, const QString& value);
    void setMaxDepth(const QString& key, const QString& value);
    void setVoxelSteps(const QString& key, const QString& value);
    void setProgressive(const QString& key, const QString& value);
    void setShadows(const QString& key, const QString& value);
    bool readSwitch(const QString& key, const QString& value, bool& setting);
    void setDepthOfField(const QString& key, const QString& value);
    void setMaxThreads(const QString& key, const QString& value);
    void setSize(const QString& key, const QString& value);
    void setLight(const QString& key, const QString& value);
    // The viewer's objects but those whose bounds are not finite, which are
    // reported.
    void takeFiniteObjects();
    void buildGrid(double maxGridBytes);
    // Whether listing the objects in the grid stays within maxGridBytes;
    // warns when it does not.
    bool gridFits(const VoxelStepper& grid, double maxGridBytes) const;
    // The size a render of width x height (0 = unset) comes out at.
    void resolveSize(int& width, int& height) const;
    bool progressiveBuffersFit(int width, int height) const;
    // How many of maxThreads column workers the memory holds, at least one.
    int workersWhoseSamplersFit() const;
    void chooseSampler(int width);
    void setupFrustum();
    void startWorkers();
    // Hands out every job not yet started and stops the workers.
    void cancelJobs();
    void joinWorkers();

    bool previewInViewer;
    std::unique_ptr<AccumulationBuffer> buffer;
    EngineWidget* engine;
    QList<Object3D*> objects;
    int voxelSteps = 0;
    int width, height;
    double modelView[16];
    double projection[16];
    int viewport[4];
    int sizeWidth = 0;
    int sizeHeight = 0;
    int maxThreads;
    // The prototype's copies; the prototype itself is the first worker.
    std::vector<std::unique_ptr<RenderThread>> copies;
    WorkerSync nextJob;
    WorkerSync completed;
    int totalJobs = 0;
    RenderThread prototype;
    bool progressive;
    ProgressBox* progressBox;
};

} // namespace GLEngine
} // namespace VelmoraCore
