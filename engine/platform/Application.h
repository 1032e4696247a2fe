#pragma once

#include <functional>

#include "engine/core/Event.h"

namespace velmora {

class World;

// The app's life as the platform reports it: focus, the back key, quitting. A
// back-end reports at any time; the reports are delivered inside the frame loop (the
// Input phase of the next frame) to the events below, so handlers run like any other
// frame code. The headless harness can report the same things.
class Application {
  public:
    // The back key (Escape on a desktop, the system back key on a phone) went down.
    static Event<>& onBack();
    // Focus lost (false) or regained (true). The back-end pauses and mutes meanwhile.
    static Event<bool>& onFocus();
    // The program is about to end (window closed, or Quit() was asked for).
    static Event<>& onQuit();

    // The back key went down in this frame (read it from Update).
    static bool BackKeyDown();
    static bool focused();

    // Game code asks to end the program; the back-end leaves its loop after the frame.
    static void Quit();
    static bool quitRequested();

    // Back-end side.
    static void ReportBack();
    static void ReportFocus(bool focused);
    static void ReportQuit();
    // Delivers what was reported in the world's Input phase while the token lives.
    [[nodiscard]] static Subscription AttachTo(World& world);
    // Sees every report as it is delivered (recorders): the back key, or focus.
    enum class Report { Back, FocusLost, FocusGained };
    static void SetObserver(std::function<void(Report)> observer);
    // Forgets reports and flags (between tests).
    static void Reset();
};

}  // namespace velmora
