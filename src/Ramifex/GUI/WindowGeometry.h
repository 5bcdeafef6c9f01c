#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QVector>

namespace Ramifex {
namespace GUI {

// Where the main window opens, from the position and size that the settings
// store kept: the stored values where they read and fit, so that a settings
// file from another screen layout, or one edited by hand, can neither put
// the window out of sight nor ask for more pixels than the screen has.
class WindowGeometry {
public:
    static const QPoint defaultPosition;
    static const QSize defaultSize;

    // A value that does not read as a point, or as a size with both sides
    // above zero, gives the default. A window whose corner lies on no
    // screen goes back to the default place; its size is cut to the
    // available area of its screen, and it is moved in where it would
    // reach past that area's edge. `screens` are the available areas, the
    // primary screen's first; without any, the defaults are returned.
    static QRect restored(const QVariant& position, const QVariant& size, const QVector<QRect>& screens);

    // The available area of every screen, the primary screen's first.
    static QVector<QRect> availableScreens();
};

} // namespace GUI
} // namespace Ramifex
