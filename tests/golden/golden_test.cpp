// Golden frames: each NAME.events of this folder is replayed into the software
// canvas and the frame compared pixel for pixel with NAME.png. On a mismatch
// NAME.out.png (what was drawn) and NAME.diff.png (the differing pixels in red
// over a dimmed golden) are written to the build folder.
//
// The frames are found by listing the folder. tests/golden/rewrite.sh makes
// every golden again with hypercube-render and writes a difference image of
// each one that changed, to be looked at before the change is committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/replay/replay.h"
#include "viewer/frame.h"

namespace {

using replay::Image;

constexpr uint32_t kDiffRed = 0xFFFF0000u;

uint32_t Dimmed(uint32_t pixel) {
  const uint32_t r = (pixel >> 16 & 0xFF) / 3;
  const uint32_t g = (pixel >> 8 & 0xFF) / 3;
  const uint32_t b = (pixel & 0xFF) / 3;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

Image Render(const std::string& eventsName) {
  const replay::ParsedEvents parsed =
      replay::ReadEvents(std::string(GOLDEN_DIR) + "/" + eventsName + ".events");
  if (parsed.error) {
    ADD_FAILURE() << parsed.error->ToString();
    return Image();
  }
  replay::Session session;
  session.Apply(parsed.events);
  return session.Frame();
}

Image Golden(const std::string& name) {
  Image golden;
  std::string error;
  if (!replay::ReadPng(std::string(GOLDEN_DIR) + "/" + name + ".png", golden, error)) {
    ADD_FAILURE() << error;
  }
  return golden;
}

// Compares exactly; on a mismatch writes the two helper images and says where.
void ExpectSameFrame(const std::string& name, const Image& actual, const Image& golden) {
  if (actual == golden) return;
  const std::string out = std::string(GOLDEN_OUT_DIR) + "/" + name + ".out.png";
  const std::string diffPath = std::string(GOLDEN_OUT_DIR) + "/" + name + ".diff.png";
  std::string error;
  if (!replay::WritePng(out, actual, error)) ADD_FAILURE() << error;
  if (actual.width != golden.width || actual.height != golden.height) {
    ADD_FAILURE() << name << ": drawn " << actual.width << "x" << actual.height << ", golden "
                  << golden.width << "x" << golden.height << "; drawn frame in " << out;
    return;
  }
  Image diff(golden.width, golden.height);
  int count = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = 0; y < golden.height; ++y) {
    for (int x = 0; x < golden.width; ++x) {
      const bool differs = actual.At(x, y) != golden.At(x, y);
      diff.At(x, y) = differs ? kDiffRed : Dimmed(golden.At(x, y));
      if (differs && count++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  if (!replay::WritePng(diffPath, diff, error)) ADD_FAILURE() << error;
  ADD_FAILURE() << name << ": " << count << " pixels differ, the first at column " << firstX
                << " row " << firstY << " (drawn 0x" << std::hex << actual.At(firstX, firstY)
                << ", golden 0x" << golden.At(firstX, firstY) << std::dec << "); see " << out
                << " and " << diffPath;
}

// Every NAME.events of the folder, by name; each has its NAME.png.
std::vector<std::string> GoldenNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(GOLDEN_DIR)) {
    if (entry.path().extension() == ".events") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenFrame : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenFrame, MatchesPixelForPixel) {
  ExpectSameFrame(GetParam(), Render(GetParam()), Golden(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Frames, GoldenFrame, ::testing::ValuesIn(GoldenNames()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(GoldenFolder, EveryPictureHasItsEvents) {
  const std::vector<std::string> names = GoldenNames();
  EXPECT_FALSE(names.empty()) << "no golden frame in " << GOLDEN_DIR;
  for (const auto& entry : std::filesystem::directory_iterator(GOLDEN_DIR)) {
    if (entry.path().extension() != ".png") continue;
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), entry.path().stem().string()))
        << entry.path() << " has no events file";
  }
}

// The goldens themselves, checked against values worked out by hand from the
// model, so that a wrong golden cannot pass unnoticed.

int CountOf(const Image& image, Rgb colour) {
  int count = 0;
  for (uint32_t pixel : image.pixels) count += pixel == PackRgb(colour) ? 1 : 0;
  return count;
}

bool OnBorder(int x, int y) {
  return x == 0 || y == 0 || x == kFrameSize - 1 || y == kFrameSize - 1;
}

// Column and row of a model point, both projections done naively from the
// rounded coordinates: good to the pixel away from pixel edges.
std::pair<int, int> PixelOfPoint(double t, double x, double y, double z) {
  const double kt = 400.0 / (800.0 - t);
  const double kx = 400.0 / (800.0 - kt * x);
  return {static_cast<int>(kx * kt * y + 200.0), static_cast<int>(kx * kt * z + 200.0)};
}

TEST(GoldenContent, EveryFrameHasTheSquareWithItsBorder) {
  for (const char* name :
       {"first-frame", "both-off", "section-c0", "ambos-c0", "cell-c200", "turned-all-planes"}) {
    const Image golden = Golden(name);
    ASSERT_EQ(golden.width, kFrameSize) << name;
    ASSERT_EQ(golden.height, kFrameSize) << name;
    for (int i = 0; i < kFrameSize; ++i) {
      EXPECT_EQ(golden.At(i, 0), PackRgb(kProjectionColour)) << name << " top " << i;
      EXPECT_EQ(golden.At(i, 399), PackRgb(kProjectionColour)) << name << " bottom " << i;
      EXPECT_EQ(golden.At(0, i), PackRgb(kProjectionColour)) << name << " left " << i;
      EXPECT_EQ(golden.At(399, i), PackRgb(kProjectionColour)) << name << " right " << i;
    }
    // Every point lies within 121 of the centre: a wide margin is untouched.
    for (int y = 1; y < kFrameSize - 1; ++y) {
      for (int x = 1; x < kFrameSize - 1; ++x) {
        if (x < 70 || x > 330 || y < 70 || y > 330) {
          ASSERT_EQ(golden.At(x, y), PackRgb(kBackgroundColour)) << name << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(GoldenContent, BothOffIsTheSquareAlone) {
  const Image golden = Golden("both-off");
  EXPECT_EQ(CountOf(golden, kProjectionColour), 4 * (kFrameSize - 1));
  EXPECT_EQ(CountOf(golden, kBackgroundColour), (kFrameSize - 2) * (kFrameSize - 2));
}

TEST(GoldenContent, FirstFrameIsTheProjectionOnlyWithVertexZeroDrawn) {
  const Image golden = Golden("first-frame");
  EXPECT_EQ(CountOf(golden, kSectionColour), 0);
  EXPECT_EQ(CountOf(golden, kProjectionColour) + CountOf(golden, kBackgroundColour), kFrameSize * kFrameSize);
  // Vertex 0 after the reset, (-200, -326.780035, -57.437091, 99.578056),
  // starts all four of its edges, so its own pixel is drawn.
  const auto [column, row] = PixelOfPoint(-200, -326.780035, -57.437091, 99.578056);
  EXPECT_EQ(column, 190);
  EXPECT_EQ(row, 217);
  EXPECT_EQ(golden.At(column, row), PackRgb(kProjectionColour));
}

TEST(GoldenContent, TheSectionAloneRunsThroughTheMidpointOfEdgeZero) {
  const Image golden = Golden("section-c0");
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      if (!OnBorder(x, y)) {
        ASSERT_NE(golden.At(x, y), PackRgb(kProjectionColour)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(CountOf(golden, kSectionColour), 12 * 40);  // twelve edges, none short
  // Point 0 is the midpoint of edge 0 (vertices 0 and 1, apart only in T)
  // and starts the line of face 0.
  const auto [column, row] = PixelOfPoint(0, -326.780035, -57.437091, 99.578056);
  EXPECT_EQ(golden.At(column, row), PackRgb(kSectionColour)) << column << "," << row;
}

TEST(GoldenContent, TheSectionLiesOverTheProjectionWhereTheyMeet) {
  // Where both pictures are on, each red pixel of the section alone is red,
  // and every other pixel is what the wireframe alone has.
  const Image section = Golden("section-c0");
  const Image wireframe = Golden("first-frame");
  const Image both = Golden("ambos-c0");
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const uint32_t expected =
          section.At(x, y) == PackRgb(kSectionColour) ? PackRgb(kSectionColour) : wireframe.At(x, y);
      ASSERT_EQ(both.At(x, y), expected) << x << "," << y;
    }
  }
}

TEST(GoldenContent, InicializarBringsTheFirstFrameBack) {
  EXPECT_EQ(Golden("reset-after-gestures"), Golden("first-frame"));
}

TEST(GoldenContent, CellSectionStartsAtVertexOne) {
  const Image golden = Golden("cell-c200");
  // With c = 200 point 0 is vertex 1, (200, -326.780035, -57.437091, 99.578056).
  const auto [column, row] = PixelOfPoint(200, -326.780035, -57.437091, 99.578056);
  EXPECT_EQ(golden.At(column, row), PackRgb(kSectionColour)) << column << "," << row;
  // The cell's edges are outlined in red: there is no less red than in the
  // cube through the middle, which is smaller.
  EXPECT_GT(CountOf(golden, kSectionColour), CountOf(Golden("section-c0"), kSectionColour));
}

}  // namespace
