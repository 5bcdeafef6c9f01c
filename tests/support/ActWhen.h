#pragma once

#include <QTimer>

#include <functional>

namespace RamifexTest {

// Acts once, as soon as a state is reached. A modal dialog, a build or a
// render lets events through only now and then; a timer polls for the state
// from those events and acts the first time it holds, so that a test waits
// for the state it checks, never for a clock.
class ActWhen {
public:
    ActWhen(std::function<bool()> ready, std::function<void()> act);
    ActWhen(const ActWhen&) = delete;
    ActWhen& operator=(const ActWhen&) = delete;

    // Whether the state was reached and the action taken.
    bool acted() const { return done; }

private:
    QTimer poll;
    bool done = false;
};

} // namespace RamifexTest
