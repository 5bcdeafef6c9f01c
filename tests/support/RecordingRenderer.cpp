/*
 * Turns renderer calls into lines of text that tests can compare as strings. Each override formats
 * its arguments with number() and vector() and passes them to record(), which appends one line to
 * a shared list. Nothing is drawn and no call changes how a later one is written. begin() does not
 * empty the list, so several passes accumulate until clear() is called.
 */
#include "support/RecordingRenderer.h"

#include "Ramifex/Model/PrimitiveClass.h"

using Ramifex::Model::PrimitiveClass;
using VelmoraCore::Math::Matrix4f;
using VelmoraCore::Math::Vector3f;

namespace RamifexTest {

// Six significant digits hide the noise of widening float to double: 0.1f gives "0.1". Large
// values switch to exponent form, so 1234567 gives "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Build expected lines with this too, so both sides round alike; (1, 0.5, 0) gives "1 0.5 0".
QString vector(Vector3f v)
{
    return number(v.x) + ' ' + number(v.y) + ' ' + number(v.z);
}

// `hasClass` tells a draw call with a null class from an operation that takes no class, since
// `classID` is null in both. A drawDot at the origin gives "drawDot 0 0 0 class=null" for a null
// class and "drawDot 0 0 0" for a class with an empty name, while setters leave the flag false and
// get no suffix.
void RecordingRenderer::record(const QString& operation, const QStringList& arguments, const PrimitiveClass* classID,
                               bool hasClass)
{
    QStringList parts{operation};
    parts += arguments;
    if (hasClass && !classID)
        parts << "class=null";
    else if (hasClass && !classID->name.isEmpty())
        parts << "class=" + classID->name;
    recorded << parts.join(' ');
}

// Selects by the start of the line, so a new draw operation is included only if its recorded name
// begins with "draw" or "callGeneric".
QStringList RecordingRenderer::drawLines() const
{
    QStringList draws;
    for (const QString& line : recorded) {
        if (line.startsWith("draw") || line.startsWith("callGeneric"))
            draws << line;
    }
    return draws;
}

void RecordingRenderer::begin()
{
    record("begin", {});
}

void RecordingRenderer::end()
{
    record("end", {});
}

void RecordingRenderer::drawBox(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    record("drawBox", {vector(base), vector(dir1), vector(dir2), vector(dir3)}, classID, true);
}

void RecordingRenderer::drawMesh(Vector3f startBase, Vector3f startDir1, Vector3f startDir2, Vector3f endBase,
                                 Vector3f endDir1, Vector3f endDir2, PrimitiveClass* classID)
{
    record("drawMesh",
           {vector(startBase), vector(startDir1), vector(startDir2), vector(endBase), vector(endDir1), vector(endDir2)},
           classID, true);
}

void RecordingRenderer::drawGrid(Vector3f base, Vector3f dir1, Vector3f dir2, Vector3f dir3, PrimitiveClass* classID)
{
    record("drawGrid", {vector(base), vector(dir1), vector(dir2), vector(dir3)}, classID, true);
}

void RecordingRenderer::drawLine(Vector3f from, Vector3f to, PrimitiveClass* classID)
{
    record("drawLine", {vector(from), vector(to)}, classID, true);
}

void RecordingRenderer::drawDot(Vector3f position, PrimitiveClass* classID)
{
    record("drawDot", {vector(position)}, classID, true);
}

void RecordingRenderer::drawSphere(Vector3f center, float radius, PrimitiveClass* classID)
{
    record("drawSphere", {vector(center), number(radius)}, classID, true);
}

void RecordingRenderer::drawTriangle(Vector3f p1, Vector3f p2, Vector3f p3, PrimitiveClass* classID)
{
    record("drawTriangle", {vector(p1), vector(p2), vector(p3)}, classID, true);
}

void RecordingRenderer::callGeneric(PrimitiveClass* classID)
{
    record("callGeneric", {}, classID, true);
}

void RecordingRenderer::setColor(Vector3f rgb)
{
    record("setColor", {vector(rgb)});
}

void RecordingRenderer::setBackgroundColor(Vector3f rgb)
{
    record("setBackgroundColor", {vector(rgb)});
}

void RecordingRenderer::setAlpha(double alpha)
{
    record("setAlpha", {number(alpha)});
}

void RecordingRenderer::setPreviousColor(Vector3f rgb)
{
    record("setPreviousColor", {vector(rgb)});
}

void RecordingRenderer::setPreviousAlpha(double alpha)
{
    record("setPreviousAlpha", {number(alpha)});
}

void RecordingRenderer::setTranslation(Vector3f translation)
{
    record("setTranslation", {vector(translation)});
}

void RecordingRenderer::setScale(double scale)
{
    record("setScale", {number(scale)});
}

void RecordingRenderer::setRotation(Matrix4f rotation)
{
    QStringList elements;
    // Reads the matrix by flat index without transposing, so expected lines must list the elements
    // in that same order.
    for (int i = 0; i < 16; i++)
        elements << number(rotation[i]);
    record("setRotation", elements);
}

void RecordingRenderer::setPivot(Vector3f pivot)
{
    record("setPivot", {vector(pivot)});
}

void RecordingRenderer::setPerspectiveAngle(double angle)
{
    record("setPerspectiveAngle", {number(angle)});
}

// Both strings are written unchanged, so spaces inside a command look the same as the separators
// between arguments.
void RecordingRenderer::callCommand(const QString& renderClass, const QString& command)
{
    record("callCommand", {renderClass, command});
}

} // namespace RamifexTest
