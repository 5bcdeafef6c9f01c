#pragma once

#include "support/ActWhen.h"

#include "VelmoraCore/GLEngine/ProgressBox.h"

#include <QPushButton>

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
        : when([box] { return box->running; },
               [box, look = std::move(look)] {
                   look();
                   box->button->click();
               })
    {
    }

    // Whether a render was seen running.
    bool looked() const { return when.acted(); }

private:
    ActWhen when;
};

} // namespace RamifexTest
