// Hostile sizes: pictures larger than any dialog shows, and icon groups that
// name one icon many times. Each is refused with the reader's own error, and
// no reading holds more memory than a fixed multiple of its input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fuzz/allocation_meter.h"
#include "res_test_support.h"

namespace {

using resources::ResourceError;
using resources::ResourceFile;
using restest::Bytes;
using restest::Put16;
using restest::Put32;
using restest::ResBuilder;

// What the fuzz target allows too: the pixels of a 1-bit picture take 32
// times its bytes, lists of records a few times theirs.
constexpr std::size_t kBytesPerInputByte = 64;
constexpr std::size_t kFixedBytes = 64 * 1024;

// A 1-bit DIB of `width` x `rows` pixels, all of colour 0, as a bitmap or as
// an icon image (which stores twice its height, the colour rows and the mask).
Bytes OneBitDib(std::int32_t width, std::int32_t rows, bool icon, bool withPixels = true) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(icon ? 2 * rows : rows));
  Put16(b, 1);
  Put16(b, 1);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  Put32(b, 0x00000000);
  Put32(b, 0x00FFFFFF);
  if (withPixels) {
    const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    b.resize(b.size() + stride * static_cast<std::size_t>(rows) * (icon ? 2 : 1), 0);
  }
  return b;
}

// A group icon directory of `count` entries, every one naming icon `iconId`
// of `bytes` bytes; `distinct` names icons iconId, iconId + 1, ... instead.
Bytes IconDirectory(std::uint16_t count, std::uint16_t iconId, std::size_t bytes,
                    bool distinct = false) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint8_t v : {0, 0, 2, 0}) b.push_back(v);
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, static_cast<std::uint32_t>(bytes));
    Put16(b, static_cast<std::uint16_t>(distinct ? iconId + i : iconId));
  }
  return b;
}

Bytes GroupNamingOneIcon(std::uint16_t count, std::int32_t side) {
  const Bytes icon = OneBitDib(side, side, true);
  return ResBuilder()
      .Add(3, 1, 0x0C0A, icon)
      .Add(14, 128, 0x0C0A, IconDirectory(count, 1, icon.size()))
      .bytes();
}

Bytes Bitmap(std::int32_t width, std::int32_t rows, bool withPixels) {
  return ResBuilder().Add(2, 138, 0x0C0A, OneBitDib(width, rows, false, withPixels)).bytes();
}

struct Hostile {
  const char* name;
  std::function<Bytes()> make;
  std::function<void(const ResourceFile&)> read;
  const char* error;  // the whole message; null when the file reads
};

void ReadGroup(const ResourceFile& f) { f.iconGroup(128); }
void ReadBitmap(const ResourceFile& f) { f.bitmap(138); }

// clang-format off
const Hostile kHostile[] = {
    {"GroupNamesOneIconTwice", [] { return GroupNamingOneIcon(2, 32); }, ReadGroup,
     "icon group 128 (language 0x0C0A): image 2 of 2 names icon 1, which image 1 names already"},
    {"Group2000TimesOne256Icon", [] { return GroupNamingOneIcon(2000, 256); }, ReadGroup,
     "icon group 128 (language 0x0C0A): image 2 of 2000 names icon 1, which image 1 names already"},
    {"Group65535TimesOne256Icon", [] { return GroupNamingOneIcon(65535, 256); }, ReadGroup,
     "icon group 128 (language 0x0C0A): image 2 of 65535 names icon 1, which image 1 names "
     "already"},
    {"GroupOfThreeDistinctIcons",
     [] {
       const Bytes icon = OneBitDib(16, 16, true);
       ResBuilder b;
       for (std::uint16_t id = 7; id < 10; ++id) b.Add(3, id, 0x0C0A, icon);
       return b.Add(14, 128, 0x0C0A, IconDirectory(3, 7, icon.size(), true)).bytes();
     },
     // clang-format on
     ReadGroup, nullptr},
    {"Icon256Wide", [] { return GroupNamingOneIcon(1, 256); }, ReadGroup, nullptr},
    {"Icon257Wide", [] { return GroupNamingOneIcon(1, 257); }, ReadGroup,
     "icon group 128 (language 0x0C0A): image 1 of 1 is damaged: icon 1 (language 0x0C0A): "
     "bitmap header has 257 x 257 pixels; an icon image of at most 256 x 256 is decoded"},
    {"Bitmap16384By32768", [] { return Bitmap(16384, 32768, false); }, ReadBitmap,
     "bitmap 138 (language 0x0C0A): bitmap header has 16384 x 32768 pixels; "
     "a bitmap of at most 4096 x 4096 is decoded"},
    {"Bitmap16384By32768TopDown", [] { return Bitmap(16384, -32768, false); }, ReadBitmap,
     "bitmap 138 (language 0x0C0A): bitmap header has 16384 x 32768 pixels; "
     "a bitmap of at most 4096 x 4096 is decoded"},
    {"Bitmap4096By4096", [] { return Bitmap(4096, 4096, true); }, ReadBitmap, nullptr},
    {"Bitmap4097Wide", [] { return Bitmap(4097, 1, true); }, ReadBitmap,
     "bitmap 138 (language 0x0C0A): bitmap header has 4097 x 1 pixels; "
     "a bitmap of at most 4096 x 4096 is decoded"},
    {"Bitmap4097Tall", [] { return Bitmap(1, 4097, true); }, ReadBitmap,
     "bitmap 138 (language 0x0C0A): bitmap header has 1 x 4097 pixels; "
     "a bitmap of at most 4096 x 4096 is decoded"},
    {"BitmapTallestNegativeHeight", [] { return Bitmap(1, INT32_MIN, false); }, ReadBitmap,
     "bitmap 138 (language 0x0C0A): bitmap header has 1 x 2147483648 pixels; "
     "a bitmap of at most 4096 x 4096 is decoded"},
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileSizes : public testing::TestWithParam<Hostile> {};

TEST_P(HostileSizes, RefusedByNameWithinTheMemoryBound) {
  const Hostile& h = GetParam();
  const Bytes bytes = h.make();
  std::string error = "(no error)";
  std::size_t peak = 0;
  {
    AllocationMeter meter;
    try {
      const ResourceFile f = ResourceFile::Parse(bytes);
      h.read(f);
    } catch (const ResourceError& e) {
      error = e.what();
    }
    peak = meter.peak();
  }
  EXPECT_EQ(error, h.error ? h.error : "(no error)");
  EXPECT_LE(peak, kBytesPerInputByte * bytes.size() + kFixedBytes)
      << "held " << peak << " bytes at once reading " << bytes.size();
}

INSTANTIATE_TEST_SUITE_P(Reader, HostileSizes, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& info) {
                           return info.param.name;
                         });

// The meter itself: it sees what is held at once, not what passes through.
TEST(AllocationMeter, CountsWhatIsHeldAtOnce) {
  AllocationMeter meter;
  for (int i = 0; i < 100; ++i) {
    auto block = std::make_unique<std::uint8_t[]>(10000);
    block[0] = 1;
  }
  EXPECT_GE(meter.peak(), 10000u);
  EXPECT_LT(meter.peak(), 20000u);
  EXPECT_EQ(meter.largest(), 10000u);
  auto two = std::make_unique<std::uint8_t[]>(30000);
  auto three = std::make_unique<std::uint8_t[]>(30000);
  EXPECT_GE(meter.peak(), 60000u);
}

// The viewer's own file reads within the bound too.
TEST(HostileSizesCompiledScript, ReadsWithinTheMemoryBound) {
  const Bytes bytes = restest::CompiledScript();
  AllocationMeter meter;
  restest::DecodeEverything(ResourceFile::Parse(bytes));
  EXPECT_LE(meter.peak(), kBytesPerInputByte * bytes.size() + kFixedBytes);
}

}  // namespace
