#pragma once

#include <QString>

struct _XDisplay; // Xlib's Display

namespace RamifexTest {

// Looks at the windows of another process on the X display, for tests and
// benchmarks that start the real program.
class X11Windows {
public:
    X11Windows(); // opens the display named by DISPLAY
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool isOpen() const { return display != nullptr; }
    // Whether a window of exactly this title is mapped and viewable.
    bool isShown(const QString& title);
    // Whether that window shows this colour (0xRRGGBB) in at least one
    // twentieth of it: a window not painted yet shows what lay beneath it.
    bool showsColour(const QString& title, unsigned long rgb);

private:
    unsigned long find(unsigned long under, const QByteArray& title);
    unsigned long viewable(const QString& title);

    ::_XDisplay* display;
};

} // namespace RamifexTest
