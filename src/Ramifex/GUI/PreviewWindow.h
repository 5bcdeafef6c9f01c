#pragma once

#include <QDialog>
#include <QImage>

namespace Ramifex {
namespace GUI {

class MainWindow;

// Shows a finished ray-traced image with a button that saves it through the
// main window's image saving. An image larger than the screen scrolls, so
// the window always fits the screen's available area.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(MainWindow* parent, QImage image);
    ~PreviewWindow() override;

public slots:
    void saveImage();

private:
    MainWindow* mainWindow;
    QImage image;
};

} // namespace GUI
} // namespace Ramifex
