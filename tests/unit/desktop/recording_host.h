// A desktop window host whose display only records what it is asked to
// show, and the surface's pixels at that moment.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop/desktop_window_host.h"

class RecordingHost final : public DesktopWindowHost {
 public:
  using DesktopWindowHost::Erase;
  using DesktopWindowHost::PresentAll;
  using DesktopWindowHost::SetGeometry;
  using DesktopWindowHost::Surface;

  void Show() override {}
  void Close() override {}

  struct Shown {
    std::vector<PixelRect> rects;
    // The surface's pixels when they were shown.
    std::vector<std::uint32_t> pixels;
  };
  std::vector<Shown> shown;
  // What DisplayEndsHandler() says.
  bool displayEndsHandler = false;

  // Every pixel that differs between the picture shown last and `pixels`
  // lies in a rectangle shown since.
  bool ShowsEveryChange(const std::vector<std::uint32_t>& before) const {
    if (shown.empty()) return false;
    const std::vector<std::uint32_t>& after = shown.back().pixels;
    const std::int32_t width = ClientSize().width;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (before[i] == after[i]) continue;
      const auto x = static_cast<std::int32_t>(i % static_cast<std::size_t>(width));
      const auto y = static_cast<std::int32_t>(i / static_cast<std::size_t>(width));
      bool covered = false;
      for (const Shown& frame : shown) {
        for (const PixelRect& r : frame.rects) {
          covered = covered || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
        }
      }
      if (!covered) return false;
    }
    return true;
  }

 protected:
  bool DisplayEndsHandler() override { return displayEndsHandler; }
  void Present(std::vector<PixelRect>& rects) override {
    const std::uint32_t* pixels = Surface().Pixels();
    const auto count = static_cast<std::size_t>(ClientSize().width) *
                       static_cast<std::size_t>(ClientSize().height);
    shown.push_back({rects, std::vector<std::uint32_t>(pixels, pixels + count)});
  }
};
