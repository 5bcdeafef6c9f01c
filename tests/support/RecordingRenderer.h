#pragma once

#include "Ramifex/Model/Rendering/Renderer.h"

#include <QStringList>

namespace RamifexTest {

// A renderer that writes every call it receives as one line of text: the
// operation's name followed by its arguments separated by spaces (vectors as
// three numbers, matrices as their sixteen elements in storage order,
// numbers as QString::number(v, 'g', 6)). A draw call of a named class ends
// in "class=<name>", of a null class in "class=null"; the default class adds
// nothing. renderClass() is not a call on the output and writes nothing.
// Tests compare the lines.
class RecordingRenderer : public Ramifex::Model::Rendering::Renderer {
public:
    void begin() override;
    void end() override;

    void drawBox(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                 VelmoraCore::Math::Vector3f dir3, Ramifex::Model::PrimitiveClass* classID) override;
    void drawMesh(VelmoraCore::Math::Vector3f startBase, VelmoraCore::Math::Vector3f startDir1,
                  VelmoraCore::Math::Vector3f startDir2, VelmoraCore::Math::Vector3f endBase,
                  VelmoraCore::Math::Vector3f endDir1, VelmoraCore::Math::Vector3f endDir2,
                  Ramifex::Model::PrimitiveClass* classID) override;
    void drawGrid(VelmoraCore::Math::Vector3f base, VelmoraCore::Math::Vector3f dir1, VelmoraCore::Math::Vector3f dir2,
                  VelmoraCore::Math::Vector3f dir3, Ramifex::Model::PrimitiveClass* classID) override;
    void drawLine(VelmoraCore::Math::Vector3f from, VelmoraCore::Math::Vector3f to,
                  Ramifex::Model::PrimitiveClass* classID) override;
    void drawDot(VelmoraCore::Math::Vector3f position, Ramifex::Model::PrimitiveClass* classID) override;
    void drawSphere(VelmoraCore::Math::Vector3f center, float radius, Ramifex::Model::PrimitiveClass* classID) override;
    void drawTriangle(VelmoraCore::Math::Vector3f p1, VelmoraCore::Math::Vector3f p2, VelmoraCore::Math::Vector3f p3,
                      Ramifex::Model::PrimitiveClass* classID) override;
    void callGeneric(Ramifex::Model::PrimitiveClass* classID) override;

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

    // Every call so far, one line each, in order.
    const QStringList& lines() const { return recorded; }
    // Only the lines of draw and callGeneric calls.
    QStringList drawLines() const;
    void clear() { recorded.clear(); }

private:
    void record(const QString& operation, const QStringList& arguments,
                const Ramifex::Model::PrimitiveClass* classID = nullptr, bool hasClass = false);

    QStringList recorded;
};

// The texts the recording renderer writes, for building expected lines.
QString number(double value);
QString vector(VelmoraCore::Math::Vector3f v);

} // namespace RamifexTest
