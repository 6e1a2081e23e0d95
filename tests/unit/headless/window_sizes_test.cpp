// The program's window at the sizes where drawing is most likely to go wrong:
// client areas of one pixel, one row or column, very wide, very tall and very
// large; a frame that leaves no client area at all; and a minimized window.
// Whatever the size, every pass issues all its lines and moves the pen colour
// along the ramp, and the client holds exactly the figure: the same
// lines drawn unclipped on a surface that holds all of them, cropped to the
// client, with black everywhere the figure does not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "figure/drawing_pass.h"
#include "platform/raster/drawing_surface.h"
#include "tests/unit/figure/figure_fixture.h"

namespace {

// The pen after the first and second pass from black (see pen_colour_test).
constexpr TColor kAfterFirstPass = 0x09D16C;
constexpr TColor kAfterSecondPass = 0x4E4220;

// Passes each line on to the window's own surface and keeps a copy.
class Tee : public LineTarget {
 public:
  explicit Tee(LineTarget& next) : next_(next) { lines.reserve(kLinesPerPass); }
  void DrawLine(PixelPoint from, PixelPoint to, PenValue colour) override {
    next_.DrawLine(from, to, colour);
    lines.push_back({from, to, colour});
  }
  std::vector<RecordedLine> lines;

 private:
  LineTarget& next_;
};

class WindowSizesTest : public FigureTest {
 protected:
  // One timer tick on Form1; returns the lines it drew, in order.
  std::vector<RecordedLine> Pass() {
    Tee tee(Host().Surface());
    Form1->Canvas->SetTarget(&tee);
    Form1->Timer1Timer(nullptr);
    Form1->Canvas->SetTarget(Host().CanvasTarget());
    return std::move(tee.lines);
  }

  // The client must equal `lines` drawn on a surface just big enough for all
  // of them, at the same offset, wherever the two overlap, and be black
  // elsewhere. Returns how many client pixels the figure left non-black.
  std::size_t ExpectClientHoldsExactly(const std::vector<RecordedLine>& lines) {
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const RecordedLine& line : lines) {
      for (const PixelPoint p : {line.from, line.to}) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
      }
    }
    // Every line lies inside the box of all end points, so nothing clips here.
    DrawingSurface whole(right - left + 1, bottom - top + 1);
    for (const RecordedLine& line : lines) {
      whole.DrawLine({line.from.x - left, line.from.y - top}, {line.to.x - left, line.to.y - top},
                     line.colour);
    }
    DrawingSurface& client = Host().Surface();
    const std::uint32_t* got = client.Pixels();
    const std::uint32_t* want = whole.Pixels();
    std::size_t mismatches = 0;
    std::size_t painted = 0;
    std::string first;
    for (std::int32_t y = 0; y < client.Height(); ++y) {
      const std::uint32_t* row = got + static_cast<std::ptrdiff_t>(y) * client.Width();
      const bool rowInFigure = y >= top && y <= bottom;
      const std::uint32_t* wantRow =
          rowInFigure ? want + static_cast<std::ptrdiff_t>(y - top) * whole.Width() : nullptr;
      for (std::int32_t x = 0; x < client.Width(); ++x) {
        const bool inFigure = rowInFigure && x >= left && x <= right;
        const std::uint32_t expected = inFigure ? wantRow[x - left] : 0;
        painted += row[x] != 0 ? 1 : 0;
        if (row[x] == expected) continue;
        if (mismatches++ == 0) {
          first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                  "): " + std::to_string(row[x]) + " instead of " + std::to_string(expected);
        }
      }
    }
    EXPECT_EQ(mismatches, 0u) << "first at " << first;
    return painted;
  }
};

struct ClientCase {
  const char* name;
  PixelSize client;
  std::size_t leastPainted;  // a floor well below what the figure paints there
};

void PrintTo(const ClientCase& c, std::ostream* out) {
  *out << "client " << c.client.width << "x" << c.client.height << ", at least " << c.leastPainted
       << " pixels painted";
}

// A window manager's usual frame: borders and a title bar.
constexpr TFrameExtents kFrame{3, 24, 3, 3};

PixelSize OuterFor(PixelSize client, TFrameExtents frame) {
  return {client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
}

class ClientSizes : public WindowSizesTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientSizes, OnePassPaintsExactlyTheFigureAndAdvancesThePen) {
  const ClientCase& c = GetParam();
  BuildWindow(OuterFor(c.client, kFrame), kFrame);
  ASSERT_EQ(Host().Surface().Width(), c.client.width);
  ASSERT_EQ(Host().Surface().Height(), c.client.height);

  const std::vector<RecordedLine> lines = Pass();
  EXPECT_EQ(lines.size(), kLinesPerPass);
  EXPECT_EQ(Form1->Canvas->Pen->Color, kAfterFirstPass);
  EXPECT_GE(ExpectClientHoldsExactly(lines), c.leastPainted);
}

// The figure reaches some 700 pixels from the centre: it crosses the wide and
// tall clients in a band about 1,400 pixels long and lies wholly inside the
// largest. The tiny clients sit a few pixels from the centre, where the last
// steps' coloured lines cross over and over, so none of their pixels is left
// black.
INSTANTIATE_TEST_SUITE_P(Extremes, ClientSizes,
                         ::testing::Values(ClientCase{"1x1", {1, 1}, 1},
                                           ClientCase{"2x1", {2, 1}, 2},
                                           ClientCase{"1x2", {1, 2}, 2},
                                           ClientCase{"16384x64", {16384, 64}, 40000},
                                           ClientCase{"64x16384", {64, 16384}, 40000},
                                           ClientCase{"8192x8192", {8192, 8192}, 400000}),
                         [](const ::testing::TestParamInfo<ClientCase>& param) {
                           return std::string("Client") + param.param.name;
                         });

// A frame that takes the whole window, or more: the client is empty, yet each
// tick is a full pass that moves the pen on.
TEST_F(WindowSizesTest, WithNoClientAreaPassesRunAndDrawNothing) {
  const TFrameExtents frames[] = {{348, 240, 348, 240}, {400, 300, 400, 300}, {696, 0, 0, 0}};
  for (const TFrameExtents& frame : frames) {
    SCOPED_TRACE("frame " + std::to_string(frame.left) + "," + std::to_string(frame.top));
    BuildWindow({696, 480}, frame);
    EXPECT_EQ(Host().Surface().Width() * Host().Surface().Height(), 0);
    EXPECT_EQ(Pass().size(), kLinesPerPass);
    EXPECT_EQ(Form1->Canvas->Pen->Color, kAfterFirstPass);
    EXPECT_EQ(Pass().size(), kLinesPerPass);
    EXPECT_EQ(Form1->Canvas->Pen->Color, kAfterSecondPass);
    EXPECT_TRUE(Host().Surface().TakeDamage().Empty());
    TearDown();
  }
}

// Minimized, the window has no client area but its timer keeps ticking: the
// passes go on and the pen keeps climbing, so once restored the window draws
// in the colours it would have reached anyway.
TEST_F(WindowSizesTest, AMinimizedWindowKeepsRunningPasses) {
  BuildWindow({640, 480});
  // The ramp alone, for the colours the first four passes end on.
  std::vector<TColor> ends;
  for (int pass = 0; pass < 4; ++pass) {
    for (std::int32_t i = 1; i <= kStepsPerPass; ++i) AdvancePenColour(i);
    ends.push_back(Form1->Canvas->Pen->Color);
  }
  Form1->Canvas->Pen->Color = clBlack;

  Pass();
  Host().Surface().TakeDamage();
  Form1->WindowState = TWindowState::wsMinimized;
  Host().SetOuterSize({0, 0});
  for (std::size_t pass = 1; pass < 3; ++pass) {
    EXPECT_EQ(Pass().size(), kLinesPerPass);
    EXPECT_TRUE(Form1->Timer1->Enabled());
    EXPECT_EQ(Form1->Canvas->Pen->Color, ends[pass]) << "pass " << pass + 1;
  }
  EXPECT_TRUE(Host().Surface().TakeDamage().Empty());

  Form1->WindowState = TWindowState::wsMaximized;
  Host().SetOuterSize({640, 480});
  const std::vector<RecordedLine> lines = Pass();
  EXPECT_EQ(Form1->Canvas->Pen->Color, ends[3]);
  EXPECT_EQ(lines.back().colour, ends[3]);
  EXPECT_GT(ExpectClientHoldsExactly(lines), 10000u);
}

}  // namespace
