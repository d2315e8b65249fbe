// Output files and PNG images: PNGs read back to the same pixels, and a
// write that fails leaves the old file whole and no temporary behind.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/tool/scratch.h"
#include "tools/replay/replay.h"

namespace {

using replay::Image;

using tooltest::Contents;
using tooltest::Put;

// A folder of the test's own.
class TempFolder : public tooltest::ScratchFolder {
 public:
  TempFolder() : ScratchFolder("replay-output-") {}
};

// Makes an opaque picture whose neighbouring pixels differ. 37 and 91 are odd, so red takes 256
// different values along a row before it repeats, and green does so down a column; a shift by one
// row or column therefore shows. At (1, 2) red is 37, green 182 and blue 1 ^ 2 = 3, which gives
// 0xFF25B603. Alpha must stay 0xFF, as that is what decoding gives back.
Image Pattern(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.At(x, y) = 0xFF000000u | (uint32_t(x * 37 % 256) << 16) |
                       (uint32_t(y * 91 % 256) << 8) | uint32_t((x ^ y) & 0xFF);
    }
  }
  image.At(0, 0) = 0xFF000000u;
  image.At(width - 1, height - 1) = 0xFFFFFFFFu;
  return image;
}

TEST(Png, RoundTripsEveryPixel) {
  // A row of 37 RGB pixels takes 111 bytes, which is not a multiple of four.
  const Image image = Pattern(37, 23);  // odd sizes catch a row-stride slip
  std::vector<unsigned char> bytes;
  std::string error;
  ASSERT_TRUE(replay::EncodePng(image, bytes, error)) << error;
  Image decoded;
  ASSERT_TRUE(replay::DecodePng(bytes, decoded, error)) << error;
  EXPECT_EQ(decoded, image);
}

TEST(Png, IsAnEightBitRgbImage) {
  std::vector<unsigned char> bytes;
  std::string error;
  ASSERT_TRUE(replay::EncodePng(Pattern(400, 400), bytes, error)) << error;
  // libpng's simplified reader needs the struct zeroed and its version set before the first call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()));
  EXPECT_EQ(png.width, 400u);
  EXPECT_EQ(png.height, 400u);
  // Beginning the read takes the format from the file's header. Plain PNG_FORMAT_RGB means no
  // alpha, no palette and no 16-bit channels.
  EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  // The pixels are never read, so the reader's state has to be released by hand.
  png_image_free(&png);
}

TEST(Png, DropsTheAlphaByte) {
  Image image(2, 1);
  // Pixels are 0xAARRGGBB. The colour must come back unscaled: half-transparent red 0x80FF0000
  // returns as 0xFFFF0000, not as a darker red.
  image.At(0, 0) = 0x00123456u;
  image.At(1, 0) = 0x80FF0000u;
  std::vector<unsigned char> bytes;
  std::string error;
  ASSERT_TRUE(replay::EncodePng(image, bytes, error)) << error;
  Image decoded;
  ASSERT_TRUE(replay::DecodePng(bytes, decoded, error)) << error;
  EXPECT_EQ(decoded.At(0, 0), 0xFF123456u);
  EXPECT_EQ(decoded.At(1, 0), 0xFFFF0000u);
}

TEST(Png, RefusesWhatIsNotAPng) {
  Image image;
  std::string error;
  const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(replay::DecodePng(text, image, error));
  EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
  EXPECT_FALSE(replay::DecodePng({}, image, error));

  std::vector<unsigned char> bytes;
  EXPECT_FALSE(replay::EncodePng(Image(), bytes, error));
}

TEST(Png, WritesAndReadsAFile) {
  TempFolder folder;
  const Image image = Pattern(400, 400);
  std::string error;
  ASSERT_TRUE(replay::WritePng(folder.File("frame.png"), image, error)) << error;
  Image read;
  ASSERT_TRUE(replay::ReadPng(folder.File("frame.png"), read, error)) << error;
  EXPECT_EQ(read, image);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"frame.png"});
}

TEST(Png, ReadingAMissingOrBrokenFileSaysWhich) {
  TempFolder folder;
  Image image;
  std::string error;
  EXPECT_FALSE(replay::ReadPng(folder.File("absent.png"), image, error));
  EXPECT_EQ(error, "cannot open \"" + folder.File("absent.png") + "\": No such file or directory");

  // The eight signature bytes are right, so the refusal has to come from what follows them.
  Put(folder.File("broken.png"), "\x89PNG\r\n\x1a\n truncated");
  EXPECT_FALSE(replay::ReadPng(folder.File("broken.png"), image, error));
  // rfind with position 0 tests for a prefix; the detail after it is left open.
  EXPECT_EQ(error.rfind("\"" + folder.File("broken.png") + "\": not a readable PNG", 0), 0u)
      << error;
}

TEST(WriteOutput, ReplacesAnExistingFileWhole) {
  TempFolder folder;
  // The old text is the longer one, so writing over it without cutting it short would leave its
  // tail behind.
  Put(folder.File("state.json"), "an older and much longer content than the new one\n");
  std::string error;
  ASSERT_TRUE(replay::WriteOutput(folder.File("state.json"), "{}\n", error)) << error;
  EXPECT_EQ(Contents(folder.File("state.json")), "{}\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"state.json"});
}

TEST(WriteOutput, NewFilesGetTheOrdinaryMode) {
  TempFolder folder;
  // The mask belongs to the whole process, so it is put back before the first assertion can leave
  // the test. With 022 an ordinary new file gets 0666 & ~022 = 0644, whereas one from mkstemp
  // starts at 0600.
  const mode_t old = ::umask(022);
  std::string error;
  const bool ok = replay::WriteOutput(folder.File("new.json"), "{}\n", error);
  ::umask(old);
  ASSERT_TRUE(ok) << error;
  struct stat info {};
  ASSERT_EQ(::stat(folder.File("new.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(WriteOutput, AFailedWriteSaysWhereAndLeavesNothingBehind) {
  TempFolder folder;
  // A folder in the way: the temporary is made, the rename fails.
  ASSERT_EQ(::mkdir(folder.File("taken").c_str(), 0755), 0);
  // A folder with something in it can be neither replaced by a rename nor removed as empty.
  Put(folder.File("taken/keep.txt"), "kept");
  std::string error;
  EXPECT_FALSE(replay::WriteOutput(folder.File("taken"), "new", error));
  EXPECT_EQ(error.rfind("cannot write \"" + folder.File("taken") + "\": ", 0), 0u) << error;
  EXPECT_EQ(Contents(folder.File("taken/keep.txt")), "kept");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});

  // A folder that does not exist: nothing can be made at all.
  EXPECT_FALSE(replay::WriteOutput(folder.File("absent/out.png"), "new", error));
  EXPECT_EQ(error,
            "cannot write \"" + folder.File("absent/out.png") + "\": No such file or directory");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

}  // namespace
