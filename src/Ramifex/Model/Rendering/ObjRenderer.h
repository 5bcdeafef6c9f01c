#pragma once

#include "Ramifex/Model/Rendering/ExportGroup.h"
#include "Ramifex/Model/Rendering/Renderer.h"

#include <QMap>
#include <QString>

class QTextStream;

namespace Ramifex {
namespace Model {
namespace Rendering {

// The renderer behind the OBJ export: turns every primitive of a build into
// vertices, normals and entries, collected in groups named by class and
// colour, and writes them as Wavefront OBJ text afterwards.
class ObjRenderer : public Renderer {
public:
    ObjRenderer(int latResolution, int longResolution, bool groupByTagging, bool groupByColor);
    ~ObjRenderer() override;

    void begin() override;
    void end() override;
    QString renderClass() override;

    void drawBox(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                 VelmoraCore::Math::Vector3f dir3, PrimitiveClass* classID) override;
    void drawMesh(VelmoraCore::Math::Vector3f startBase, VelmoraCore::Math::Vector3f startDir1,
                  VelmoraCore::Math::Vector3f startDir2, VelmoraCore::Math::Vector3f endBase,
                  VelmoraCore::Math::Vector3f endDir1, VelmoraCore::Math::Vector3f endDir2,
                  PrimitiveClass* classID) override;
    void drawGrid(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                  VelmoraCore::Math::Vector3f dir3, PrimitiveClass* classID) override;
    void drawLine(VelmoraCore::Math::Vector3f from, VelmoraCore::Math::Vector3f to, PrimitiveClass* classID) override;
    void drawDot(VelmoraCore::Math::Vector3f position, PrimitiveClass* classID) override;
    void drawSphere(VelmoraCore::Math::Vector3f center, float radius, PrimitiveClass* classID) override;
    void drawTriangle(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2, VelmoraCore::Math::Vector3f p3,
                      PrimitiveClass* classID) override;
    void callGeneric(PrimitiveClass* classID) override;

    void setColor(VelmoraCore::Math::Vector3f rgb) override;
    void setBackgroundColor(VelmoraCore::Math::Vector3f rgb) override;
    void setAlpha(double alpha) override;
    void setPreviousColor(VelmoraCore::Math::Vector3f rgb) override;
    void setPreviousAlpha(double alpha) override;

    void setTranslation(VelmoraCore::Math::Vector3f translation) override;
    void setScale(double scale) override;
    void setRotation(VelmoraCore::Math::Matrix4f rotation) override;
    void setPivot(VelmoraCore::Math::Vector3f pivot) override;
    void setPerspectiveAngle(double angle) override;
    void callCommand(const QString& renderClass, const QString& command) override;

    // Makes the group of the next primitive current, creating it when
    // needed.
    void selectGroup(const QString& className, VelmoraCore::Math::Vector3f rgb);

    // One four-corner face with the flat normal of its first corner; a face
    // whose normal cannot be computed (zero area) gets no normal.
    static void addQuadFace(ExportGroup& group, VelmoraCore::Math::Vector3f c0, VelmoraCore::Math::Vector3f c1,
                            VelmoraCore::Math::Vector3f c2, VelmoraCore::Math::Vector3f c3);
    // One closed outline of four segments, without normals.
    static void addEdgeLoop(ExportGroup& group, VelmoraCore::Math::Vector3f c0, VelmoraCore::Math::Vector3f c1,
                            VelmoraCore::Math::Vector3f c2, VelmoraCore::Math::Vector3f c3);

    // Writes every group as OBJ text, in the order of their names, and logs
    // each name. Returns false when the stream reports a failed write; the
    // writing stops there.
    bool writeObj(QTextStream& stream);

    // The colour part of a group name: "#" and six lower-case hex digits,
    // each channel 255 times the component truncated toward zero and kept
    // within 0..255.
    static QString colorName(VelmoraCore::Math::Vector3f rgb);

    const QMap<QString, ExportGroup>& getExportGroups() const { return exportGroups; }

private:
    ExportGroup& startPrimitive(PrimitiveClass* classID);
    void finishPrimitive(bool weld);
    const ExportGroup& unitSphere();

    QMap<QString, ExportGroup> exportGroups;
    QString currentGroup;
    VelmoraCore::Math::Vector3f color;
    int latResolution;
    int longResolution;
    bool groupByTagging;
    bool groupByColor;

    // The primitive being built; kept between primitives for its capacity.
    ExportGroup primitive_;
    // The sphere at the origin with radius 1: its normals and entries are
    // those of every sphere, which differ only in their placed vertices.
    ExportGroup unitSphere_;
    bool unitSphereReady_ = false;
    // The class name and colour that chose `currentGroup`: consecutive
    // primitives nearly always share them, which spares building the name.
    QString selectedClass_;
    VelmoraCore::Math::Vector3f selectedColor_;
    bool selectionValid_ = false;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
