// PNG output: the pixels read back exactly, and a failed write leaves
// nothing behind at the path.
#include "tools/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/unit/tools/png_file.h"

namespace {

namespace fs = std::filesystem;

// Writes small pictures into a folder of the test's own and checks both the result and what else
// is left there. Success is judged by decoding the file again, failure by the exception's type and
// the start of its message. Each test ends by counting the folder's entries, so a stray working
// file fails it too.
class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    directory = fs::temp_directory_path() / ("pelimor-png-" + std::to_string(getpid()));
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }
  fs::path directory;
};

TEST_F(PngWriterTest, PixelsReadBackExactly) {
  // Two rows of four. The pure red, green and blue pixels and 0x123456 would show swapped
  // channels, and the differing rows a wrong row order.
  const std::vector<std::uint32_t> pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                             0x123456, 0xFFFFFF, 0x09D16C, 0x800080};
  const fs::path path = directory / "out.png";
  ASSERT_NO_THROW(WritePng(path, pixels.data(), 4, 2));
  const ReadPicture picture = ReadPngFile(path);
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(picture.pixels, pixels);
  EXPECT_EQ(picture.width, 4);
  EXPECT_EQ(picture.height, 2);
  // One entry: the picture and no working file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}

TEST_F(PngWriterTest, UnwritablePlacesLeaveNothing) {
  const std::uint32_t pixel = 0;
  // The first path lies in a folder that does not exist, the second is itself a folder.
  const fs::path paths[] = {directory / "missing" / "out.png", directory};
  for (const fs::path& path : paths) {
    EXPECT_THROW(
        {
          try {
            WritePng(path, &pixel, 1, 1);
          } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("cannot write " + path.string()))
                << error.what();
            // Thrown again because EXPECT_THROW must still see the exception after its message has
            // been checked.
            throw;
          }
        },
        std::runtime_error)
        << path;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 0);
}

}  // namespace
