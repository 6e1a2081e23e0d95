// The desktop window host, with a display that only records: a new size is
// shown whole and black, the outer size counts the frame, a handler's lines
// are all shown by its end, an erase blackens what was drawn, and an end
// signal abandons a handler at its next frame.
#include "platform/desktop/desktop_window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/components/application.h"
#include "platform/desktop/message_loop.h"
#include "platform/saver/end_signals.h"
#include "recording_host.h"

namespace {

constexpr PenValue kWhite = 0x00FFFFFF;

bool AllBlack(const std::vector<std::uint32_t>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

void DrawStar(LineTarget& target, std::int32_t size) {
  for (std::int32_t i = 0; i < size; i += 3) {
    target.DrawLine({0, i}, {size - 1, size - 1 - i}, static_cast<PenValue>(0x00FF8040 + i));
  }
}

struct GeometryCase {
  std::string name;
  PixelSize client;
  TFrameExtents frame;
  PixelSize outer;
};

class HostGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(HostGeometryTest, ANewSizeIsShownWholeAndBlackAndTheOuterSizeCountsTheFrame) {
  const GeometryCase& c = GetParam();
  RecordingHost host;
  host.SetGeometry({40, 30}, {});
  DrawStar(*host.CanvasTarget(), 30);
  host.PresentAll();
  host.shown.clear();

  host.SetGeometry(c.client, c.frame);
  EXPECT_EQ(host.OuterSize(), c.outer);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].rects, std::vector<PixelRect>({{0, 0, c.client.width, c.client.height}}));
  EXPECT_TRUE(AllBlack(host.shown[0].pixels));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HostGeometryTest,
    testing::Values(GeometryCase{"Wider", {50, 30}, {}, {50, 30}},
                    GeometryCase{"Shorter", {40, 10}, {}, {40, 10}},
                    GeometryCase{"OnePixel", {1, 1}, {}, {1, 1}},
                    GeometryCase{"Framed", {690, 455}, {3, 22, 3, 3}, {696, 480}},
                    GeometryCase{"LopsidedFrame", {10, 20}, {1, 2, 4, 8}, {15, 30}}),
    [](const testing::TestParamInfo<GeometryCase>& param) { return param.param.name; });

TEST(HostGeometry, TheSameSizeAgainKeepsThePictureAndShowsNothing) {
  RecordingHost host;
  host.SetGeometry({40, 30}, {});
  DrawStar(*host.CanvasTarget(), 30);
  host.PresentAll();
  const std::vector<std::uint32_t> picture = host.shown.back().pixels;
  ASSERT_FALSE(AllBlack(picture));
  host.shown.clear();

  host.SetGeometry({40, 30}, {2, 20, 2, 2});  // the frame alone changed
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(host.OuterSize(), (PixelSize{44, 52}));
  host.PresentAll();
  EXPECT_EQ(host.shown.back().pixels, picture);
}

TEST(HostGeometry, NoClientAreaShowsNothing) {
  RecordingHost host;
  host.SetGeometry({0, 0}, {4, 4, 4, 4});
  EXPECT_EQ(host.OuterSize(), (PixelSize{8, 8}));
  host.PresentAll();
  for (const auto& shown : host.shown) EXPECT_TRUE(shown.rects.empty());
}

TEST(HostDrawing, AHandlersLinesAreAllShownByItsEnd) {
  RecordingHost host;
  host.SetGeometry({64, 48}, {});
  const std::vector<std::uint32_t> before = host.shown.back().pixels;
  host.shown.clear();
  host.BeginHandler();
  DrawStar(*host.CanvasTarget(), 48);
  host.EndHandler();
  ASSERT_FALSE(host.shown.empty());
  EXPECT_FALSE(AllBlack(host.shown.back().pixels));
  EXPECT_TRUE(host.ShowsEveryChange(before));
  for (const auto& shown : host.shown) {
    for (const PixelRect& rect : shown.rects) EXPECT_FALSE(rect.Empty());
  }
}

TEST(HostDrawing, EraseShowsTheWholeWindowBlack) {
  RecordingHost host;
  host.SetGeometry({64, 48}, {});
  host.BeginHandler();
  DrawStar(*host.CanvasTarget(), 48);
  host.EndHandler();
  ASSERT_FALSE(AllBlack(host.shown.back().pixels));
  host.shown.clear();
  host.Erase();
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].rects, std::vector<PixelRect>({{0, 0, 64, 48}}));
  EXPECT_TRUE(AllBlack(host.shown[0].pixels));
}

// A display with nothing to say, for a loop that only runs handlers.
struct NoEvents final : DisplayEvents {
  int Descriptor() const override { return -1; }
  bool DispatchOne(MessageLoop&, TApplication&) override { return false; }
  bool PrepareToSleep() override { return true; }
  bool EndedFromOutside() const override { return false; }
};

// In a child process, since the note of an end signal cannot be taken back:
// 0 when a handler drawing after the signal is abandoned, the application
// terminated, and nothing of what it drew after the next frame shown.
int AbandonedAfterEndSignal() {
  WatchEndSignals();
  RecordingHost host;
  host.SetGeometry({64, 48}, {});
  NoEvents display;
  MessageLoop loop(display);
  loop.AddHost(host);
  TApplication application;
  std::size_t linesAfterSignal = 0;
  loop.RunHandler(application, [&] {
    std::raise(SIGTERM);
    // A whole pass would take a second; the signal stops it at the first frame.
    for (int i = 0; i < 900'000; ++i) {
      host.CanvasTarget()->DrawLine({0, i % 48}, {63, 47 - i % 48}, kWhite);
      ++linesAfterSignal;
    }
  });
  return application.Terminated() && linesAfterSignal < 900'000 ? 0 : 1;
}

TEST(HostEndSignal, AbandonsTheHandlerAtItsNextFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AbandonedAfterEndSignal()), testing::ExitedWithCode(0), "");
}

TEST(HostDisplayEndsHandler, AbandonsTheHandlerAtItsNextFrameAndShowsNothingMore) {
  RecordingHost host;
  host.SetGeometry({64, 48}, {});
  NoEvents display;
  MessageLoop loop(display);
  loop.AddHost(host);
  TApplication application;
  std::size_t lines = 0;
  std::size_t shownWhenLost = 0;
  loop.RunHandler(application, [&] {
    for (int i = 0; i < 900'000; ++i) {
      if (i == 1000) {
        host.displayEndsHandler = true;
        shownWhenLost = host.shown.size();
      }
      host.CanvasTarget()->DrawLine({0, i % 48}, {63, 47 - i % 48}, kWhite);
      ++lines;
    }
  });
  EXPECT_TRUE(application.Terminated());
  EXPECT_LT(lines, 900'000u);
  EXPECT_EQ(host.shown.size(), shownWhenLost);
}

struct RateCase {
  std::string name;
  double rate;
  std::chrono::nanoseconds interval;
};

class FrameIntervalTest : public testing::TestWithParam<RateCase> {};

// Every refresh (no rate taken is above 240 Hz): the rate's period.
TEST_P(FrameIntervalTest, IsTheRatesPeriodWithin24To240HzAnd60HzOtherwise) {
  const auto interval =
      std::chrono::duration_cast<std::chrono::nanoseconds>(FrameIntervalFor(GetParam().rate, 240));
  EXPECT_NEAR(static_cast<double>(interval.count()),
              static_cast<double>(GetParam().interval.count()), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, FrameIntervalTest,
    testing::Values(RateCase{"SixtyHertz", 60, std::chrono::nanoseconds(16'666'667)},
                    RateCase{"FractionalRate", 59.94, std::chrono::nanoseconds(16'683'350)},
                    RateCase{"LowestTaken", 24, std::chrono::nanoseconds(41'666'667)},
                    RateCase{"HighestTaken", 240, std::chrono::nanoseconds(4'166'667)},
                    RateCase{"Unknown", 0, std::chrono::nanoseconds(16'666'667)},
                    RateCase{"TooLow", 23.9, std::chrono::nanoseconds(16'666'667)},
                    RateCase{"TooHigh", 500, std::chrono::nanoseconds(16'666'667)},
                    RateCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(),
                             std::chrono::nanoseconds(16'666'667)}),
    [](const testing::TestParamInfo<RateCase>& param) { return param.param.name; });

// Frames at most 30 a second, the windows' rate: whole refreshes, the
// fewest that last 1/30 s.
TEST(FrameIntervalTest, AtMostSoManyFramesASecondIsWholeRefreshes) {
  const struct {
    double rate;
    std::chrono::nanoseconds interval;
  } cases[] = {
      {60, std::chrono::nanoseconds(33'333'333)},     // every other refresh
      {59.94, std::chrono::nanoseconds(33'366'700)},  // the same, a hair slower
      {60.0001, std::chrono::nanoseconds(33'333'278)},
      {144, std::chrono::nanoseconds(34'722'222)},  // every fifth: 28.8 frames a second
      {75, std::chrono::nanoseconds(40'000'000)},   // every third, as every second is too often
      {30, std::chrono::nanoseconds(33'333'333)},   // every refresh
      {24, std::chrono::nanoseconds(41'666'667)},   // slower than 30 a second: every refresh
      {0, std::chrono::nanoseconds(33'333'333)},    // unknown: 60 Hz, every other refresh
  };
  for (const auto& c : cases) {
    const auto interval =
        std::chrono::duration_cast<std::chrono::nanoseconds>(FrameIntervalFor(c.rate));
    EXPECT_NEAR(static_cast<double>(interval.count()), static_cast<double>(c.interval.count()), 1.0)
        << c.rate << " Hz";
  }
}

}  // namespace
