#pragma once

#include <QApplication>

namespace Ramifex {
namespace GUI {

// The wait cursor over one synchronous piece of work; the cursor comes back
// however the scope is left, an exception included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace GUI
} // namespace Ramifex
