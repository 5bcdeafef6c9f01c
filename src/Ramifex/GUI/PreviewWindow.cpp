/*
 * Lays out the preview of one image: a button row on top and the picture in a scroll area below.
 * The constructor ends with a window size computed from the finished layout and the screen. Saving
 * hands a copy of the kept image to the main window.
 */
#include "Ramifex/GUI/PreviewWindow.h"

#include "Ramifex/GUI/MainWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Ramifex {
namespace GUI {

PreviewWindow::PreviewWindow(MainWindow* parent, QImage image)
    : QDialog(parent)
    , mainWindow(parent)
    , image(image)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout();
    auto* saveButton = new QPushButton(tr("Save as Bitmap..."), this);
    connect(saveButton, &QPushButton::clicked, this, &PreviewWindow::saveImage);
    auto* closeButton = new QPushButton(tr("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    buttonRow->addWidget(saveButton);
    buttonRow->addWidget(closeButton);
    buttonRow->addStretch(10);
    layout->addLayout(buttonRow);

    auto* label = new QLabel();
    label->setPixmap(QPixmap::fromImage(image));
    // A scroll area leaves its widget's size alone by default, so the label must take the image's
    // size itself.
    label->resize(image.width(), image.height());
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidget(label);
    layout->addWidget(scrollArea);

    // The whole image plus the button row, unless that is more than the
    // screen can show: then the image scrolls.
    const QMargins margins = layout->contentsMargins();
    const QSize wanted(label->width() + margins.left() + margins.right(),
                       label->height() + margins.top() + margins.bottom() + buttonRow->sizeHint().height()
                           + layout->spacing());
    // Without a parent the primary screen sets the limit.
    const QSize available = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry().size();
    setMaximumSize(available);
    resize(wanted.boundedTo(available));
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::saveImage()
{
    // copy() makes a deep copy of the pixels, so the receiver shares no data with this window's
    // image.
    mainWindow->saveImage(image.copy());
}

} // namespace GUI
} // namespace Ramifex
