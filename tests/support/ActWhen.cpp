/*
 * Polls every 10 ms and stops the timer before acting, so an action that runs its own event loop
 * cannot start twice.
 */
#include "support/ActWhen.h"

namespace RamifexTest {

ActWhen::ActWhen(std::function<bool()> ready, std::function<void()> act)
{
    QObject::connect(&poll, &QTimer::timeout, [this, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        poll.stop();
        done = true;
        act();
    });
    poll.start(10);
}

} // namespace RamifexTest
