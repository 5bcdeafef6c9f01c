/*
 * Turns stored settings into a window rectangle that lies on one screen. The corner and its screen
 * are settled first, because the size is then cut to that screen and the corner is shifted by the
 * cut size.
 */
#include "Ramifex/GUI/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace Ramifex {
namespace GUI {

const QPoint WindowGeometry::defaultPosition(200, 200);
const QSize WindowGeometry::defaultSize(1024, 800);

namespace {

QPoint readPosition(QVariant value)
{
    return value.convert(QMetaType::QPoint) ? value.toPoint() : WindowGeometry::defaultPosition;
}

QSize readSize(QVariant value)
{
    if (!value.convert(QMetaType::QSize) || value.toSize().isEmpty())
        return WindowGeometry::defaultSize;
    return value.toSize();
}

// The result points into `screens` and holds only while that vector lives unchanged; where areas
// overlap, the first wins.
const QRect* screenHolding(const QPoint& point, const QVector<QRect>& screens)
{
    for (const QRect& screen : screens)
        if (screen.contains(point))
            return &screen;
    return nullptr;
}

} // namespace

QRect WindowGeometry::restored(const QVariant& position, const QVariant& size, const QVector<QRect>& screens)
{
    if (screens.isEmpty())
        return QRect(defaultPosition, defaultSize);
    QPoint corner = readPosition(position);
    const QRect* screen = screenHolding(corner, screens);
    if (!screen) {
        corner = defaultPosition;
        screen = screenHolding(corner, screens);
    }
    // Even the default place can miss every screen, for example when the only area starts at x =
    // 1920.
    if (!screen) {
        screen = &screens.first();
        corner = screen->topLeft();
    }
    // On a 1280x720 area at (0,0), a size of 1024x800 becomes 1024x720, and a corner at (200,200)
    // moves to (200,0).
    const QSize fitted = readSize(size).boundedTo(screen->size());
    // Both sides now fit the screen, so these stay within it and cannot
    // overflow.
    corner.setX(qMin(corner.x(), screen->x() + screen->width() - fitted.width()));
    corner.setY(qMin(corner.y(), screen->y() + screen->height() - fitted.height()));
    return QRect(corner, fitted);
}

QVector<QRect> WindowGeometry::availableScreens()
{
    QVector<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

} // namespace GUI
} // namespace Ramifex
