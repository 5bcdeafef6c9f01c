/*
 * Turns draw calls into text by copying the template entry for a primitive and replacing its brace
 * placeholders with numbers. A draw method first looks the text up, then rejects non-finite input,
 * then substitutes and appends the result to the output list, which getOutput joins. Colour and
 * alpha are state: a primitive takes the values set last before its draw call. Camera, image size
 * and background are read when the begin and end texts are written, so they must be set before
 * begin. A primitive the template lacks is dropped, with a single warning per key.
 */
#include "Ramifex/Model/Rendering/TemplateRenderer.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "VelmoraCore/GLEngine/FiniteVector.h"
#include "VelmoraCore/Logging/Logging.h"

#include <QFile>

#include <cmath>

using VelmoraCore::Logging::INFO;
using VelmoraCore::Logging::WARNING;

namespace Ramifex {
namespace Model {
namespace Rendering {

namespace {

// Six significant digits in the C locale; floats are widened first so that
// their text is that of the double they stand for.
QString number(double value)
{
    // From a million up the text takes exponent form: 1234567 becomes 1.23457e+06.
    return QString::number(value, 'g', 6);
}

void replace(QString& text, const char* placeholder, double value)
{
    text.replace(QLatin1String(placeholder), number(value));
}

void replaceXYZ(QString& text, const char* x, const char* y, const char* z, TemplateRenderer::Vector3f v)
{
    replace(text, x, v.x);
    replace(text, y, v.y);
    replace(text, z, v.z);
}

// Matrices cost twelve or more conversions, so they are built only for texts
// that ask for them; %1, %2, ... take the values in order.
void replaceMatrix(QString& text, const char* placeholder, const char* pattern, std::initializer_list<float> values)
{
    const QLatin1String key(placeholder);
    if (!text.contains(key))
        return;
    QString filled = QLatin1String(pattern);
    // The count of values must match the highest marker in the pattern, since each arg call fills
    // the lowest-numbered marker left.
    for (float value : values)
        filled = filled.arg(double(value), 0, 'g', 6);
    text.replace(key, filled);
}

} // namespace

TemplateRenderer::TemplateRenderer(const Template& templ) : renderTemplate(templ) {}

TemplateRenderer::TemplateRenderer(QString templateFileName)
{
    QFile file(templateFileName);
    renderTemplate.read(file);
}

TemplateRenderer::TemplateRenderer() = default;

TemplateRenderer::~TemplateRenderer() = default;

void TemplateRenderer::setCamera(Vector3f position, Vector3f up, Vector3f right, Vector3f target, int width,
                                 int height, double aspect, double fov)
{
    cameraPosition = position;
    cameraUp = up;
    cameraRight = right;
    cameraTarget = target;
    this->width = width;
    this->height = height;
    this->aspect = aspect;
    this->fov = fov;
}

QString TemplateRenderer::getOutput() const
{
    return output.join(QString()).remove(QChar('\r'));
}

bool TemplateRenderer::assertPrimitiveExists(const QString& key)
{
    if (renderTemplate.getPrimitives().contains(key))
        return true;
    const QString message = QString("Template error: the primitive '%1' is not defined.").arg(key);
    // The message contains the key, so remembering messages limits the warning to one per key for
    // this renderer, however many primitives ask for it.
    if (!reportedWarnings.contains(message)) {
        WARNING(message);
        INFO("(A template may not support all drawing primitives. Either update the template or choose another "
             "primitive)");
        reportedWarnings.insert(message);
    }
    return false;
}

bool TemplateRenderer::lookUp(const QString& kind, const PrimitiveClass* classID, QString& text)
{
    // A null class or one with an empty name asks for the plain kind; a class named metal turns
    // box into box::metal. There is no fallback from the second to the first: a template with only
    // box drops such a primitive.
    const QString key = (classID == nullptr || classID->name.isEmpty()) ? kind : kind + "::" + classID->name;
    if (!assertPrimitiveExists(key))
        return false;
    text = renderTemplate.getPrimitives().value(key);
    return true;
}

void TemplateRenderer::doBeginEndSubstitutions(QString& text)
{
    const Vector3f dir = (cameraTarget - cameraPosition).normalized();
    replaceXYZ(text, "{CamPosX}", "{CamPosY}", "{CamPosZ}", cameraPosition);
    replaceXYZ(text, "{CamUpX}", "{CamUpY}", "{CamUpZ}", cameraUp);
    replaceXYZ(text, "{CamDirX}", "{CamDirY}", "{CamDirZ}", dir);
    replaceXYZ(text, "{CamRightX}", "{CamRightY}", "{CamRightZ}", cameraRight);
    replaceXYZ(text, "{CamTargetX}", "{CamTargetY}", "{CamTargetZ}", cameraTarget);
    // Written row by row: each of the first three rows holds one coordinate of negated right, up,
    // negated direction and position. For a camera at (0,0,5) looking at the origin the direction
    // is (0,0,-1), so the third row ends in 1 5.
    replaceMatrix(text, "{CamColumnMatrix}", "%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 0.0 0.0 0.0 1.0",
                  {-cameraRight.x, cameraUp.x, -dir.x, cameraPosition.x, -cameraRight.y, cameraUp.y, -dir.y,
                   cameraPosition.y, -cameraRight.z, cameraUp.z, -dir.z, cameraPosition.z});
    replace(text, "{aspect}", aspect);
    text.replace(QLatin1String("{width}"), QString::number(width));
    text.replace(QLatin1String("{height}"), QString::number(height));
    replace(text, "{fov}", fov);
    replaceXYZ(text, "{BR}", "{BG}", "{BB}", backgroundColor);
    // Scaled but not rounded: a component of 0.5 gives 127.5.
    replace(text, "{BR256}", double(backgroundColor.x) * 255);
    replace(text, "{BG256}", double(backgroundColor.y) * 255);
    replace(text, "{BB256}", double(backgroundColor.z) * 255);
}

void TemplateRenderer::doStandardSubstitutions(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3,
                                               QString& text)
{
    // The three directions and then the base are written one after another, each direction closed
    // by 0 and the base by 1. With unit directions along the axes and base (2,3,4) this gives 1 0
    // 0 0 0 1 0 0 0 0 1 0 2 3 4 1, while {columnmatrix} is the transpose, 1 0 0 2 0 1 0 3 0 0 1 4
    // 0 0 0 1.
    replaceMatrix(text, "{matrix}", "%1 %2 %3 0 %4 %5 %6 0 %7 %8 %9 0 %10 %11 %12 1",
                  {dir1.x, dir1.y, dir1.z, dir2.x, dir2.y, dir2.z, dir3.x, dir3.y, dir3.z, base.x, base.y, base.z});
    replaceMatrix(text, "{columnmatrix}", "%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 0 0 0 1",
                  {dir1.x, dir2.x, dir3.x, base.x, dir1.y, dir2.y, dir3.y, base.y, dir1.z, dir2.z, dir3.z, base.z});
    // The same order as {matrix} without the fourth column, separated by commas.
    replaceMatrix(text, "{povmatrix}", "%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12",
                  {dir1.x, dir1.y, dir1.z, dir2.x, dir2.y, dir2.z, dir3.x, dir3.y, dir3.z, base.x, base.y, base.z});
    substituteColor(text);
    substituteAlpha(text);
}

void TemplateRenderer::substituteColor(QString& text) const
{
    replaceXYZ(text, "{r}", "{g}", "{b}", color);
}

void TemplateRenderer::substituteAlpha(QString& text) const
{
    replace(text, "{alpha}", alpha);
    replace(text, "{oneminusalpha}", 1 - alpha);
}

void TemplateRenderer::substituteUid(const QString& prefix, QString& text)
{
    const QLatin1String key("{uid}");
    if (!text.contains(key))
        return;
    // The counter is shared by all kinds and advances once per text, not per occurrence: a box
    // followed by a line gets Box0 and Line1, and a text using {uid} twice repeats the same
    // identifier.
    text.replace(key, prefix + QString::number(uidCounter++));
}

bool TemplateRenderer::skipsNonFinite(std::initializer_list<Vector3f> vectors, std::initializer_list<double> numbers)
{
    bool finite = true;
    for (Vector3f v : vectors)
        finite = finite && VelmoraCore::GLEngine::isFinite(v);
    for (double number : numbers)
        finite = finite && std::isfinite(number);
    // Counts the primitive once, however many of its numbers are bad.
    if (!finite)
        ++skippedPrimitives;
    return !finite;
}

void TemplateRenderer::writeBeginEnd(const QString& key)
{
    QString text;
    if (!lookUp(key, nullptr, text))
        return;
    doBeginEndSubstitutions(text);
    output << text;
}

void TemplateRenderer::begin()
{
    writeBeginEnd("begin");
}

void TemplateRenderer::end()
{
    // The total is reported once here instead of at each primitive, which keeps a large faulty
    // scene from flooding the log.
    if (skippedPrimitives > 0)
        WARNING(QString("Left out %1 primitives whose numbers are not finite (not a number or infinite).")
                    .arg(skippedPrimitives));
    writeBeginEnd("end");
}

QString TemplateRenderer::renderClass()
{
    return "template";
}

void TemplateRenderer::writeParallelepiped(const QString& kind, const QString& uidPrefix, Vector3f base,
                                           Vector3f dir1, Vector3f dir2, Vector3f dir3,
                                           const PrimitiveClass* classID)
{
    QString text;
    // The lookup comes first, so a primitive the template lacks is not also counted as non-finite.
    // The colour is tested too because doStandardSubstitutions writes it into the text.
    if (!lookUp(kind, classID, text) || skipsNonFinite({base, dir1, dir2, dir3, color}, {alpha}))
        return;
    doStandardSubstitutions(base, dir1, dir2, dir3, text);
    substituteUid(uidPrefix, text);
    output << text;
}

void TemplateRenderer::drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    writeParallelepiped("box", "Box", base, dir1, dir2, dir3, classID);
}

void TemplateRenderer::drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    writeParallelepiped("grid", "Grid", base, dir1, dir2, dir3, classID);
}

// Meshes share the box prefix: templates written for boxes keep their names.
void TemplateRenderer::drawMesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2, Vector3f endBase,
                                Vector3f endDir1, Vector3f endDir2, PrimitiveClass* classID)
{
    QString text;
    if (!lookUp("mesh", classID, text)
        || skipsNonFinite({startBase, startDir1, startDir2, endBase, endDir1, endDir2, color}, {alpha}))
        return;
    substituteUid("Box", text);
    // A mesh gives {matrix} another layout than a box: six vectors, start base first, each
    // followed by 0 and the last by 1, 24 numbers in all. {columnmatrix} and {povmatrix} are not
    // filled for meshes.
    replaceMatrix(text, "{matrix}", "%1 %2 %3 0 %4 %5 %6 0 %7 %8 %9 0 %10 %11 %12 0 %13 %14 %15 0 %16 %17 %18 1",
                  {startBase.x, startBase.y, startBase.z, startDir1.x, startDir1.y, startDir1.z, startDir2.x,
                   startDir2.y, startDir2.z, endBase.x, endBase.y, endBase.z, endDir1.x, endDir1.y, endDir1.z,
                   endDir2.x, endDir2.y, endDir2.z});
    substituteColor(text);
    substituteAlpha(text);
    output << text;
}

void TemplateRenderer::drawLine(Vector3f from, Vector3f to, PrimitiveClass* classID)
{
    QString text;
    // The colour is left out of the test because a line's text never receives it, so a non-finite
    // colour does not drop the line.
    if (!lookUp("line", classID, text) || skipsNonFinite({from, to}, {alpha}))
        return;
    replaceXYZ(text, "{x1}", "{y1}", "{z1}", from);
    replaceXYZ(text, "{x2}", "{y2}", "{z2}", to);
    substituteAlpha(text);
    substituteUid("Line", text);
    output << text;
}

void TemplateRenderer::drawDot(Vector3f position, PrimitiveClass* classID)
{
    QString text;
    if (!lookUp("dot", classID, text) || skipsNonFinite({position, color}, {alpha}))
        return;
    replaceXYZ(text, "{x}", "{y}", "{z}", position);
    substituteColor(text);
    substituteAlpha(text);
    substituteUid("Dot", text);
    output << text;
}

void TemplateRenderer::drawSphere(Vector3f center, float radius, PrimitiveClass* classID)
{
    QString text;
    if (!lookUp("sphere", classID, text) || skipsNonFinite({center, color}, {radius, alpha}))
        return;
    replaceXYZ(text, "{cx}", "{cy}", "{cz}", center);
    replace(text, "{rad}", radius);
    substituteColor(text);
    substituteAlpha(text);
    substituteUid("Sphere", text);
    output << text;
}

void TemplateRenderer::drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass* classID)
{
    QString text;
    // As for lines, the colour is neither written nor tested.
    if (!lookUp("triangle", classID, text) || skipsNonFinite({p1, p2, p3}, {alpha}))
        return;
    substituteUid("Triangle", text);
    replaceXYZ(text, "{p1x}", "{p1y}", "{p1z}", p1);
    replaceXYZ(text, "{p2x}", "{p2y}", "{p2z}", p2);
    replaceXYZ(text, "{p3x}", "{p3y}", "{p3z}", p3);
    substituteAlpha(text);
    output << text;
}

void TemplateRenderer::callGeneric(PrimitiveClass* classID)
{
    QString text;
    // The text is appended exactly as the template has it: no placeholder is filled, {uid}
    // included, and there are no numbers to test.
    if (lookUp("template", classID, text))
        output << text;
}

void TemplateRenderer::setColor(Vector3f rgb)
{
    // Stays in force for later primitives until the next call; text already written keeps its
    // colour.
    color = rgb;
}

void TemplateRenderer::setBackgroundColor(Vector3f rgb)
{
    backgroundColor = rgb;
}

void TemplateRenderer::setAlpha(double alpha)
{
    this->alpha = alpha;
}

// A template render writes one colour per primitive; the start colour of a
// mesh has no placeholder.
void TemplateRenderer::setPreviousColor(Vector3f) {}

void TemplateRenderer::setPreviousAlpha(double) {}

// Commands are ignored here, whatever render class they name.
void TemplateRenderer::callCommand(const QString&, const QString&) {}

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
