// Waiting in the component tests for what workers do: the message loop runs
// (so synchronised calls and posted messages are served) until a condition
// holds, or for a short while in which a wrong event would show.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/gui/application.h"

// False after thirty seconds of real time: a worker on a machine busy on
// every core may wait seconds for a turn.
inline bool PumpUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    Application->ProcessMessages();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

inline void Settle(int milliseconds = 50) {
  for (int i = 0; i < milliseconds; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
