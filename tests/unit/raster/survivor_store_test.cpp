// Tests of the survivor store's coding: groups written as the learner
// writes them (a walk's first survivor, then its moves) paint exactly their
// survivors in their owners' colours: headers that fit the short form and
// those that need the long one (an owner far from the group before's, a
// first survivor past 3 bytes of offset), in every direction, and moves
// that need the escape. A frame learned again replaces the old one.
#include "platform/raster/survivor_store.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/raster/line_raster.h"

namespace {

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr std::size_t kOwners = 256;

struct Walk {
  TPoint from;
  TPoint to;
  std::uint32_t owner;
  std::uint32_t every;  // every n-th pixel of the walk is a survivor
};

struct StoreCase {
  std::string name;
  std::vector<Walk> walks;  // in the order they are added
  TSize size = {kWidth, kHeight};
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

// Adds the walk's group to `store` and marks its survivors in `expected`,
// each in its owner's colour.
void AddWalk(const Walk& walk, const std::vector<std::uint32_t>& colours, SurvivorStore& store,
             std::vector<std::uint32_t>& expected, TSize size = {kWidth, kHeight}) {
  const LineSpan span = ClipLine(walk.from, walk.to, TRect{0, 0, size.width, size.height});
  ASSERT_GT(span.count, 0);
  SurvivorGroup group;
  std::size_t survivors = 0;
  std::uint32_t step = 0;
  std::uint32_t lastStep = 0;
  std::uint32_t minor = 0;
  std::uint32_t lastMinor = 0;
  std::ptrdiff_t previous = -1;
  TraceSpan(span, 0, 1, size.width, [&](std::ptrdiff_t index) {
    // TraceSpan moves across between plots; count those moves from the
    // offsets it gives.
    if (previous >= 0) {
      const std::ptrdiff_t moved = index - previous;
      const std::ptrdiff_t along = span.xMajor ? 1 : size.width;
      if (moved != span.majorSign * along) ++minor;
    }
    previous = index;
    if (step % walk.every == 0) {
      if (survivors == 0) {
        group.Start(walk.owner, static_cast<std::uint32_t>(index), WalkDirection(span));
      } else {
        group.Move(step - lastStep, minor - lastMinor);
      }
      lastStep = step;
      lastMinor = minor;
      ++survivors;
      expected[static_cast<std::size_t>(index)] = colours[walk.owner];
    }
    ++step;
  });
  group.End();
  store.AddGroup(group, survivors);
}

class SurvivorStoreTest : public testing::TestWithParam<StoreCase> {};

TEST_P(SurvivorStoreTest, PaintsEachGroupsSurvivorsInItsOwnersColour) {
  const TSize size = GetParam().size;
  std::vector<std::uint32_t> colours(kOwners);
  for (std::size_t owner = 0; owner < colours.size(); ++owner) {
    colours[owner] = 0x10203 * static_cast<std::uint32_t>(owner + 1);
  }
  const std::uint32_t background = 0xABCDEF;
  std::vector<std::uint32_t> expected(
      static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), background);
  SurvivorStore store;
  store.BeginFrame();
  for (const Walk& walk : GetParam().walks) AddWalk(walk, colours, store, expected, size);
  store.EndFrame(0, {});
  ASSERT_TRUE(store.Learned(0));

  std::vector<std::uint32_t> pixels(expected.size(), background);
  store.Paint(0, colours.data(), pixels.data(), size.width);
  for (std::size_t at = 0; at < pixels.size(); ++at) {
    ASSERT_EQ(pixels[at], expected[at]) << "pixel (" << at % static_cast<std::size_t>(size.width)
                                        << ", " << at / static_cast<std::size_t>(size.width) << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SurvivorStoreTest,
    testing::Values(StoreCase{"NeighboursInOrder",
                              {{{10, 0}, {10, 20}, 1, 1},
                               {{11, 0}, {30, 8}, 2, 1},
                               {{12, 2}, {40, 60}, 3, 2},
                               {{0, 30}, {5, 31}, 4, 1}}},
                    StoreCase{"OwnersFarApart",
                              {{{300, 450}, {310, 470}, 0, 1},
                               {{5, 5}, {30, 40}, 200, 1},
                               {{639, 479}, {0, 400}, 10, 2},
                               {{320, 240}, {321, 0}, 255, 1},
                               {{400, 10}, {420, 100}, 127, 1},
                               {{440, 10}, {460, 100}, 128, 1}}},
                    // 4,100 x 4,100 is past 3 bytes of offset from the middle of row 4,092.
                    StoreCase{"OffsetsPastThreeBytes",
                              {{{10, 4090}, {40, 4099}, 1, 1},
                               {{100, 4099}, {4099, 4095}, 2, 3},
                               {{4000, 4080}, {4010, 4099}, 3, 1}},
                              {4100, 4100}},
                    StoreCase{"EveryDirection",
                              {{{200, 200}, {260, 210}, 11, 1},
                               {{200, 220}, {140, 230}, 12, 1},
                               {{200, 240}, {260, 230}, 13, 1},
                               {{200, 260}, {140, 250}, 14, 1},
                               {{300, 200}, {310, 260}, 15, 1},
                               {{320, 260}, {330, 200}, 16, 1},
                               {{340, 200}, {330, 260}, 17, 1},
                               {{360, 260}, {350, 200}, 18, 1}}},
                    StoreCase{"MovesTooLongForAByte",
                              {{{0, 100}, {639, 110}, 19, 20}, {{50, 0}, {60, 479}, 20, 33}}},
                    StoreCase{"ManyOwners",
                              {{{0, 0}, {639, 400}, 63, 1},
                               {{0, 30}, {639, 430}, 0, 5},
                               {{0, 60}, {639, 479}, 31, 7}}}),
    [](const testing::TestParamInfo<StoreCase>& param) { return param.param.name; });

TEST(SurvivorStoreTest, AFrameLearnedAgainReplacesTheOld) {
  std::vector<std::uint32_t> colours = {0x111111, 0x222222};
  std::vector<std::uint32_t> first(static_cast<std::size_t>(kWidth) * kHeight, 0);
  std::vector<std::uint32_t> second(first.size(), 0);
  SurvivorStore store;
  store.BeginFrame();
  AddWalk({{0, 0}, {100, 100}, 0, 1}, colours, store, first);
  store.EndFrame(0, {});
  store.BeginFrame();
  AddWalk({{500, 10}, {400, 300}, 1, 1}, colours, store, second);
  store.EndFrame(0, {});

  std::vector<std::uint32_t> pixels(first.size(), 0);
  store.Paint(0, colours.data(), pixels.data(), kWidth);
  EXPECT_EQ(pixels, second);
}

}  // namespace
