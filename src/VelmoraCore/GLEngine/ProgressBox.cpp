#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

namespace VelmoraCore {
namespace GLEngine {

namespace {
const char* const idleText = "Raytrace (in Window)";
const char* const runningText = "Cancel";
} // namespace

ProgressBox::ProgressBox(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    button = new QPushButton(this);
    progressBar = new QProgressBar(this);
    layout->addWidget(button);
    layout->addWidget(progressBar);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, &ProgressBox::setCanceled);
    stopRunning();
    // Running, Cancel and the bar share the room of the start button, the
    // bar taking what Cancel leaves: a box that grew would push Cancel past
    // the end of a toolbar that showed the start button whole, behind its
    // switched-off extension button.
    progressBar->setSizePolicy(QSizePolicy::Ignored, progressBar->sizePolicy().verticalPolicy());
    setFixedWidth(sizeHint().width());
}

void ProgressBox::setCanceled()
{
    if (running) {
        canceled = true;
        button->setEnabled(false);
    } else {
        emit startPressed();
    }
}

bool ProgressBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != button
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const ulong time = mouse->timestamp();
    if (type == QEvent::MouseButtonRelease) {
        // This release clicks the button: it starts or cancels a render.
        if (button->isDown() && button->rect().contains(mouse->pos())) {
            hasActed = true;
            lastActionTime = time;
        }
        return false;
    }
    // The second click of a double click lands on the same button, which
    // by then reads the other way; it belongs to the first and would undo
    // it. Swallowing the press keeps its release from clicking.
    return hasActed && time >= lastActionTime
           && time - lastActionTime < ulong(QApplication::doubleClickInterval());
}

void ProgressBox::startRunning()
{
    button->setEnabled(true);
    running = true;
    progressBar->setValue(0);
    progressBar->show();
    // The rest of the window is disabled during a render; the box must stay
    // usable to cancel it.
    setEnabled(true);
    button->setText(runningText);
    canceled = false;
}

void ProgressBox::setProgress(int completedJobs, int totalJobs)
{
    if (canceled || totalJobs <= 0)
        return;
    // Widened to 64 bits first, since 30,000,000 jobs times 100 would overflow an int. The
    // division rounds down: 3 of 8 jobs show as 37.
    progressBar->setValue(int(qint64(completedJobs) * 100 / totalJobs));
}

void ProgressBox::stopRunning()
{
    button->setEnabled(true);
    running = false;
    progressBar->setValue(0);
    progressBar->hide();
    button->setText(idleText);
}

} // namespace GLEngine
} // namespace VelmoraCore
