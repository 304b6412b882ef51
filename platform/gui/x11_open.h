// Opening the X display with a time limit. Xlib waits for the server's
// answer to the connection setup without end, and a frozen server (stopped,
// or a session locked up) accepts the connection in the kernel and never
// answers: a program started on such a display would hang before its first
// window, a scheduled backup with it.
#pragma once

#include <chrono>

struct _XDisplay;

// How long a program waits for its display before it goes on without one.
inline constexpr std::chrono::seconds kX11AnswerLimit{20};

// The display DISPLAY names, or nullptr when it cannot be opened or does not
// answer within the limit. A connection that answers later is left open: it
// cannot be closed safely from the thread that was waiting for it.
_XDisplay* OpenX11DisplayWithin(std::chrono::milliseconds limit);
