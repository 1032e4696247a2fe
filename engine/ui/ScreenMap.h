#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora {

class World;

// What a player sees on the screen, for scripts that drive a real window with a real
// pointer and need to know where things are drawn: every control (a node that takes
// presses or drags) with its rectangle, whether a touch at its centre reaches it and
// whether it is interactable, and every visible text with its rectangle. Positions are
// layout units (720 x 1280, origin lower left), as the pointer events take them.
// "shown" lists the paths, two levels deep, under which anything is visible;
// "labelAlpha" is how opaque a control's label is drawn (a greyed key's is faint).
//
//   {"scene": NAME, "shown": [PATH],
//    "controls": [{"path", "x", "y", "w", "h", "reach", "on", "label", "labelAlpha"}],
//    "texts": [{"path", "x", "y", "w", "h", "text"}]}
nlohmann::json ScreenMap(World& world);

// Writes the map to a file whenever it changes (checked every few frames), replacing
// the file atomically so a reader never sees half of it.
class ScreenMapWriter {
  public:
    explicit ScreenMapWriter(std::filesystem::path file, int everyFrames = 6)
        : file_(std::move(file)), every_(everyFrames > 0 ? everyFrames : 1) {}
    void OnFrame(World& world);

  private:
    std::filesystem::path file_;
    int every_;
    long frame_ = 0;
    std::string last_;
};

}  // namespace velmora
