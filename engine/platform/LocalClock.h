#pragma once

#include <functional>

namespace velmora {

// A local calendar date and time, as the player's clock shows it.
struct LocalDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const LocalDateTime&) const = default;
};

// The device's calendar clock in its local time zone. Only for dates that are stored
// or shown (the player record's save date); frame timing comes from Time. Game code
// takes the clock as a function so tests can hand it a fixed one.
namespace LocalClock {

using Source = std::function<LocalDateTime()>;

LocalDateTime Now();
// Replaces the device clock for the whole program (tools, tests); an empty source goes
// back to the device.
void SetSource(Source source);

}  // namespace LocalClock
}  // namespace velmora
