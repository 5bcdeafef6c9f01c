/*
 * Ties one button and a progress bar to the two states of a render. The button's click runs
 * setCanceled, which asks for a start while idle but only raises a flag while running: the code
 * driving the render has to poll that flag and call stopRunning.
 */
#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QHBoxLayout>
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
    connect(button, &QPushButton::clicked, this, &ProgressBox::setCanceled);
    stopRunning();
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
