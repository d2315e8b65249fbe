// Damaged copies of the compiled script: truncated at every length, with
// broken entry headers and with broken fields inside resources. Each must give
// a ResourceError that names the resource, and must never read out of bounds.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "res_test_support.h"
#include "version_block.h"

namespace {

using resources::ResourceError;
using resources::ResourceFile;
using restest::Bytes;

// Everything the viewer reads from its resources; the message of the first
// error, or nothing when all of it reads. Any exception but ResourceError
// escapes and fails the test.
std::optional<std::string> ReadEverything(const Bytes& bytes) {
  try {
    ResourceFile f = ResourceFile::Parse(bytes);
    restest::DecodeEverything(f);
    const std::pair<std::uint16_t, std::uint16_t> needed[] = {
        {resources::kTypeDialog, 100}, {resources::kTypeDialog, 102},
        {resources::kTypeDialog, 130}, {resources::kTypeGroupIcon, 128},
        {resources::kTypeBitmap, 138}, {resources::kTypeVersion, 1}};
    for (auto [type, id] : needed) {
      auto t = resources::ResourceName::Id(type), n = resources::ResourceName::Id(id);
      if (!f.find(t, n))
        throw ResourceError(resources::DescribeResource(t, n) + ": not found in the resource file");
    }
    restest::ReadVersion(f);
    f.string(101);
    return std::nullopt;
  } catch (const ResourceError& e) {
    return std::string(e.what());
  }
}

// Where each entry of the intact file lies, read independently of the reader.
struct Layout {
  std::size_t header = 0;   // offset of the entry header
  std::size_t data = 0;     // offset of its data
  std::size_t dataEnd = 0;  // one past its data
  std::uint16_t type = 0, name = 0;
  std::string description;
};

std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::vector<Layout> EntriesOf(const Bytes& b) {
  std::vector<Layout> out;
  std::size_t pos = 0;
  while (pos + 8 <= b.size()) {
    Layout l;
    l.header = pos;
    std::uint32_t dataSize = Get32(b, pos), headerSize = Get32(b, pos + 4);
    // The script names everything by ordinal: 0xFFFF, type, 0xFFFF, name.
    l.type = Get16(b, pos + 10);
    l.name = Get16(b, pos + 14);
    l.data = pos + headerSize;
    l.dataEnd = l.data + dataSize;
    l.description = resources::DescribeResource(resources::ResourceName::Id(l.type),
                                                resources::ResourceName::Id(l.name));
    out.push_back(l);
    pos = (l.dataEnd + 3) & ~std::size_t{3};
  }
  return out;
}

const Layout& Find(const std::vector<Layout>& entries, std::uint16_t type, std::uint16_t name) {
  for (const auto& l : entries)
    if (l.type == type && l.name == name) return l;
  throw std::logic_error("no such entry in the compiled script");
}

class DamagedScript : public testing::Test {
 protected:
  void SetUp() override {
    intact_ = restest::CompiledScript();
    ASSERT_GT(intact_.size(), 1000u) << HYPERCUBE_RES_FILE;
    ASSERT_EQ(ReadEverything(intact_), std::nullopt);
    entries_ = EntriesOf(intact_);
    ASSERT_GT(entries_.size(), 8u);
    ASSERT_EQ(entries_.front().type, 0) << "the file starts with the empty entry";
  }
  Bytes intact_;
  std::vector<Layout> entries_;
};

// The start of every error message: which resource, or which entry header.
const std::regex kNamesAResource(
    R"(^((empty entry|dialog|icon group|icon|bitmap|string block|version block) \d+|resource of type \S+ named \S+))"
    R"(( \(strings \d+ to \d+\))? \(language 0x[0-9A-F]{4}\): )"
    R"(|^resource header at offset \d+ \(after )"
    R"(|^(dialog|icon group|bitmap|version block|string) \d+: not found)");

TEST_F(DamagedScript, TruncatedAtEveryLengthNamesTheCutResource) {
  std::size_t complete = entries_.back().dataEnd;  // only padding may follow
  for (std::size_t length = 0; length < intact_.size(); ++length) {
    Bytes cut(intact_.begin(), intact_.begin() + static_cast<std::ptrdiff_t>(length));
    auto error = ReadEverything(cut);
    if (length >= complete) {
      EXPECT_EQ(error, std::nullopt) << "only the final padding is missing at " << length;
      continue;
    }
    ASSERT_TRUE(error.has_value()) << "truncated to " << length << " bytes, yet it reads";
    EXPECT_TRUE(std::regex_search(*error, kNamesAResource)) << length << ": " << *error;
    for (const Layout& l : entries_) {
      if (length > l.header && length < l.data) {
        EXPECT_NE(error->find("resource header at offset " + std::to_string(l.header)),
                  std::string::npos)
            << length << ": " << *error;
      }
      if (length >= l.data && length < l.dataEnd) {
        EXPECT_EQ(error->rfind(l.description + " (language 0x0C0A): its data", 0), 0u)
            << length << ": " << *error;
      }
    }
  }
}

struct HeaderDamage {
  const char* name;
  std::uint16_t type, id;
  bool headerSizeField;  // false: the data size
  std::int64_t value;    // >= 0: the new value; < 0: added to the old one
  const char* expected;  // a part of the message; "@" stands for the entry's offset
};

// clang-format off
const HeaderDamage kHeaderDamage[] = {
    {"DialogDataSizeHuge", 5, 102, false, 0xFFFFFFFF,
     "dialog 102 (language 0x0C0A): its data of 4294967295 bytes at offset"},
    {"DialogDataSizeZero", 5, 102, false, 0, "(after dialog 102 (language 0x0C0A))"},
    {"DialogDataSizeHalved", 5, 102, false, 600, "dialog 102 (language 0x0C0A)"},
    {"BitmapHeaderSizeTiny", 2, 138, true, 8, "resource header at offset @ (after "},
    {"BitmapHeaderSizeHuge", 2, 138, true, 0xFFFFFFFF, "resource header at offset @ (after "},
    {"VersionHeaderSizeFourMore", 16, 1, true, 36,
     "version block 1 (language 0x0C0A): its header gives its own size as 36 bytes, but its fields take 32"},
    {"IconGroupHeaderSizeFourLess", 14, 128, true, 28, "resource header at offset @ (after "},
    {"StringBlockDataSizeTooShort", 6, 7, false, 20, "(after string block 7 (strings 96 to 111) (language 0x0C0A))"},
    {"IconImageDataSizeShort", 3, 2, false, 100, "icon 2 (language 0x0C0A)"},
};
// clang-format on

void PrintTo(const HeaderDamage& d, std::ostream* os) { *os << d.name; }

class DamagedHeader : public DamagedScript, public testing::WithParamInterface<HeaderDamage> {};

TEST_P(DamagedHeader, NamesTheResource) {
  const HeaderDamage& d = GetParam();
  const Layout& l = Find(entries_, d.type, d.id);
  Bytes bytes = intact_;
  Set32(bytes, l.header + (d.headerSizeField ? 4 : 0), static_cast<std::uint32_t>(d.value));
  auto error = ReadEverything(bytes);
  ASSERT_TRUE(error.has_value());
  std::string expected = d.expected;
  if (auto at = expected.find('@'); at != std::string::npos)
    expected.replace(at, 1, std::to_string(l.header));
  EXPECT_NE(error->find(expected), std::string::npos) << *error;
}

INSTANTIATE_TEST_SUITE_P(Script, DamagedHeader, testing::ValuesIn(kHeaderDamage),
                         [](const testing::TestParamInfo<HeaderDamage>& info) {
                           return info.param.name;
                         });

struct DataDamage {
  const char* name;
  std::uint16_t type, id;
  std::size_t offset;  // within the resource data
  int width;           // 1, 2 or 4 bytes
  std::uint32_t value;
  const char* expected;  // a part of the message
};

// Offsets: the extended dialog header keeps its control count at 16, the
// plain one at 8; a DIB keeps its header size at 0, height at 8, bit count at
// 14, colours used at 32; a group icon directory keeps type at 2, count at 4
// and 14-byte entries from 6 (size at +8, icon id at +12); the string block
// of 96 to 111 keeps the length of 101 at 10; a version block keeps its
// length at 0 and the fixed information's signature at 40.
// clang-format off
const DataDamage kDataDamage[] = {
    {"MainDialogTooManyControls", 5, 102, 16, 2, 200,
     "dialog 102 (language 0x0C0A): control 20 of 200 runs past the end of the resource data"},
    {"MainDialogUnknownVersion", 5, 102, 0, 2, 2, "dialog 102 (language 0x0C0A): header has version 2"},
    {"AboutTooManyControls", 5, 100, 8, 2, 5, "dialog 100 (language 0x0C0A): control 5 of 5 runs past"},
    {"BitmapTooTall", 2, 138, 8, 4, 1000, "bitmap 138 (language 0x0C0A): pixel data needs"},
    {"BitmapOddBitCount", 2, 138, 14, 2, 7, "bitmap 138 (language 0x0C0A): bitmap header has 7 bits per pixel"},
    {"BitmapHeaderSizeField", 2, 138, 0, 4, 1000, "bitmap 138 (language 0x0C0A): bitmap header has a header of 1000"},
    {"BitmapShortColourTable", 2, 138, 32, 4, 2, "bitmap 138 (language 0x0C0A): pixel ("},
    {"BitmapCompressed", 2, 138, 16, 4, 1, "bitmap 138 (language 0x0C0A): bitmap header uses compression 1"},
    {"IconGroupIsACursor", 14, 128, 2, 2, 2, "icon group 128 (language 0x0C0A): directory starts with 0, 2"},
    {"IconGroupOneImageTooMany", 14, 128, 4, 2, 4,
     "icon group 128 (language 0x0C0A): image 4 of 4 runs past the end of the resource data"},
    {"IconGroupNamesMissingIcon", 14, 128, 6 + 14 + 12, 2, 99,
     "icon group 128 (language 0x0C0A): image 2 of 3 names icon 99, which is not in the resource file"},
    {"IconGroupWrongImageSize", 14, 128, 6 + 8, 4, 1, "icon group 128 (language 0x0C0A): image 1 of 3 gives icon"},
    {"IconImageOddHeight", 3, 1, 8, 4, 33, "an icon image stores twice its height"},
    {"StringLengthTooLong", 6, 7, 10, 2, 0x7FFF,
     "string block 7 (strings 96 to 111) (language 0x0C0A): string 101 runs past the end of the resource data"},
    {"VersionLengthTooLong", 16, 1, 0, 2, 0xFFFF, "version block 1 (language 0x0C0A): root entry has an entry"},
    {"VersionBadSignature", 16, 1, 40, 4, 0x12345678,
     "version block 1 (language 0x0C0A): fixed file information has the wrong signature"},
};
// clang-format on

void PrintTo(const DataDamage& d, std::ostream* os) { *os << d.name; }

class DamagedData : public DamagedScript, public testing::WithParamInterface<DataDamage> {};

TEST_P(DamagedData, NamesTheResource) {
  const DataDamage& d = GetParam();
  const Layout& l = Find(entries_, d.type, d.id);
  Bytes bytes = intact_;
  std::size_t at = l.data + d.offset;
  ASSERT_LE(at + static_cast<std::size_t>(d.width), l.dataEnd);
  if (d.width == 4)
    Set32(bytes, at, d.value);
  else if (d.width == 2)
    Set16(bytes, at, static_cast<std::uint16_t>(d.value));
  else
    bytes[at] = static_cast<std::uint8_t>(d.value);
  auto error = ReadEverything(bytes);
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(d.expected), std::string::npos) << *error;
}

INSTANTIATE_TEST_SUITE_P(Script, DamagedData, testing::ValuesIn(kDataDamage),
                         [](const testing::TestParamInfo<DataDamage>& info) {
                           return info.param.name;
                         });

// Every single byte inverted in turn: errors must be ResourceErrors naming a
// resource; some flips (in texts, padding) are harmless and read. The colour
// tables and pixel rows of the images are left out: any value is valid there.
TEST_F(DamagedScript, EveryByteInvertedReadsOrFailsCleanly) {
  auto inImageBody = [&](std::size_t at) {
    for (const Layout& l : entries_)
      if ((l.type == resources::kTypeBitmap || l.type == resources::kTypeIcon) &&
          at >= l.data + 40 && at < l.dataEnd)
        return true;
    return false;
  };
  int flips = 0, failures = 0;
  for (std::size_t at = 0; at < intact_.size(); ++at) {
    if (inImageBody(at)) continue;
    ++flips;
    Bytes bytes = intact_;
    bytes[at] ^= 0xFF;
    if (auto error = ReadEverything(bytes)) {
      ++failures;
      EXPECT_TRUE(std::regex_search(*error, kNamesAResource)) << at << ": " << *error;
    }
  }
  EXPECT_GT(flips, 3000);
  EXPECT_GT(failures, 0);
}

}  // namespace
