// The drawing surface under libFuzzer as a window drives it on screen (as
// platform/desktop/desktop_window_host.cpp and a window system's Present(),
// such as platform/x11/x11_window_host.cpp's, do with a display):
// the surface holds back as many lines as on screen and draws in the
// window's framebuffer, or in its own storage with what changed copied out;
// a paced target on a fake clock ends a frame every so many lines and
// finishes it, then shows it on time, late, or with the next; each handler's
// lines are a pass, begun and ended around it. Passes mostly repeat the last
// (screen_input.h), so the pass replay records, follows, learns and paints
// frames from what was learned, and every kind of change sends it back.
//
// Whatever is shown is copied, rectangle by rectangle of the damage handed
// out, to a screen of the fuzzer's own. After every frame shown the screen
// must equal a picture drawn by the fuzzer's own rule (reference_picture.h,
// which shares no code with the engine): a pixel changed outside the damage
// leaves the screen behind the picture, and a pixel painted wrong shows
// either way. At every read, and at the end of every pass, the surface's
// pixels must equal the picture too. And the replay must take over: a
// pass learns every other frame at most, so the third pass in a row of the
// same lines, at the same size and frame length, replays every frame and
// the fourth paints every frame from what was learned, learning nothing. Any
// difference traps; ASan sees any write outside the pixels or into a
// framebuffer the window has let go of.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pacing/paced_target.h"
#include "platform/raster/drawing_surface.h"
#include "reference_picture.h"
#include "screen_input.h"

namespace {

using screen_input::Interlude;
using screen_input::Line;
using screen_input::PassEvent;
using Clock = PaceEnvironment::Clock;

// The pace: one line a microsecond, so that a frame of n lines lasts n
// microseconds, and a line that costs more than that makes frames late.
constexpr double kLinesPerSecond = 1e6;
// Up to this many pixels every frame shown is compared whole; on a larger
// surface, what was painted and what was damaged since the last frame, and
// the whole at every read and pass end.
constexpr std::size_t kWholeComparison = 64 * 64;

[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...) {
  std::fputs("screen_fuzzer: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  __builtin_trap();
}

// The pixel an RGB pen value paints: the pen is 0x00BBGGRR, the pixel
// 0x00RRGGBB.
std::uint32_t RgbPixel(PenValue colour) {
  const auto bits = static_cast<std::uint32_t>(colour);
  return (bits & 0xFFu) << 16 | (bits & 0xFF00u) | (bits >> 16 & 0xFFu);
}

bool Fits16(std::int32_t v) { return v >= -32768 && v <= 32767; }

// What the pass record can hold: every end point within 16 bits.
bool AllRecordable(const std::vector<Line>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const Line& line) {
    return Fits16(line.from.x) && Fits16(line.from.y) && Fits16(line.to.x) && Fits16(line.to.y);
  });
}

bool SameEnds(const std::vector<Line>& a, const std::vector<Line>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Line& x, const Line& y) { return x.from == y.from && x.to == y.to; });
}

// The window: its surface, the framebuffer the surface may draw in, the
// paced target its lines go through, and the screen that what is shown is
// copied to.
class Window final : public PaceEnvironment {
 public:
  Window(DrawingSurface& surface, ReferencePicture& expected)
      : surface_(surface), expected_(expected) {}

  void Start(PixelSize size, bool inFramebuffer, std::uint32_t frameLines) {
    now_ = {};
    inFramebuffer_ = inFramebuffer;
    paced_.emplace(surface_, *this,
                   PaceSettings{kLinesPerSecond, std::chrono::microseconds(frameLines)});
    if (paced_->FrameLines() != frameLines)
      Fail("frames of %u lines, not %u", paced_->FrameLines(), frameLines);
    SetGeometry(size);
  }

  PixelSize Size() const { return {surface_.Width(), surface_.Height()}; }

  void SetFrameLines(std::uint32_t frameLines) {
    paced_->SetFrameInterval(std::chrono::microseconds(frameLines));
    if (paced_->FrameLines() != frameLines)
      Fail("frames of %u lines, not %u", paced_->FrameLines(), frameLines);
  }

  // A new client size: the surface takes it and starts black, the
  // framebuffer is made anew at that size, and the whole is shown.
  void SetGeometry(PixelSize size) {
    surface_.Resize(size.width, size.height);
    expected_.Resize(size);
    screen_.assign(expected_.Area(), 0);
    MakeFramebuffer();
    PresentAll();
  }

  // The whole window black, in the same framebuffer.
  void Erase() {
    surface_.Resize(surface_.Width(), surface_.Height());
    expected_.Resize(Size());
    if (inFramebuffer_) surface_.DrawIn(framebuffer_.get());
    PresentAll();
  }

  void Interlude(const screen_input::Interlude& interlude, const std::vector<Line>& lines) {
    switch (interlude.kind) {
      case Interlude::Kind::kResize:
        return SetGeometry(interlude.size);
      case Interlude::Kind::kErase:
        return Erase();
      case Interlude::Kind::kNewFramebuffer:
        // The surface leaves the old one before it goes.
        surface_.DrawInOwnStorage();
        return MakeFramebuffer();
      case Interlude::Kind::kLeaveFramebuffer:
        surface_.DrawInOwnStorage();
        inFramebuffer_ = false;
        return;
      case Interlude::Kind::kEnterFramebuffer:
        inFramebuffer_ = true;
        surface_.DrawIn(framebuffer_.get());
        return PresentAll();
      case Interlude::Kind::kPresentAll:
        return PresentAll();
      case Interlude::Kind::kLinesOutsideAPass:
        for (std::size_t i = 0; i < std::min(interlude.lines, lines.size()); ++i) Draw(lines[i]);
        return;
    }
  }

  // One handler's pass, as the window runs it; the replay's counts.
  PassReplay::Counts Pass(const std::vector<Line>& lines, std::vector<PassEvent>& events,
                          Clock::duration costPerLine) {
    std::stable_sort(events.begin(), events.end(),
                     [](const PassEvent& a, const PassEvent& b) { return a.line < b.line; });
    auto event = events.begin();
    surface_.BeginPass();
    paced_->BeginHandler();
    for (std::size_t i = 0; i <= lines.size(); ++i) {
      for (; event != events.end() && event->line == i; ++event) Happen(*event);
      if (i == lines.size()) break;
      Draw(lines[i]);
      now_ += costPerLine;
    }
    paced_->EndHandler();
    surface_.EndPass();
    surface_.Flush();
    CheckStorage("at the pass's end");
    return *surface_.ReplayCounts();
  }

 private:
  void Draw(const Line& line) {
    expected_.Draw(line.from, line.to, RgbPixel(line.colour));
    paced_->DrawLine(line.from, line.to, line.colour);
  }

  void Happen(const PassEvent& event) {
    switch (event.kind) {
      case PassEvent::Kind::kStall:
        now_ += event.stall;
        return;
      case PassEvent::Kind::kResize:
        return SetGeometry(event.size);
      case PassEvent::Kind::kRead:
        surface_.Flush();
        return CheckStorage("at a read");
    }
  }

  // A framebuffer of the surface's size, filled with what a fresh one might
  // hold; the surface draws in it if the window does. The old one is freed
  // (ASan then sees any use of it).
  void MakeFramebuffer() {
    framebuffer_ = std::make_unique<std::uint32_t[]>(std::max<std::size_t>(expected_.Area(), 1));
    std::fill_n(framebuffer_.get(), expected_.Area(), 0xA5C3E1F0u);
    if (inFramebuffer_) surface_.DrawIn(framebuffer_.get());
  }

  // The pixels the surface draws in, read as the window reads them (which
  // completes whatever is held back): the framebuffer, while it draws there.
  const std::uint32_t* Storage() {
    const std::uint32_t* const pixels = surface_.Pixels();
    if (inFramebuffer_ && pixels != framebuffer_.get()) Fail("the surface left the framebuffer");
    return pixels;
  }

  void PresentAll() {
    surface_.TakeDamage();
    bands_.clear();
    if (!expected_.Area()) return;
    bands_.push_back({0, 0, surface_.Width(), surface_.Height()});
    Present(bands_);
  }

  // Copies `rects` of what the surface draws in to the screen.
  void Present(const std::vector<PixelRect>& rects) {
    const std::uint32_t* const source = Storage();
    const std::int32_t width = surface_.Width();
    for (const PixelRect& rect : rects) {
      if (rect.Empty() || rect.left < 0 || rect.top < 0 || rect.right > width ||
          rect.bottom > surface_.Height()) {
        Fail("damage [%d,%d)x[%d,%d) outside the %dx%d surface", rect.left, rect.right, rect.top,
             rect.bottom, width, surface_.Height());
      }
      for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        std::copy(source + row + rect.left, source + row + rect.right,
                  screen_.data() + row + rect.left);
      }
    }
    CheckScreen(rects);
  }

  // PaceEnvironment
  Clock::time_point Now() override { return now_; }
  void SleepUntil(Clock::time_point when) override { now_ = std::max(now_, when); }
  void FinishFrame() override { surface_.Flush(); }
  void PresentFrame() override {
    surface_.TakeDamageRects(bands_);
    std::erase_if(bands_, [](const PixelRect& rect) { return rect.Empty(); });
    Present(bands_);
  }

  // The screen against the picture, after a frame is shown.
  void CheckScreen(const std::vector<PixelRect>& damage) {
    const PixelRect painted = expected_.TakePainted();
    if (expected_.Area() <= kWholeComparison) {
      Compare(screen_.data(), {0, 0, surface_.Width(), surface_.Height()}, "on screen");
      return;
    }
    Compare(screen_.data(), painted, "on screen, where painted");
    for (const PixelRect& rect : damage) Compare(screen_.data(), rect, "on screen, where damaged");
  }

  void CheckStorage(const char* when) {
    Compare(Storage(), {0, 0, surface_.Width(), surface_.Height()}, when);
  }

  void Compare(const std::uint32_t* pixels, const PixelRect& area, const char* where) {
    if (surface_.Width() != expected_.Width() || surface_.Height() != expected_.Height())
      Fail("size %dx%d, expected %dx%d", surface_.Width(), surface_.Height(), expected_.Width(),
           expected_.Height());
    const auto width = static_cast<std::size_t>(expected_.Width());
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * width;
      const std::uint32_t* got = pixels + row;
      const std::uint32_t* want = expected_.Pixels() + row;
      const auto [g, w] = std::mismatch(got + area.left, got + area.right, want + area.left);
      if (g != got + area.right) {
        Fail("pixel (%td, %d) %s: 0x%08x, expected 0x%08x", g - got, y, where, *g, *w);
      }
    }
  }

  DrawingSurface& surface_;
  ReferencePicture& expected_;
  std::optional<PacedLineTarget> paced_;
  Clock::time_point now_{};
  bool inFramebuffer_ = true;
  std::unique_ptr<std::uint32_t[]> framebuffer_;
  std::vector<std::uint32_t> screen_;
  std::vector<PixelRect> bands_;
};

Clock::duration PickCostPerLine(FuzzedDataProvider& in) {
  // The pace is 1000 ns a line: below it frames wait for their time, above
  // it every frame is late.
  const std::int64_t costs[] = {0, 0, 0, 400, 990, 1010, 2500};
  const auto kind = in.ConsumeIntegralInRange<std::size_t>(0, std::size(costs));
  const std::int64_t nanoseconds =
      kind < std::size(costs) ? costs[kind] : in.ConsumeIntegralInRange<std::int64_t>(0, 5000);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

// As in surface_fuzzer.cpp, large shadow regions are cleared with a memset
// rather than mapped anew. And a smaller quarantine: a pass learns each of
// its frames into a buffer of 64 KB or more, hundreds an input, and with
// the usual 256 MB of freed memory held back every one of them would be
// fresh memory, faulted in page by page. 32 MB still holds everything an
// input frees, so a use after free within one is still seen.
extern "C" const char* __asan_default_options() {
  return "clear_shadow_mmap_threshold=1073741824:quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One surface serves every input, as in surface_fuzzer.cpp: a resized
  // surface is as a new one (the pass replay forgets all it had).
  static DrawingSurface surface(0, 0, DrawingSurface::kHeldLinesOnScreen);
  static ReferencePicture expected(PixelSize{});
  static Window window(surface, expected);
  FuzzedDataProvider in(data, size);

  std::uint32_t frameLines = screen_input::PickFrameLines(in);
  window.Start(screen_input::PickSize(in), in.ConsumeIntegral<std::uint8_t>() < 224, frameLines);
  std::vector<Line> lines;
  const int groups = in.ConsumeIntegralInRange<int>(1, 4);
  for (int group = 0; group < groups; ++group) screen_input::AddLines(in, window.Size(), lines);

  // Passes in a row of the same lines at the same size and frame length,
  // with nothing in or between them that starts the record afresh or moves
  // a cut.
  int steadyPasses = 0;
  std::vector<Line> lastLines;
  const int passes = in.ConsumeIntegralInRange<int>(1, screen_input::kMostPasses);
  for (int pass = 0; pass < passes; ++pass) {
    bool steady = pass > 0;
    if (pass > 0) {
      for (int i = in.ConsumeIntegralInRange<int>(0, 3) - 1; i > 0; --i) {
        const Interlude interlude = screen_input::PickInterlude(in, window.Size());
        if (interlude.kind == Interlude::Kind::kResize || interlude.kind == Interlude::Kind::kErase)
          steady = false;
        window.Interlude(interlude, lines);
      }
      for (int i = in.ConsumeIntegralInRange<int>(0, 4) - 1; i > 0; --i)
        screen_input::EditLines(in, window.Size(), lines);
      if (in.ConsumeIntegral<std::uint8_t>() < 24) {
        const std::uint32_t next = screen_input::PickFrameLines(in);
        steady = steady && next == frameLines;
        frameLines = next;
        window.SetFrameLines(frameLines);
      }
    }
    std::vector<PassEvent> events;
    const Clock::duration costPerLine = PickCostPerLine(in);
    bool disturbed = false;
    for (int i = in.ConsumeIntegralInRange<int>(0, 5) - 2; i > 0; --i) {
      events.push_back(screen_input::PickPassEvent(in, lines.size(), window.Size()));
      disturbed = disturbed || events.back().kind != PassEvent::Kind::kStall;
    }
    steady = steady && !disturbed && SameEnds(lines, lastLines);
    steadyPasses = steady ? steadyPasses + 1 : 1;

    const PassReplay::Counts counts = window.Pass(lines, events, costPerLine);
    // Frames end by count, late or not: the same lines cut at the same
    // places. The first pass of a row records and learns every other frame
    // as it does, and the second learns the rest. But a first pass that
    // followed an older record up to where its lines differ can leave two
    // frames in a row unlearned there (one the older passes had not learned
    // yet, one drawn as it came), and a pass learns every other frame at
    // most: the third then learns the last and replays every frame, and
    // from the fourth, all were learned.
    const std::size_t frames = (lines.size() + frameLines - 1) / frameLines;
    if (steadyPasses >= 3 && AllRecordable(lines)) {
      if (counts.framesReplayed != frames)
        Fail("pass %d of the same lines replayed %zu of %zu frames", steadyPasses,
             counts.framesReplayed, frames);
      if (steadyPasses >= 4 && counts.framesLearned != 0)
        Fail("pass %d of the same lines learned %zu frames again", steadyPasses,
             counts.framesLearned);
    }
    // A pass resized in the middle has the rest unrecorded, and one read in
    // the middle of a frame has a cut there that the next pass will not
    // have: the pass after either starts a new row.
    if (disturbed) steadyPasses = 0;
    lastLines = lines;
  }
  return 0;
}
