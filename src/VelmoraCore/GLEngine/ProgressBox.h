#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace VelmoraCore {
namespace GLEngine {

// The Render toolbar's button that starts an in-viewer ray trace and, while
// any ray trace runs, shows its progress and cancels it. The ray tracer
// drives the fields and children directly. The box takes the same room in
// both states, so that a toolbar that showed the start button whole shows
// Cancel whole too.
class ProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget* parent);

    // The transitions a ray trace makes: enter running, report finished
    // jobs, and return to idle (also after a cancel).
    void startRunning();
    void setProgress(int completedJobs, int totalJobs);
    void stopRunning();

    QProgressBar* progressBar;
    QPushButton* button;
    bool canceled = false;
    bool running = false;

signals:
    void startPressed();

public slots:
    void setCanceled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When the button last started or cancelled a render, in the mouse
    // events' own clock: the render delivers a press only about once a
    // second, long after the user made it.
    bool hasActed = false;
    ulong lastActionTime = 0;
};

} // namespace GLEngine
} // namespace VelmoraCore
