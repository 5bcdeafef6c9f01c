#pragma once

#include "Ramifex/Model/Rendering/FaceList.h"
#include "VelmoraCore/Math/Vector3f.h"

#include <QString>
#include <QVector>

namespace Ramifex {
namespace Model {
namespace Rendering {

// One named polygon group of an OBJ export: its vertices, normals and
// entries, with indices local to the group.
struct ExportGroup {
    QString name;
    QVector<VelmoraCore::Math::Vector3f> vertices;
    QVector<VelmoraCore::Math::Vector3f> normals;
    FaceList faces;

    // Replaces equal vertices and equal normals by their first occurrence
    // (exact float equality: 0 equals -0, a not-a-number equals nothing) and
    // renumbers the corners. Survivors keep the order of first appearance.
    void weldDuplicates();

    // Appends the vertices, normals and entries of `other` behind ours,
    // shifting its indices; nothing is compared across the two groups.
    void merge(const ExportGroup& other);
};

} // namespace Rendering
} // namespace Model
} // namespace Ramifex
