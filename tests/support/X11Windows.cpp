/*
 * Finds another program's window by title and inspects its state and pixels through Xlib. Each
 * query walks the window tree again from the default root, so no window id is kept between calls.
 * A window may vanish between two requests, so each result is checked before use.
 */
#include "support/X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace RamifexTest {

namespace {

// Windows of other programs come and go while the tree is walked; Xlib's
// default handler would end this process on the first vanished window.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

// The display may be null, which viewable() turns into "not found". The error handler applies to
// the whole process.
X11Windows::X11Windows() : display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(ignoreError);
}

X11Windows::~X11Windows()
{
    if (display)
        XCloseDisplay(display);
}

// Depth-first search that tests a window before its children and stops at the first exact title
// match; 0 means none. Xlib allocates the name and the child list, so both are freed here.
unsigned long X11Windows::find(unsigned long under, const QByteArray& title)
{
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match)
            return under;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = find(children[i], title);
    if (children)
        XFree(children);
    return found;
}

unsigned long X11Windows::viewable(const QString& title)
{
    if (!display)
        return 0;
    const Window window = find(DefaultRootWindow(display), title.toUtf8());
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    return window;
}

bool X11Windows::isShown(const QString& title)
{
    return viewable(title) != 0;
}

// Samples every eighth pixel in both directions: a 640x480 window gives 80 * 60 = 4800 samples, of
// which 240 must match.
bool X11Windows::showsColour(const QString& title, unsigned long rgb)
{
    const Window window = viewable(title);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    int samples = 0, matches = 0;
    for (int y = 0; y < attributes.height; y += 8) {
        for (int x = 0; x < attributes.width; x += 8) {
            ++samples;
            // The mask drops bits above the 24 colour bits, so `rgb` must not set any there.
            matches += (XGetPixel(image, x, y) & 0xffffff) == rgb;
        }
    }
    XDestroyImage(image);
    return samples > 0 && matches * 20 >= samples;
}

} // namespace RamifexTest
