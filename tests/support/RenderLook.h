#pragma once

#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

namespace RamifexTest {

// Looks at a render while it runs, then cancels it. The ray tracer serves
// events about once a second; the first time it does with its progress box
// running, `look` is called, and the Cancel is clicked right after, so the
// render cannot end before the test has looked, however fast the machine.
// Header only: the tests that render link the viewer, the kit does not.
class RenderLook {
public:
    RenderLook(VelmoraCore::GLEngine::ProgressBox* box, std::function<void()> look)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, box, look = std::move(look)] {
            if (!box->running)
                return;
            poll.stop();
            seen = true;
            look();
            box->button->click();
        });
        poll.start(10);
    }
    RenderLook(const RenderLook&) = delete;
    RenderLook& operator=(const RenderLook&) = delete;

    // Whether a render was seen running.
    bool looked() const { return seen; }

private:
    QTimer poll;
    bool seen = false;
};

} // namespace RamifexTest
