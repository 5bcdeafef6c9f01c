#pragma once

struct _XDisplay; // Xlib's Display

namespace RamifexTest {

// A top-level window of another X client that takes the keyboard, as
// another program does when the user moves to it. Without a window manager
// nothing else moves the input focus, so a test sees who takes it next.
class ForeignWindow {
public:
    ForeignWindow(); // a connection of its own to the display named by DISPLAY
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    bool isOpen() const { return display != nullptr; }
    // Shows the window and gives it the input focus; true once the server
    // has done both.
    bool takeFocus();
    // Whether the input focus is still on this window.
    bool hasFocus();
    // Changes a property of `other`, a window of another client, which the
    // server reports to that client with its current time. A program's
    // request to take the focus back carries the newest time it has heard
    // of, and the server refuses one older than the last focus change; here
    // that program has heard of a time after this window took the focus, as
    // it has once the pointer so much as crosses its window.
    void tellNewerTime(unsigned long other);

private:
    ::_XDisplay* display;
    unsigned long window = 0;
};

} // namespace RamifexTest
