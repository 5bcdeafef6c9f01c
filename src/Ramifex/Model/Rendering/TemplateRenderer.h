#pragma once

#include "Ramifex/Model/Rendering/Renderer.h"
#include "Ramifex/Model/Rendering/Template.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Ramifex {
namespace Model {
namespace Rendering {

// Writes a build as text: every primitive becomes its render template's text
// with the geometry, colour and a unique identifier filled in, between the
// template's "begin" and "end" texts, which carry the camera, image size and
// background. One renderer serves one template render.
class TemplateRenderer : public Renderer {
public:
    using Vector3f = VelmoraCore::Math::Vector3f;

    explicit TemplateRenderer(const Template& templ);
    // Throws VelmoraCore::Exceptions::Exception when the file cannot be read.
    explicit TemplateRenderer(QString templateFileName);
    TemplateRenderer();
    ~TemplateRenderer() override;

    void begin() override;
    void end() override;
    QString renderClass() override;

    void drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID) override;
    void drawMesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2, Vector3f endBase, Vector3f endDir1,
                  Vector3f endDir2, PrimitiveClass* classID) override;
    void drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID) override;
    void drawLine(Vector3f from, Vector3f to, PrimitiveClass* classID) override;
    void drawDot(Vector3f position, PrimitiveClass* classID) override;
    void drawSphere(Vector3f center, float radius, PrimitiveClass* classID) override;
    void drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass* classID) override;
    void callGeneric(PrimitiveClass* classID) override;

    void setColor(Vector3f rgb) override;
    void setBackgroundColor(Vector3f rgb) override;
    void setAlpha(double alpha) override;
    void setPreviousColor(Vector3f rgb) override;
    void setPreviousAlpha(double alpha) override;

    void callCommand(const QString& renderClass, const QString& command) override;

    // The viewer's camera and the output size, set before begin().
    void setCamera(Vector3f position, Vector3f up, Vector3f right, Vector3f target, int width, int height,
                   double aspect, double fov);

    // Everything written so far, joined, without carriage returns.
    QString getOutput() const;

    // Whether the template has the key; reports a missing key once.
    bool assertPrimitiveExists(const QString& key);
    void doBeginEndSubstitutions(QString& text);
    void doStandardSubstitutions(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, QString& text);

private:
    // Fetches the template text for the kind and class; false when the
    // template lacks it.
    bool lookUp(const QString& kind, const PrimitiveClass* classID, QString& text);
    void writeBeginEnd(const QString& key);
    // Boxes and grids: the standard substitutions, then the identifier.
    void writeParallelepiped(const QString& kind, const QString& uidPrefix, Vector3f base, Vector3f dir1,
                             Vector3f dir2, Vector3f dir3, const PrimitiveClass* classID);
    void substituteColor(QString& text) const;
    void substituteAlpha(QString& text) const;
    // Gives every "{uid}" of the text the next identifier, if it has any.
    void substituteUid(const QString& prefix, QString& text);
    // A text holding "nan" or "inf" makes an outside renderer reject the
    // whole scene: such a primitive is left out and counted for end().
    bool skipsNonFinite(std::initializer_list<Vector3f> vectors, std::initializer_list<double> numbers);

    Vector3f cameraPosition;
    Vector3f cameraUp;
    Vector3f cameraRight;
    Vector3f cameraTarget;
    Vector3f color;
    Vector3f backgroundColor;
    double alpha = 1;
    Template renderTemplate;
    QStringList output;
    int uidCounter = 0;
    int width = 0;
    int height = 0;
    double aspect = 1;
    double fov = 0;
    QSet<QString> reportedWarnings;
    int skippedPrimitives = 0;
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
