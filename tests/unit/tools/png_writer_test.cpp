// PNG output: the pixels read back exactly, and a failed write leaves
// nothing behind at the path.
#include "tools/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = fs::temp_directory_path() / ("pelimor-png-" + std::to_string(getpid()));
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }
  fs::path directory;
};

std::vector<std::uint32_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr));
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    pixels.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                     bytes[i + 2]);
  }
  return pixels;
}

TEST_F(PngWriterTest, PixelsReadBackExactly) {
  const std::vector<std::uint32_t> pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                             0x123456, 0xFFFFFF, 0x09D16C, 0x800080};
  const fs::path path = directory / "out.png";
  ASSERT_EQ(WritePng(path, pixels.data(), 4, 2), "");
  int width = 0;
  int height = 0;
  EXPECT_EQ(ReadPng(path, width, height), pixels);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}

TEST_F(PngWriterTest, UnwritablePlacesLeaveNothing) {
  const std::uint32_t pixel = 0;
  const fs::path paths[] = {directory / "missing" / "out.png", directory};
  for (const fs::path& path : paths) {
    const std::string problem = WritePng(path, &pixel, 1, 1);
    EXPECT_NE(problem.find("cannot write"), std::string::npos) << path;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 0);
}

}  // namespace
