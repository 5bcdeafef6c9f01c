#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace VelmoraCore {
namespace GLEngine {

// The Render toolbar's button that starts an in-viewer ray trace and, while
// any ray trace runs, shows its progress and cancels it. The ray tracer
// drives the fields and children directly.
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
};

} // namespace GLEngine
} // namespace VelmoraCore
