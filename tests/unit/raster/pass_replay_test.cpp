// Tests of pass replay: a surface told where passes begin and end holds, at
// every cut, exactly the pixels and damage of a surface that draws the same
// lines one by one with no passes at all. Synthetic passes repeat a fixed
// sequence of lines and cuts pass after pass, in colours that change from
// pass to pass; each case changes one pass in one way (a line, a cut that
// comes late, early, twice or not at all, a pass that ends early or goes on
// longer, a line whose ends do not fit 16 bits, a resize between passes, in
// the middle of one or right after a cut) and the passes after it repeat the
// changed one. The replay must also actually happen: the third pass and
// the last paint every frame from what the two before learned, and the
// changed pass every frame before the
// change (a pass with a line that does not fit the record only ever up to
// that line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/raster/drawing_surface.h"
#include "platform/raster/pass_record.h"
#include "tests/unit/raster/random_line.h"
#include "tests/unit/raster/raster_printing.h"

namespace {

struct Line {
  PixelPoint from;
  PixelPoint to;
};

// A pass: its lines, and the line counts at which the surface is flushed
// (increasing; a count given twice is a second flush with nothing new).
struct Pass {
  std::vector<Line> lines;
  std::vector<std::size_t> flushes;
  std::size_t Cuts() const {
    std::size_t cuts = 0;
    for (std::size_t i = 0; i < flushes.size(); ++i) {
      if (flushes[i] > (i == 0 ? 0 : flushes[i - 1])) ++cuts;
    }
    return cuts;
  }
};

constexpr std::size_t kLinesPerPass = 6000;
constexpr std::size_t kLinesPerFrame = 500;

// Lines about a width x height surface, all ends within 16 bits: most near
// it, many of them repeated soon after or a step aside from an earlier one,
// some longer than the batch holds.
Pass MakePass(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  LineMaker maker(seed);
  std::vector<Line> pool;
  for (int i = 0; i < 400; ++i) {
    const auto near = [&] {
      return PixelPoint{maker.Uniform(-width / 2 - 3, width + width / 2 + 3),
                        maker.Uniform(-height / 2 - 3, height + height / 2 + 3)};
    };
    if (i % 50 == 7) {
      // Clipped, but counted to a far end: too long for the batch.
      pool.push_back({{maker.Uniform(-30000, -20000), maker.Uniform(0, height)},
                      {maker.Uniform(20000, 30000), maker.Uniform(0, height)}});
    } else if (i > 0 && maker.Uniform(0, 2) == 0) {
      Line line = pool[static_cast<std::size_t>(maker.Uniform(0, i - 1))];
      line.to = {line.to.x + maker.Uniform(-1, 1), line.to.y + maker.Uniform(-1, 1)};
      pool.push_back(line);
    } else {
      pool.push_back({near(), near()});
    }
  }
  Pass pass;
  for (std::size_t i = 0; i < kLinesPerPass; ++i) {
    // Half the lines repeat one of the last few: the figure redraws most of
    // its lines at the next step.
    if (i >= 10 && maker.Uniform(0, 1) == 0) {
      pass.lines.push_back(pass.lines[i - static_cast<std::size_t>(maker.Uniform(1, 10))]);
    } else {
      pass.lines.push_back(pool[static_cast<std::size_t>(maker.Uniform(0, 399))]);
    }
  }
  for (std::size_t cut = kLinesPerFrame; cut <= kLinesPerPass; cut += kLinesPerFrame) {
    pass.flushes.push_back(cut);
    // Presenting after finishing a frame flushes again, with nothing new.
    if (cut % (3 * kLinesPerFrame) == 0) pass.flushes.push_back(cut);
  }
  return pass;
}

// The colour of a line in a pass: different in every pass, palette entries
// among them.
PenValue ColourOf(std::size_t pass, std::size_t line) {
  if (line % 97 == 5) return static_cast<PenValue>(0x01000000 + (pass + line) % 20);
  return static_cast<PenValue>((pass * 0x2F1B3u + line * 0x10101u) & 0xFFFFFFu);
}

enum class Change {
  kNone,
  kLine,           // one line moved
  kLateCut,        // a cut 40 lines later than before
  kEarlyCut,       // a cut 40 lines earlier
  kExtraCut,       // a cut in the middle of a frame
  kMissingCut,     // two frames drawn as one
  kEndsEarly,      // the pass stops in the middle of a frame
  kLonger,         // the pass goes on past its end, into another frame
  kFarLine,        // a line whose ends do not fit 16 bits
  kResizeBetween,  // the surface takes another size before the pass
  kResizeMidPass,  // and in the middle of it
  kResizeAtCut     // and right after a frame is cut
};

// How the surface under test is cut at each flush of a pass.
struct ReplayCase {
  const char* name;
  std::int32_t width;
  std::int32_t height;
  Change change;
  // The frame of the changed pass where the change comes.
  std::size_t frame;
  // Frames of the record painted from what was learned in the changed
  // pass: those before the change, be it a line or a cut.
  std::size_t replayed;
};

void PrintTo(const ReplayCase& c, std::ostream* out) {
  *out << c.name << " at " << c.width << "x" << c.height << ", frame " << c.frame;
}

std::string CaseName(const testing::TestParamInfo<ReplayCase>& param) {
  return std::string(param.param.name) + "_" + std::to_string(param.param.width) + "x" +
         std::to_string(param.param.height);
}

// The pass with the change made in frame `frame`.
Pass Changed(const Pass& base, Change change, std::size_t frame) {
  Pass pass = base;
  const std::size_t middle = frame * kLinesPerFrame + kLinesPerFrame / 2;
  // The first flush at frame `frame`'s end.
  const auto firstFlushOfFrame = [&] {
    std::size_t flush = 0;
    while (pass.flushes[flush] < (frame + 1) * kLinesPerFrame) ++flush;
    return flush;
  };
  const std::size_t cut = change == Change::kLateCut || change == Change::kEarlyCut ||
                                  change == Change::kExtraCut || change == Change::kMissingCut
                              ? firstFlushOfFrame()
                              : 0;
  switch (change) {
    case Change::kLine:
      pass.lines[middle].to.x += 1;
      break;
    case Change::kLateCut:
      pass.flushes[cut] += 40;
      if (cut + 1 < pass.flushes.size() && pass.flushes[cut + 1] < pass.flushes[cut]) {
        pass.flushes[cut + 1] = pass.flushes[cut];
      }
      break;
    case Change::kEarlyCut:
      pass.flushes[cut] -= 40;
      break;
    case Change::kExtraCut:
      pass.flushes.insert(pass.flushes.begin() + static_cast<std::ptrdiff_t>(cut), middle);
      break;
    case Change::kMissingCut:
      pass.flushes.erase(pass.flushes.begin() + static_cast<std::ptrdiff_t>(cut));
      break;
    case Change::kEndsEarly:
      pass.lines.resize(middle);
      while (!pass.flushes.empty() && pass.flushes.back() > middle) pass.flushes.pop_back();
      break;
    case Change::kLonger:
      for (std::size_t i = 0; i < kLinesPerFrame; ++i) pass.lines.push_back(base.lines[i]);
      pass.flushes.push_back(pass.lines.size());
      break;
    case Change::kFarLine:
      pass.lines[middle].to = {std::numeric_limits<std::int32_t>::max() - 5,
                               pass.lines[middle].to.y};
      break;
    default:
      break;
  }
  return pass;
}

// The surface under test, which is told about passes, and its reference.
class ReplayTwins {
 public:
  ReplayTwins(std::int32_t width, std::int32_t height)
      : replayed_(width, height), plain_(width, height) {}

  void Resize(std::int32_t width, std::int32_t height) {
    replayed_.Resize(width, height);
    plain_.Resize(width, height);
  }

  // Draws the pass (`number` gives its colours) and compares the two
  // surfaces at every flush, and at the end; a resize to `resizeTo` comes
  // after `resizeAfter` lines when that is given.
  void Run(const Pass& pass, std::size_t number, std::size_t resizeAfter = SIZE_MAX,
           PixelSize resizeTo = {}) {
    replayed_.BeginPass();
    std::size_t flush = 0;
    for (std::size_t line = 0; line <= pass.lines.size(); ++line) {
      while (flush < pass.flushes.size() && pass.flushes[flush] == line) {
        plain_.Flush();
        replayed_.Flush();
        ExpectSame(number, flush);
        ++flush;
      }
      if (line == resizeAfter) Resize(resizeTo.width, resizeTo.height);
      if (line == pass.lines.size()) break;
      const PenValue colour = ColourOf(number, line);
      replayed_.DrawLine(pass.lines[line].from, pass.lines[line].to, colour);
      plain_.DrawLine(pass.lines[line].from, pass.lines[line].to, colour);
    }
    replayed_.EndPass();
    ExpectSame(number, flush);
  }

  const PassReplay::Counts& Counts() const { return *replayed_.ReplayCounts(); }

 private:
  void ExpectSame(std::size_t pass, std::size_t flush) {
    ASSERT_EQ(replayed_.TakeDamage(), plain_.TakeDamage())
        << "damage, pass " << pass << ", flush " << flush;
    const std::size_t area =
        static_cast<std::size_t>(plain_.Width()) * static_cast<std::size_t>(plain_.Height());
    const std::uint32_t* got = replayed_.Pixels();
    const std::uint32_t* want = plain_.Pixels();
    for (std::size_t i = 0; i < area; ++i) {
      ASSERT_EQ(got[i], want[i]) << "pixel (" << i % static_cast<std::size_t>(plain_.Width()) << ","
                                 << i / static_cast<std::size_t>(plain_.Width()) << "), pass "
                                 << pass << ", flush " << flush;
    }
  }

  DrawingSurface replayed_;
  DrawingSurface plain_;
};

class PassReplayCases : public testing::TestWithParam<ReplayCase> {};

TEST_P(PassReplayCases, EveryCutHoldsTheLinesDrawnOneByOne) {
  const ReplayCase& c = GetParam();
  const Pass base = MakePass(c.width, c.height, static_cast<std::uint32_t>(c.width + c.height));
  ReplayTwins twins(c.width, c.height);
  std::size_t number = 0;
  // Recorded and every other frame learned, the rest learned, replayed.
  for (int i = 0; i < 3; ++i) {
    twins.Run(base, ++number);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(twins.Counts().framesLearned, 0u);
  EXPECT_EQ(twins.Counts().framesReplayed, base.Cuts());
  EXPECT_GT(twins.Counts().survivorsPainted, 0u);

  const Pass changed = Changed(base, c.change, c.frame);
  const PixelSize other{c.width / 2 + 3, c.height + 5};
  if (c.change == Change::kResizeBetween) twins.Resize(other.width, other.height);
  const std::size_t resizeAfter =
      c.change == Change::kResizeMidPass ? c.frame * kLinesPerFrame + 123
      : c.change == Change::kResizeAtCut ? (c.frame + 1) * kLinesPerFrame
                                         : SIZE_MAX;
  twins.Run(changed, ++number, resizeAfter, other);
  if (HasFatalFailure()) return;
  const bool resized = c.change == Change::kResizeBetween || c.change == Change::kResizeMidPass ||
                       c.change == Change::kResizeAtCut;
  // The frames before the change painted from what was learned; after it,
  // recorded, every other one learned as it is.
  EXPECT_EQ(twins.Counts().framesReplayed - twins.Counts().framesLearned, c.replayed);
  EXPECT_LE(2 * twins.Counts().framesLearned, changed.Cuts() - c.replayed + 1);

  // The changed pass again: recorded (after a resize), learned from the
  // change on in two passes, replayed whole.
  for (int i = resized ? 0 : 1; i < 4; ++i) {
    twins.Run(changed, ++number);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(twins.Counts().framesLearned, 0u);
  // A line that cannot be recorded ends the record: the frames after it
  // are drawn as they come.
  EXPECT_EQ(twins.Counts().framesReplayed, c.change == Change::kFarLine ? c.frame : changed.Cuts());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PassReplayCases,
    testing::Values(ReplayCase{"Unchanged", 64, 48, Change::kNone, 12, 12},
                    ReplayCase{"Line", 64, 48, Change::kLine, 3, 3},
                    ReplayCase{"LineInFirstFrame", 61, 37, Change::kLine, 0, 0},
                    ReplayCase{"LateCut", 64, 48, Change::kLateCut, 4, 4},
                    ReplayCase{"EarlyCut", 64, 48, Change::kEarlyCut, 2, 2},
                    ReplayCase{"ExtraCut", 64, 48, Change::kExtraCut, 5, 5},
                    ReplayCase{"MissingCut", 61, 37, Change::kMissingCut, 7, 7},
                    ReplayCase{"MissingFirstCut", 64, 48, Change::kMissingCut, 0, 0},
                    ReplayCase{"EndsEarly", 64, 48, Change::kEndsEarly, 6, 6},
                    ReplayCase{"Longer", 64, 48, Change::kLonger, 12, 12},
                    ReplayCase{"FarLine", 64, 48, Change::kFarLine, 8, 8},
                    ReplayCase{"ResizeBetween", 64, 48, Change::kResizeBetween, 0, 0},
                    ReplayCase{"ResizeMidPass", 64, 48, Change::kResizeMidPass, 5, 5},
                    // A resize right after a cut.
                    ReplayCase{"ResizeAtCut", 64, 48, Change::kResizeAtCut, 3, 4},
                    // Rows too long for bands: every line painted as it comes.
                    ReplayCase{"LongRows", 9000, 3, Change::kLateCut, 2, 2},
                    ReplayCase{"OneColumn", 1, 40, Change::kLine, 1, 1}),
    CaseName);

// A pass cut in other places than the record from its first frame on
// (every frame twice as long): its first frame is drawn as it comes, and
// from there it is recorded anew, every other frame after the first
// learned as it is; the next pass learns the rest, and the one after that
// paints every frame from what was learned.
TEST(PassReplay, APassCutElsewhereFromTheStartIsLearnedAnew) {
  const Pass base = MakePass(64, 48, 5);
  Pass doubled = base;
  doubled.flushes.clear();
  for (std::size_t cut = 2 * kLinesPerFrame; cut <= kLinesPerPass; cut += 2 * kLinesPerFrame) {
    doubled.flushes.push_back(cut);
  }
  ReplayTwins twins(64, 48);
  twins.Run(base, 1);
  twins.Run(doubled, 2);
  if (HasFatalFailure()) return;
  EXPECT_EQ(twins.Counts().framesLearned, doubled.Cuts() / 2);
  EXPECT_EQ(twins.Counts().framesReplayed, doubled.Cuts() / 2);
  twins.Run(doubled, 3);
  if (HasFatalFailure()) return;
  EXPECT_EQ(twins.Counts().framesLearned, (doubled.Cuts() + 1) / 2);
  EXPECT_EQ(twins.Counts().framesReplayed, doubled.Cuts());
  twins.Run(doubled, 4);
  if (HasFatalFailure()) return;
  EXPECT_EQ(twins.Counts().framesLearned, 0u);
  EXPECT_EQ(twins.Counts().framesReplayed, doubled.Cuts());
}

// A cut moves later and later: each move is drawn by the surface's own path
// from there on in the pass that makes it and learned again in the next,
// and what the frames held before is given back rather than kept beside the
// new.
TEST(PassReplay, LearningAgainHoldsNoMoreThanTheFramesNeed) {
  const Pass base = MakePass(96, 64, 11);
  ReplayTwins twins(96, 64);
  std::size_t number = 0;
  for (int i = 0; i < 2; ++i) twins.Run(base, ++number);
  const std::size_t learned = twins.Counts().learnedBytes;
  ASSERT_GT(learned, 0u);
  Pass moved = base;
  for (int i = 0; i < 24; ++i) {
    if (i % 2 == 0) moved = Changed(moved, Change::kLateCut, 4);
    twins.Run(moved, ++number);
    if (HasFatalFailure()) return;
    if (i % 2 == 1) {
      EXPECT_GT(twins.Counts().framesLearned, 0u) << "pass " << number;
    }
    EXPECT_LE(twins.Counts().learnedBytes, learned + learned / 2) << "pass " << number;
  }
}

// Outside a pass the surface draws as ever, and a pass that ends in the
// middle of a frame leaves that frame's lines to be painted at the next
// flush.
TEST(PassReplay, LinesAfterThePassAndAnUnfinishedFrameArePainted) {
  const Pass base = MakePass(50, 40, 7);
  DrawingSurface replayed(50, 40);
  DrawingSurface plain(50, 40);
  EXPECT_EQ(replayed.ReplayCounts(), nullptr);
  for (std::size_t number = 1; number <= 3; ++number) {
    replayed.BeginPass();
    std::size_t flush = 0;
    // The last frame is left unfinished in the pass, and flushed after it.
    for (std::size_t line = 0; line + 100 < base.lines.size(); ++line) {
      while (flush < base.flushes.size() && base.flushes[flush] == line) {
        replayed.Flush();
        ++flush;
      }
      replayed.DrawLine(base.lines[line].from, base.lines[line].to, ColourOf(number, line));
      plain.DrawLine(base.lines[line].from, base.lines[line].to, ColourOf(number, line));
    }
    replayed.EndPass();
    replayed.DrawLine({0, 0}, {50, 40}, ColourOf(number, 0));
    plain.DrawLine({0, 0}, {50, 40}, ColourOf(number, 0));
    const std::uint32_t* got = replayed.Pixels();
    const std::uint32_t* want = plain.Pixels();
    ASSERT_TRUE(std::equal(got, got + 50 * 40, want)) << "pass " << number;
  }
  EXPECT_GT(replayed.ReplayCounts()->framesReplayed, 0u);
}

// Packed lines keep every coordinate that fits 16 bits, and refuse the rest.
// A surface drawing in storage it was given paints replayed frames there,
// and takes them along when it goes back to its own.
TEST(PassReplay, ReplayedFramesArePaintedInTheStorageGiven) {
  const Pass base = MakePass(64, 48, 3);
  const std::size_t area = 64 * 48;
  std::vector<std::uint32_t> shown(area);
  DrawingSurface replayed(64, 48);
  DrawingSurface plain(64, 48);
  replayed.DrawIn(shown.data());
  const auto drawFrame = [&](std::size_t number, std::size_t frame) {
    for (std::size_t line = frame * kLinesPerFrame; line < (frame + 1) * kLinesPerFrame; ++line) {
      replayed.DrawLine(base.lines[line].from, base.lines[line].to, ColourOf(number, line));
      plain.DrawLine(base.lines[line].from, base.lines[line].to, ColourOf(number, line));
    }
  };
  // Recorded and learned in two passes, replayed, then two frames of the
  // fourth pass.
  for (std::size_t number = 1; number <= 4; ++number) {
    replayed.BeginPass();
    const std::size_t frames = number < 4 ? kLinesPerPass / kLinesPerFrame : 2;
    for (std::size_t frame = 0; frame < frames; ++frame) {
      drawFrame(number, frame);
      replayed.Flush();
      ASSERT_TRUE(std::equal(shown.begin(), shown.end(), plain.Pixels()))
          << "pass " << number << ", frame " << frame;
    }
    if (number < 4) replayed.EndPass();
  }
  EXPECT_EQ(replayed.ReplayCounts()->framesReplayed, 2u);
  EXPECT_EQ(replayed.ReplayCounts()->framesLearned, 0u);
  replayed.DrawInOwnStorage();
  const std::uint32_t* const own = replayed.Pixels();
  EXPECT_TRUE(std::equal(own, own + area, plain.Pixels()));
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), plain.Pixels()));
}

TEST(PackedLine, KeepsSixteenBitEndsAndRefusesWiderOnes) {
  const PixelPoint ends[][2] = {{{0, 0}, {0, 0}},
                                {{-32768, 32767}, {32767, -32768}},
                                {{-1, 1}, {1, -1}},
                                {{1920, 1080}, {-5, 7}}};
  for (const auto& end : ends) {
    const auto packed = PackLine(end[0], end[1]);
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ(PackedFrom(*packed), end[0]);
    EXPECT_EQ(PackedTo(*packed), end[1]);
  }
  EXPECT_NE(PackLine({0, 0}, {1, 2}), PackLine({0, 0}, {2, 1}));
  EXPECT_FALSE(PackLine({32768, 0}, {0, 0}).has_value());
  EXPECT_FALSE(PackLine({0, -32769}, {0, 0}).has_value());
  EXPECT_FALSE(PackLine({0, 0}, {0, 40000}).has_value());
}

}  // namespace
