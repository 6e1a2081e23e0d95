// Tests of the survivor store's coding: tiles added as the learner adds
// them (address order, a mask for each row and an owner for each survivor)
// paint exactly their survivors in their owners' colours and leave every
// other pixel alone: whole tiles and tiles with holes, few owners (six-bit
// indices) and many (a byte each), owners that step far or start high,
// tiles far apart, and the edges of a surface whose size is no multiple of
// the tile. A frame learned again replaces the old one.
#include "platform/raster/survivor_store.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kNone = -1;

// A frame's survivors: for each pixel, its owner or kNone.
struct Survivors {
  PixelSize size;
  std::vector<std::int64_t> owners;

  explicit Survivors(PixelSize surface)
      : size(surface),
        owners(static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.height),
               kNone) {}
  void Set(std::int32_t x, std::int32_t y, std::int64_t owner) {
    owners[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) +
           static_cast<std::size_t>(x)] = owner;
  }
};

struct StoreCase {
  std::string name;
  PixelSize size;
  std::function<void(Survivors&)> fill;
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

// Adds `survivors` to `store` as frame `frame`, tile by tile in address
// order, as the learner does.
void AddFrame(const Survivors& survivors, std::size_t frame, SurvivorStore& store) {
  constexpr std::int32_t kSize = SurvivorStore::kTileSize;
  const std::int32_t tilesPerRow = SurvivorStore::TilesPerRow(survivors.size.width);
  store.BeginFrame();
  for (std::int32_t top = 0; top < survivors.size.height; top += kSize) {
    for (std::int32_t left = 0; left < survivors.size.width; left += kSize) {
      std::uint16_t masks[kSize] = {};
      std::vector<std::uint32_t> owners;
      for (std::int32_t y = top; y < std::min(top + kSize, survivors.size.height); ++y) {
        for (std::int32_t x = left; x < std::min(left + kSize, survivors.size.width); ++x) {
          const std::int64_t owner =
              survivors.owners[static_cast<std::size_t>(y) *
                                   static_cast<std::size_t>(survivors.size.width) +
                               static_cast<std::size_t>(x)];
          if (owner == kNone) continue;
          masks[y - top] = static_cast<std::uint16_t>(masks[y - top] | 1u << (x - left));
          owners.push_back(static_cast<std::uint32_t>(owner));
        }
      }
      if (owners.empty()) continue;
      store.AddTile(static_cast<std::uint32_t>((top / kSize) * tilesPerRow + left / kSize), masks,
                    owners.data());
    }
  }
  store.EndFrame(frame, {});
}

std::uint32_t ColourOf(std::int64_t owner) {
  return static_cast<std::uint32_t>((owner * 0x10203 + 0x40) & 0xFFFFFF);
}

class SurvivorStoreTest : public testing::TestWithParam<StoreCase> {};

TEST_P(SurvivorStoreTest, PaintsEachSurvivorInItsOwnersColourAndNothingElse) {
  Survivors survivors(GetParam().size);
  GetParam().fill(survivors);
  std::int64_t mostOwner = 0;
  std::size_t count = 0;
  for (const std::int64_t owner : survivors.owners) {
    if (owner == kNone) continue;
    mostOwner = std::max(mostOwner, owner);
    ++count;
  }
  ASSERT_GT(count, 0u);
  std::vector<std::uint32_t> colours(static_cast<std::size_t>(mostOwner) + 1);
  for (std::size_t owner = 0; owner < colours.size(); ++owner) {
    colours[owner] = ColourOf(static_cast<std::int64_t>(owner));
  }
  SurvivorStore store;
  AddFrame(survivors, 0, store);
  ASSERT_TRUE(store.Learned(0));
  EXPECT_EQ(store.Survivors(0), count);

  const std::uint32_t background = 0xFEDCBA;
  std::vector<std::uint32_t> pixels(survivors.owners.size(), background);
  store.Paint(0, colours.data(), pixels.data(), survivors.size.width);
  const auto width = static_cast<std::size_t>(survivors.size.width);
  for (std::size_t at = 0; at < pixels.size(); ++at) {
    const std::int64_t owner = survivors.owners[at];
    ASSERT_EQ(pixels[at], owner == kNone ? background : ColourOf(owner))
        << "pixel (" << at % width << ", " << at / width << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Tiles, SurvivorStoreTest,
                         testing::Values(
                             // 256 owners in every tile: an index a byte.
                             StoreCase{"WholeTilesOfManyOwners",
                                       {64, 64},
                                       [](Survivors& s) {
                                         for (std::int32_t y = 16; y < 48; ++y) {
                                           for (std::int32_t x = 16; x < 48; ++x)
                                             s.Set(x, y, (x * 16 + y) % 256);
                                         }
                                       }},
                             // Four owners a tile: six-bit indices, whole rows.
                             StoreCase{"WholeTilesOfFewOwners",
                                       {64, 32},
                                       [](Survivors& s) {
                                         for (std::int32_t y = 0; y < 16; ++y) {
                                           for (std::int32_t x = 0; x < 48; ++x) s.Set(x, y, x / 4);
                                         }
                                       }},
                             // Rows with holes, whole rows after a count of survivors that is
                             // not a multiple of four, and tiles whose first rows are empty.
                             StoreCase{"RowsWithHoles",
                                       {48, 40},
                                       [](Survivors& s) {
                                         for (std::int32_t y = 5; y < 40; ++y) {
                                           for (std::int32_t x = 0; x < 48; ++x) {
                                             if (y % 3 == 0 || (x * x + 3 * y) % 5 == 0)
                                               s.Set(x, y, (x + 2 * y) % 40);
                                           }
                                         }
                                         s.Set(1, 1, 7);
                                       }},
                             // 64 owners (the most with six-bit indices) in one tile, 65 in the
                             // next, with holes in both.
                             StoreCase{"SixtyFourOwnersAndSixtyFive",
                                       {32, 16},
                                       [](Survivors& s) {
                                         for (std::int32_t i = 0; i < 64; ++i)
                                           s.Set(i % 16, i / 16 * 3, 1000 + 7 * i);
                                         for (std::int32_t i = 0; i < 65; ++i)
                                           s.Set(16 + i % 16, i / 16 * 3, 3 * i);
                                       }},
                             // Owner steps of a byte, of more, and owners past 16 and 32 bits'
                             // worth of LEB128 bytes; owner 0 and a first owner far from 0.
                             StoreCase{"OwnersFarApart",
                                       {16, 16},
                                       [](Survivors& s) {
                                         const std::int64_t owners[] = {0,   255,   256,
                                                                        511, 70000, 4000000};
                                         for (std::int32_t i = 0; i < 6; ++i)
                                           s.Set(i, i, owners[i]);
                                         for (std::int32_t i = 0; i < 6; ++i)
                                           s.Set(15 - i, 15, owners[5 - i]);
                                       }},
                             StoreCase{"FirstOwnerFarFromZero",
                                       {16, 16},
                                       [](Survivors& s) {
                                         s.Set(3, 4, 123456);
                                         s.Set(4, 4, 123457);
                                       }},
                             // Tiles many steps apart, and the right and bottom edges of a
                             // surface no multiple of 16 wide or high.
                             StoreCase{"EdgesOfAnOddSize",
                                       {4101, 37},
                                       [](Survivors& s) {
                                         s.Set(0, 0, 1);
                                         s.Set(4100, 0, 2);
                                         s.Set(4100, 36, 3);
                                         s.Set(0, 36, 4);
                                         for (std::int32_t x = 4090; x < 4101; ++x)
                                           s.Set(x, 33, x - 4000);
                                       }}),
                         [](const testing::TestParamInfo<StoreCase>& param) {
                           return param.param.name;
                         });

TEST(SurvivorStoreTest, AFrameLearnedAgainReplacesTheOld) {
  const PixelSize size{64, 48};
  Survivors first(size);
  Survivors second(size);
  for (std::int32_t i = 0; i < 40; ++i) first.Set(i, i, 0);
  for (std::int32_t i = 0; i < 40; ++i) second.Set(63 - i, i, 1);
  SurvivorStore store;
  AddFrame(first, 0, store);
  AddFrame(second, 0, store);

  const std::vector<std::uint32_t> colours = {0x111111, 0x222222};
  std::vector<std::uint32_t> pixels(second.owners.size(), 0);
  store.Paint(0, colours.data(), pixels.data(), size.width);
  for (std::size_t at = 0; at < pixels.size(); ++at) {
    ASSERT_EQ(pixels[at], second.owners[at] == kNone ? 0u : 0x222222u) << "pixel " << at;
  }
  EXPECT_EQ(store.Survivors(0), 40u);
}

}  // namespace
