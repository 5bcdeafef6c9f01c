/*
 * Acts as a separate X client over one connection opened at construction; if that open failed,
 * each method returns early, with false where it has a result.
 */
#include "support/ForeignWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace RamifexTest {

ForeignWindow::ForeignWindow() : display(XOpenDisplay(nullptr))
{
    if (!display)
        return;
    // Stays unmapped, so invisible, until takeFocus() maps it.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(display, window, "another program");
}

ForeignWindow::~ForeignWindow()
{
    if (!display)
        return;
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

bool ForeignWindow::takeFocus()
{
    if (!display)
        return false;
    XMapRaised(display, window);
    // The focus can only go to a window once it is viewable.
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return hasFocus();
}

bool ForeignWindow::hasFocus()
{
    if (!display)
        return false;
    Window focus = 0;
    int revert = 0;
    // Waits for the server's reply, so requests sent earlier on this connection are already
    // processed.
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

void ForeignWindow::tellNewerTime(unsigned long other)
{
    if (!display)
        return;
    const Atom property = XInternAtom(display, "RAMIFEX_TEST_TIME", False);
    const unsigned char value = 0;
    // Replacing the byte with an equal one still raises PropertyNotify, so repeated calls each
    // report a time.
    XChangeProperty(display, other, property, XA_INTEGER, 8, PropModeReplace, &value, 1);
    XSync(display, False);
}

} // namespace RamifexTest
