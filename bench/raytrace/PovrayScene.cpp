/*
 * Turns the viewer's objects, background and camera, together with a given light, into a POV-Ray
 * scene description and saves it. Positions and directions are mirrored in z on the way out,
 * because POV-Ray's coordinates are left-handed by default; objects, light and camera must all be
 * mirrored alike or the picture changes. The camera is recovered from the viewer's screen-to-scene
 * mapping, so that mapping must be up to date when the text is made.
 */
#include "PovrayScene.h"

#include "Ramifex/Model/PrimitiveClass.h"
#include "VelmoraCore/GLEngine/Box.h"
#include "VelmoraCore/GLEngine/EngineWidget.h"
#include "VelmoraCore/GLEngine/Sphere.h"

#include <QSaveFile>
#include <QStringList>

using VelmoraCore::GLEngine::Box;
using VelmoraCore::GLEngine::EngineWidget;
using VelmoraCore::GLEngine::Object3D;
using VelmoraCore::GLEngine::Sphere;
using VelmoraCore::Math::Vector3f;

namespace {

QString number(double value)
{
    // Nine significant digits are enough to give back a float exactly, and QString::number writes
    // a decimal point whatever the locale.
    return QString::number(value, 'g', 9);
}

// Does not mirror, so it also serves colours; a direction has to be mirrored before it comes here.
QString vector(Vector3f v)
{
    return "<" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ">";
}

Vector3f mirrored(Vector3f v)
{
    return Vector3f(v.x, v.y, -v.z);
}

QString point(Vector3f v)
{
    return vector(mirrored(v));
}

QString texture(const Object3D& object)
{
    // Stands in for an object without a material; it must outlive the reference bound to it below.
    const Ramifex::Model::PrimitiveClass defaults;
    const Ramifex::Model::PrimitiveClass& material = object.primitiveClass ? *object.primitiveClass : defaults;
    const Vector3f color(object.primaryColor[0], object.primaryColor[1], object.primaryColor[2]);
    return " pigment { rgb " + vector(color) + " } finish { ambient " + number(material.ambient) + " diffuse "
           + number(material.diffuse) + " phong " + number(material.specular) + " phong_size 50 reflection "
           + number(material.reflection) + " }";
}

QString shape(const Object3D& object)
{
    if (const auto* sphere = dynamic_cast<const Sphere*>(&object))
        return "sphere { " + point(sphere->centre) + ", " + number(sphere->radius) + texture(object) + " }\n";
    if (const auto* box = dynamic_cast<const Box*>(&object)) {
        // The unit cube carried onto the box's corner and edges: any
        // parallelepiped, not only boxes along the axes.
        const Vector3f a = mirrored(box->dir1), b = mirrored(box->dir2), c = mirrored(box->dir3),
                       o = mirrored(box->base);
        // The first three rows are the images of the x, y and z axes and the last is the
        // translation, so corner <1, 0, 0> lands on o + a.
        QStringList m;
        for (Vector3f v : {a, b, c, o})
            m << number(v.x) << number(v.y) << number(v.z);
        return "box { <0, 0, 0>, <1, 1, 1> matrix <" + m.join(", ") + ">" + texture(object) + " }\n";
    }
    // Any other kind of object adds nothing to the scene.
    return QString();
}

// The camera through the same frustum the ray tracer takes from the
// viewer's matrices: the near plane spans the image, and the eye is where
// the rays through its corners and its centre meet.
QString camera(const EngineWidget& viewer)
{
    const int w = viewer.width(), h = viewer.height();
    const Vector3f nearCorner = viewer.screenTo3D(0, 0, 0);
    const Vector3f right = viewer.screenTo3D(w, 0, 0) - nearCorner;
    const Vector3f down = viewer.screenTo3D(0, h, 0) - nearCorner;
    const Vector3f farCorner = viewer.screenTo3D(0, 0, 1);
    const Vector3f farRight = viewer.screenTo3D(w, 0, 1) - farCorner;
    const Vector3f nearCentre = nearCorner + right * 0.5f + down * 0.5f;
    const Vector3f farCentre = farCorner + farRight * 0.5f + (viewer.screenTo3D(0, h, 1) - farCorner) * 0.5f;
    // By similar triangles, k is the near plane's distance from the eye divided by the far
    // plane's. With k = 0.1 and planes 9 apart, the eye lies 9 * 0.1 / 0.9 = 1 in front of the
    // near plane. The far plane must be the wider one, since k = 1 would divide by zero.
    const float k = right.length() / farRight.length();
    const Vector3f eye = nearCentre - (farCentre - nearCentre) * (k / (1 - k));
    // The direction keeps its length, because its ratio to right and up sets the field of view.
    // Screen y grows downwards, hence the reversed down vector.
    return "camera { perspective location " + point(eye) + " direction " + vector(mirrored(nearCentre - eye))
           + " right " + vector(mirrored(right)) + " up " + vector(mirrored(down * -1)) + " }\n";
}

} // namespace

QString PovrayScene::text(const EngineWidget& viewer, Vector3f light)
{
    const QColor background = viewer.getBackgroundColor();
    QString scene = "#version 3.7;\n"
                    "global_settings { assumed_gamma 1.0 ambient_light rgb 1 }\n"
                    "background { rgb "
                    + vector(Vector3f(background.redF(), background.greenF(), background.blueF())) + " }\n";
    scene += camera(viewer);
    scene += "light_source { " + point(light) + " color rgb 1 }\n";
    for (const Object3D* object : viewer.getObjects())
        scene += shape(*object);
    return scene;
}

bool PovrayScene::write(const QString& fileName, const EngineWidget& viewer, Vector3f light)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text(viewer, light).toUtf8());
    // The target file is replaced only here; after a failed write, commit returns false and an
    // earlier file stays as it was.
    return file.commit();
}
