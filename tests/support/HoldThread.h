#pragma once
// Keeps the calling thread busy until a condition holds, processing no
// events: what a blocking handler on the UI thread does, while the listener
// thread goes on queueing what arrives. False if the condition did not hold
// within the time-out.

#include <chrono>
#include <thread>

template<typename Condition>
bool holdThreadUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
