#pragma once

#include "Ramifex/GUI/MainWindow.h"

namespace Ramifex {
namespace GUI {

// Keeps the main window locked but for one widget over a long piece of
// work, and unlocks it, keyboard focus included, however the scope is left.
class WindowLock {
public:
    WindowLock(MainWindow* window, QWidget* keep) : window(window) { window->disableAllExcept(keep); }
    ~WindowLock() { window->enableAllWidgets(); }

    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

private:
    MainWindow* window;
};

} // namespace GUI
} // namespace Ramifex
