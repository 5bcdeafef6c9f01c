// Draws the program's embedded icons into the folder given as the only
// argument. Run it again after changing a drawing and commit the PNGs:
//   g++ -std=c++17 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o drawicons
//   QT_QPA_PLATFORM=offscreen ./drawicons ../images
// One light source from the top left, dark outlines and soft gradients keep
// the set consistent at 32 by 32 pixels.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The shared edge colour, also used as a fill for small dark details.
const QColor outline(40, 44, 52);

// The blend runs from the top left corner of r to its bottom right one. Its coordinates are those
// of the painter, not of the shape, so r has to match the area being filled; beyond r the end
// colours simply continue.
QLinearGradient vertical(QRectF r, QColor top, QColor bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Sets the pen only. Helpers leave their own pen and brush behind, so each drawing sets what it
// needs again after calling one.
void stroke(QPainter& p, qreal width = 1.2)
{
    p.setPen(QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A sheet of paper with a folded corner.
void page(QPainter& p, QRectF r, QColor paper = QColor(252, 252, 250))
{
    // A sheet 19 wide loses about 6 units at its top right corner.
    const qreal fold = r.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    stroke(p);
    p.setBrush(vertical(r, paper, paper.darker(112)));
    p.drawPath(sheet);
    // The flap goes on after the sheet, along the slanted edge, and shares the pen set above.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(210, 214, 220));
    p.drawPath(corner);
}

void textLines(QPainter& p, QRectF r, int count, QColor colour = QColor(120, 130, 150))
{
    p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        // The first line lies on the top edge of r and the last on the bottom edge: four lines in
        // a height of 9 are 3 apart. qMax avoids a division by zero for a single line.
        const qreal y = r.top() + i * r.height() / qMax(1, count - 1);
        // Every third line ends early, like the end of a paragraph.
        const qreal shorten = (i % 3 == 2) ? r.width() * 0.35 : 0;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right() - shorten, y));
    }
}

// Works from back to front, since later shapes cover earlier ones. The coordinates are fixed for a
// 32 by 32 image.
void folder(QPainter& p, bool open)
{
    stroke(p);
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14.5, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.setBrush(vertical(QRectF(3, 8, 26, 19), QColor(236, 186, 76), QColor(196, 136, 40)));
    p.drawPath(back);
    if (open) {
        // The sheet reaches down to 22, and the front drawn next hides it from 15.5 on, so it
        // seems to stand inside the folder.
        page(p, QRectF(7, 6, 17, 16));
        QPainterPath front;
        front.moveTo(3, 27);
        front.lineTo(7.5, 15.5);
        front.lineTo(31, 15.5);
        front.lineTo(27, 27);
        front.closeSubpath();
        stroke(p);
        p.setBrush(vertical(QRectF(3, 15, 28, 12), QColor(255, 216, 120), QColor(228, 164, 52)));
        p.drawPath(front);
    } else {
        stroke(p);
        p.setBrush(vertical(QRectF(3, 13, 26, 14), QColor(255, 212, 110), QColor(222, 160, 50)));
        p.drawRoundedRect(QRectF(3, 13.5, 26, 13.5), 1.5, 1.5);
    }
}

void floppy(QPainter& p, QRectF r)
{
    stroke(p);
    QPainterPath body;
    const qreal cut = r.width() * 0.16;
    body.moveTo(r.left() + 1.5, r.top());
    body.lineTo(r.right() - cut, r.top());
    body.lineTo(r.right(), r.top() + cut);
    body.lineTo(r.right(), r.bottom() - 1.5);
    // Three corners are rounded by curves that use the corner itself as control point; the top
    // right one is cut off straight.
    body.quadTo(r.right(), r.bottom(), r.right() - 1.5, r.bottom());
    body.lineTo(r.left() + 1.5, r.bottom());
    body.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 1.5);
    body.lineTo(r.left(), r.top() + 1.5);
    body.quadTo(r.left(), r.top(), r.left() + 1.5, r.top());
    p.setBrush(vertical(r, QColor(86, 134, 214), QColor(36, 74, 150)));
    p.drawPath(body);
    // The details are placed by shares of the width in both directions, so r has to be square for
    // them to sit correctly.
    const qreal w = r.width();
    p.setBrush(QColor(244, 246, 250));
    p.drawRect(QRectF(r.left() + w * 0.2, r.top() + w * 0.5, w * 0.6, w * 0.44));
    textLines(p, QRectF(r.left() + w * 0.28, r.top() + w * 0.64, w * 0.44, w * 0.18), 2);
    // textLines has left its own coloured pen behind, so the outline pen is needed again for the
    // shutter.
    stroke(p, 1.0);
    p.setBrush(QColor(200, 208, 220));
    p.drawRect(QRectF(r.left() + w * 0.26, r.top(), w * 0.42, w * 0.3));
    p.setBrush(QColor(60, 70, 90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(r.left() + w * 0.52, r.top() + w * 0.05, w * 0.1, w * 0.2));
}

// A cube seen from above, each face shaded by the light from the top left.
void cube(QPainter& p, QPointF centre, qreal size, QColor colour, qreal edge = 0.8)
{
    // With size 10 and the centre at 0, h is 5 and d is 2.9: the top corner is at y -5, the side
    // corners at x -4.35 and 4.35 and y -2.9, mid at y 0.8 and the bottom at y 5.8. h is also the
    // length of the upright edges.
    const qreal h = size * 0.5;
    const qreal d = size * 0.29;
    const QPointF top(centre.x(), centre.y() - h);
    const QPointF left(centre.x() - h * 0.87, centre.y() - d);
    const QPointF right(centre.x() + h * 0.87, centre.y() - d);
    const QPointF mid(centre.x(), centre.y() + d - h * 0.42);
    const QPointF leftBottom(left.x(), left.y() + h);
    const QPointF rightBottom(right.x(), right.y() + h);
    const QPointF bottom(mid.x(), mid.y() + h);
    // Edges take a dark shade of the cube's own colour instead of the shared outline.
    p.setPen(QPen(colour.darker(220), edge, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour.lighter(140));
    p.drawPolygon(QPolygonF({top, right, mid, left}));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({left, mid, bottom, leftBottom}));
    p.setBrush(colour.darker(125));
    p.drawPolygon(QPolygonF({mid, right, rightBottom, bottom}));
}

void badge(QPainter& p, QPointF centre, qreal radius, QColor colour)
{
    // The bright spot sits up and to the left of the centre. The far rim is about 1.57 radii away
    // from it, so a gradient of 1.6 radii covers the whole disc.
    QRadialGradient g(centre - QPointF(radius * 0.4, radius * 0.4), radius * 1.6);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour.darker(125));
    stroke(p);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// The badge has to come first: it fills the disc beneath the sign and leaves the dark pen set,
// which the white one then replaces.
void plus(QPainter& p, QPointF c, qreal r)
{
    badge(p, c, r, QColor(60, 170, 70));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.5));
}

void cross(QPainter& p, QPointF c, qreal r)
{
    badge(p, c, r, QColor(214, 54, 48));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Each diagonal arm reaches about 0.59 r from the centre, as 0.42 r is its share along each
    // axis.
    const qreal k = r * 0.42;
    p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
    p.drawLine(c + QPointF(-k, k), c + QPointF(k, -k));
}

void drawNew(QPainter& p)
{
    page(p, QRectF(6, 3, 19, 25));
    textLines(p, QRectF(9.5, 13, 11, 9), 4);
    // The badge ends at 30, leaving room for its outline within the 32 pixels.
    plus(p, QPointF(24, 24), 6);
}

void drawOpen(QPainter& p)
{
    folder(p, true);
}

void drawSave(QPainter& p)
{
    floppy(p, QRectF(4, 4, 24, 24));
}

void drawSaveAs(QPainter& p)
{
    floppy(p, QRectF(2, 2, 22, 22));
    // A pencil across the corner.
    p.save();
    // The pencil is drawn lying flat, its point at x -13 and its eraser ending at 8. Moving before
    // rotating makes it turn about (22, 22), and -45 degrees brings the point to the lower left,
    // near (12.8, 31.2).
    p.translate(22, 22);
    p.rotate(-45);
    stroke(p, 1.0);
    p.setBrush(vertical(QRectF(-10, -2.5, 14, 5), QColor(255, 206, 84), QColor(222, 150, 30)));
    p.drawRect(QRectF(-8, -2.6, 13, 5.2));
    p.setBrush(QColor(240, 140, 150));
    p.drawRect(QRectF(5, -2.6, 3, 5.2));
    p.setBrush(QColor(245, 225, 190));
    p.drawPolygon(QPolygonF({QPointF(-8, -2.6), QPointF(-13, 0), QPointF(-8, 2.6)}));
    p.setBrush(outline);
    // The cone narrows from 2.6 at x -8 to nothing at -13, which is about 0.9 at -11.3, so the
    // dark point fits its edges.
    p.drawPolygon(QPolygonF({QPointF(-11.3, -0.9), QPointF(-13, 0), QPointF(-11.3, 0.9)}));
    p.restore();
}

void drawClose(QPainter& p)
{
    page(p, QRectF(5, 3, 19, 25));
    textLines(p, QRectF(8.5, 13, 11, 9), 4);
    cross(p, QPointF(23, 23), 6.5);
}

void drawExit(QPainter& p)
{
    badge(p, QPointF(16, 16), 13, QColor(204, 50, 44));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at 120 degrees and sweeps 300, leaving a gap of 60 at the top for the upright bar.
    p.drawArc(QRectF(9, 9.5, 14, 14), 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 7), QPointF(16, 15));
}

void drawCut(QPainter& p)
{
    // Two blades crossing above two rings.
    p.setPen(QPen(outline, 1.0));
    p.setBrush(vertical(QRectF(8, 2, 16, 18), QColor(236, 240, 246), QColor(160, 170, 186)));
    p.drawPolygon(QPolygonF({QPointF(11.5, 2), QPointF(13.8, 2.4), QPointF(19.5, 19), QPointF(17, 20.5)}));
    // The first blade mirrored about x 16: the x values of each pair of points add up to 32.
    p.drawPolygon(QPolygonF({QPointF(20.5, 2), QPointF(18.2, 2.4), QPointF(12.5, 19), QPointF(15, 20.5)}));
    p.setBrush(outline);
    p.drawEllipse(QPointF(16, 15.5), 1.3, 1.3);
    p.setPen(QPen(QColor(200, 40, 40), 3.2));
    // Without a brush the finger holes stay transparent.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(10.5, 24.5), 4.3, 4.3);
    p.drawEllipse(QPointF(21.5, 24.5), 4.3, 4.3);
    // The red rings, 3.2 wide at radius 4.3, reach out to 5.9, so a thin line at radius 6 edges
    // them.
    p.setPen(QPen(outline, 0.8));
    p.drawEllipse(QPointF(10.5, 24.5), 6, 6);
    p.drawEllipse(QPointF(21.5, 24.5), 6, 6);
}

void drawCopy(QPainter& p)
{
    // The rear sheet comes first and is slightly bluer, which keeps it apart from the front one
    // that overlaps it.
    page(p, QRectF(3, 2, 17, 22), QColor(236, 240, 246));
    textLines(p, QRectF(6, 11, 9, 8), 3);
    page(p, QRectF(12, 8, 17, 22));
    textLines(p, QRectF(15, 17, 9, 9), 4);
}

void drawPaste(QPainter& p)
{
    stroke(p);
    p.setBrush(vertical(QRectF(4, 5, 22, 25), QColor(196, 140, 90), QColor(140, 90, 50)));
    p.drawRoundedRect(QRectF(4, 5, 21, 24), 2.5, 2.5);
    p.setBrush(vertical(QRectF(10, 2, 10, 6), QColor(220, 224, 232), QColor(150, 158, 172)));
    p.drawRoundedRect(QRectF(9.5, 2.5, 10, 6), 1.5, 1.5);
    // Drawn last, so that the sheet lies over the board.
    page(p, QRectF(13, 11, 16, 19));
    textLines(p, QRectF(15.5, 19, 8.5, 7), 3);
}

// The program's own product: a stem forking into two arms, a box at each
// end, drawn in a 16 by 16 square and scaled to where it stands.
void branch(QPainter& p, QPointF origin, qreal scale, qreal edge)
{
    // Keeps the move and the scale below from affecting what the caller draws next.
    p.save();
    p.translate(origin);
    p.scale(scale, scale);
    p.setPen(QPen(QColor(70, 110, 60), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 14), QPointF(8, 9));
    p.drawLine(QPointF(8, 9.5), QPointF(4, 6));
    p.drawLine(QPointF(8, 9.5), QPointF(12, 6));
    // The scale also widens pens, so edge is divided by it: 0.8 at scale 2 becomes 0.4 and is
    // drawn 0.8 wide. The stem's pen is not divided and does grow. The boxes come after the stem
    // to cover its ends.
    cube(p, QPointF(8, 13), 6, QColor(236, 122, 48), edge / scale);
    cube(p, QPointF(4, 5.5), 6, QColor(70, 160, 220), edge / scale);
    cube(p, QPointF(12, 5.5), 6, QColor(100, 190, 90), edge / scale);
    p.restore();
}

// The build command: the branch, growing one more box on top.
void drawRender(QPainter& p)
{
    branch(p, QPointF(0, 3), 2, 0.8);
    // The arms' boxes are centred at (8, 14) and (24, 14) after scaling, so this one stands midway
    // above them.
    cube(p, QPointF(16, 6), 7, QColor(240, 190, 60));
}

void drawInfo(QPainter& p)
{
    badge(p, QPointF(16, 16), 13, QColor(52, 112, 206));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 11.5), 1.5, 1.5);
}

void drawInternet(QPainter& p)
{
    badge(p, QPointF(16, 16), 13, QColor(46, 136, 210));
    // Land masses, then the meridians and parallels over them.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 186, 86));
    // Holds the land and the grid inside the globe, a circle of radius 13 around (16, 16).
    p.setClipRegion(QRegion(QRect(3, 3, 26, 26), QRegion::Ellipse));
    p.drawEllipse(QRectF(6, 7, 10, 8));
    p.drawEllipse(QRectF(15, 15, 9, 11));
    p.drawEllipse(QRectF(21, 8, 6, 5));
    // Partly transparent, so that sea and land show through the grid.
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    p.drawLine(QPointF(5, 10), QPointF(27, 10));
    p.drawLine(QPointF(5, 22), QPointF(27, 22));
    // Lifted before the rim is drawn, as the clip would cut away the outer half of its stroke.
    p.setClipping(false);
    stroke(p);
    p.drawEllipse(QPointF(16, 16), 13, 13);
}

// An example script: a page with the branch on it.
void drawScript(QPainter& p)
{
    page(p, QRectF(6, 3, 20, 26));
    textLines(p, QRectF(9.5, 8.5, 8, 4), 2);
    branch(p, QPointF(9, 13.5), 0.9, 0.6);
}

void drawFolder(QPainter& p)
{
    folder(p, false);
}

// The program icon at 16 by 16.
void drawProgram(QPainter& p)
{
    branch(p, QPointF(0, 0), 1, 0.5);
}

// Every icon starts from a fully transparent square. The result is false when the file cannot be
// saved, for example because the folder does not exist.
bool write(const QString& folderPath, const char* name, int size, void (*draw)(QPainter&))
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Drawing must be finished before the image is saved.
    painter.end();
    return image.save(folderPath + QLatin1Char('/') + QLatin1String(name), "PNG");
}

} // namespace

// Returns 0 when every icon was written, 1 when at least one failed and 2 for a wrong number of
// arguments.
int main(int argc, char* argv[])
{
    // Comes before the count is tested because Qt removes its own options, such as -platform, from
    // argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    struct Icon {
        const char* name;
        void (*draw)(QPainter&);
    };
    // A file name need not describe its picture: mail_new.png holds the script page.
    const Icon icons[] = {
        {"new.png", drawNew},         {"open.png", drawOpen},       {"save.png", drawSave},
        {"filesaveas.png", drawSaveAs}, {"fileclose.png", drawClose}, {"exit.png", drawExit},
        {"cut.png", drawCut},         {"copy.png", drawCopy},       {"paste.png", drawPaste},
        {"render.png", drawRender},   {"documentinfo.png", drawInfo}, {"agt_internet.png", drawInternet},
        {"mail_new.png", drawScript}, {"folder.png", drawFolder},
    };
    bool ok = true;
    // write stands to the left of &&, so one failure does not keep the remaining icons from being
    // written.
    for (const Icon& icon : icons)
        ok = write(out, icon.name, 32, icon.draw) && ok;
    // Kept out of the table because the loop draws at 32 pixels and this one is laid out for 16.
    ok = write(out, "ramifex.png", 16, drawProgram) && ok;
    return ok ? 0 : 1;
}
