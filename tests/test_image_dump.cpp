/*
 * Sends Screen pictures through real files to check the PGM and PNG writers and the PGM reader.
 * PGM files hold raw colour numbers, so they are compared byte for byte with the pixels, while the
 * PNG is decoded with libpng and compared after the palette lookup. The fixture records the names
 * handed out by path() and deletes those files after each test. Refused input and failed writes
 * have to surface as std::runtime_error.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/image_dump.hpp"
#include "machine/screen.hpp"

namespace marevol {
namespace {

// 640 * 200 = 128000 pixels, one byte each in pixels() and in the PGM body.
constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

std::string tempPath(const std::string& name) {
  // The process id keeps test processes that run at the same time off each other's files.
  return ::testing::TempDir() + "image_dump_" + std::to_string(::getpid()) + "_" + name;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A screen with every colour number in it.
Screen stripes() {
  Screen s;
  for (int c = 0; c < 16; ++c) s.fillBox(40 * c, 0, 40 * c + 39, 199, c);
  // Without the diagonal each row would be alike, and rows written in the wrong order would go
  // unnoticed.
  s.drawLine(0, 0, 639, 199, 15);
  return s;
}

class ImageDumpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& p : made) std::remove(p.c_str());
  }
  // Records the name before the file exists, so it is removed even when an assertion ends the test
  // early.
  std::string path(const std::string& name) {
    made.push_back(tempPath(name));
    return made.back();
  }
  std::vector<std::string> made;
};

TEST_F(ImageDumpTest, PgmHoldsColourNumbersAndReadsBack) {
  Screen s = stripes();
  s.setColours(std::nullopt, 11);  // the palette must not change the numbers
  const std::string file = path("a.pgm");
  writePgm(s, file);
  const std::string bytes = readAll(file);
  const std::string header = "P5\n640 200\n15\n";
  // 14 + 128000 bytes; the size must hold before memcmp reads that far.
  ASSERT_EQ(bytes.size(), header.size() + kPixels);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  EXPECT_EQ(std::memcmp(bytes.data() + header.size(), s.pixels(), kPixels), 0);

  const std::vector<std::uint8_t> back = readPgm(file);
  ASSERT_EQ(back.size(), kPixels);
  EXPECT_EQ(std::memcmp(back.data(), s.pixels(), kPixels), 0);
}

TEST_F(ImageDumpTest, ReadPgmSkipsHeaderComments) {
  Screen s = stripes();
  const std::string file = path("c.pgm");
  std::string bytes = "P5\n# made by hand\n640 200 # size\n15\n";
  bytes.append(reinterpret_cast<const char*>(s.pixels()), kPixels);
  writeAll(file, bytes);
  const std::vector<std::uint8_t> back = readPgm(file);
  EXPECT_EQ(std::memcmp(back.data(), s.pixels(), kPixels), 0);
}

TEST_F(ImageDumpTest, ReadPgmRefusesWhatItCannotUse) {
  // 3 lies within 0..15, so the pixel value is never itself the reason for a refusal.
  const std::string pixels(kPixels, '\x03');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text PGM", "P2\n640 200\n15\n" + pixels},
      {"wrong size", "P5\n320 200\n15\n" + pixels},
      {"wrong maxval", "P5\n640 200\n255\n" + pixels},
      {"truncated pixels", "P5\n640 200\n15\n" + pixels.substr(0, 1000)},
      {"value above 15", "P5\n640 200\n15\n" + std::string(kPixels, '\x10')},
      {"no numbers", "P5\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    // c refers into the array, so the pointer difference is its index: bad0.pgm to bad6.pgm.
    const std::string file = path(std::string("bad") + std::to_string(&c - cases) + ".pgm");
    writeAll(file, c.bytes);
    EXPECT_THROW(readPgm(file), std::runtime_error) << c.what;
  }
  EXPECT_THROW(readPgm(tempPath("does_not_exist.pgm")), std::runtime_error);
}

TEST_F(ImageDumpTest, WriteFailuresThrowWithThePath) {
  Screen s;
  const std::string file = ::testing::TempDir() + "no_such_directory_for_dumps/x.pgm";
  try {
    writePgm(s, file);
    ADD_FAILURE() << "writePgm did not fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  EXPECT_THROW(writePng(s, ::testing::TempDir() + "no_such_directory_for_dumps/x.png"), std::runtime_error);
  // A full device fails at write or close and must not pass as success.
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full != nullptr) {
    std::fclose(full);
    EXPECT_THROW(writePgm(s, "/dev/full"), std::runtime_error);
  }
}

TEST_F(ImageDumpTest, PngShowsColoursThroughPalette) {
  Screen s = stripes();
  s.setColours(std::nullopt, 11);
  const std::string file = path("a.png");
  writePng(s, file);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0) << image.message;
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 200u);
  // Set between the two libpng calls: it overrides the format found in the file, and
  // PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  ASSERT_EQ(rgb.size(), kPixels * 3);

  for (std::size_t i = 0; i < kPixels; ++i) {
    const int number = s.pixels()[i];
    // setColours above made 11 the display colour of number 0; the other numbers map to
    // themselves.
    const Rgb& want = kDisplayColours[number == 0 ? 11 : number];
    ASSERT_EQ(rgb[3 * i], want.r) << i;
    ASSERT_EQ(rgb[3 * i + 1], want.g) << i;
    ASSERT_EQ(rgb[3 * i + 2], want.b) << i;
  }
  // Spot checks against the colour table itself.
  EXPECT_EQ(rgb[3 * (100 * 640 + 20) + 1], 255);      // colour 0 shows light cyan (85, 255, 255)
  // x = 165 lies in bar 4 (160..199), and the diagonal crosses row 100 only near x = 321.
  EXPECT_EQ(rgb[3 * (100 * 640 + 4 * 40 + 5)], 170);  // red (170, 0, 0)
}

}  // namespace
}  // namespace marevol
