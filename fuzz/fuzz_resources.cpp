// Fuzz target: arbitrary bytes given to the resource reader as a compiled
// resource file. Every entry is read through the calls a backend makes; each
// must give a well-formed result or a ResourceError naming the entry, and the
// memory held at any moment must stay within a fixed multiple of the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/allocation_meter.h"
#include "platform/resources/resource_file.h"

namespace {

using resources::RawResource;
using resources::ResourceError;
using resources::ResourceFile;
using resources::ResourceName;

// The bound on what a reading may hold at once: the decoded pixels of a 1-bit
// picture take 32 times its bytes, and lists of records a few times theirs.
constexpr std::size_t kBytesPerInputByte = 64;
constexpr std::size_t kFixedBytes = 64 * 1024;

// Over the whole run, printed at exit for the run's summary.
struct Tally {
  long long inputs = 0;
  long long parsed = 0;
  long long decoded = 0;
  long long refused = 0;
  std::size_t largestAllocation = 0;
  std::size_t largestAllocationInput = 0;
  std::size_t highestPeak = 0;
  std::size_t highestPeakInput = 0;
  double highestRatio = 0.0;
  ~Tally() {
    std::fprintf(stderr,
                 "fuzz_resources: %lld files read, %lld parsed, %lld resources decoded, "
                 "%lld refused\n",
                 inputs, parsed, decoded, refused);
    std::fprintf(stderr,
                 "fuzz_resources: largest allocation %zu bytes (input of %zu bytes), "
                 "highest peak %zu bytes (input of %zu bytes), at most %.2f bytes held per input "
                 "byte (inputs of 1 KiB and more)\n",
                 largestAllocation, largestAllocationInput, highestPeak, highestPeakInput,
                 highestRatio);
  }
};
Tally tally;

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "resource-reader rule broken: %s\n", what.c_str());
  std::abort();
}

void Expect(bool holds, const std::string& what) {
  if (!holds) Broken(what);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void CheckPixels(const resources::Pixels& pixels, int maxSide, const std::string& what) {
  Expect(pixels.width >= 1 && pixels.width <= maxSide && pixels.height >= 1 &&
             pixels.height <= maxSide,
         what + ": picture of " + std::to_string(pixels.width) + " x " +
             std::to_string(pixels.height));
  Expect(pixels.argb.size() == static_cast<std::size_t>(pixels.width) * pixels.height,
         what + ": pixel count does not match the size");
}

void CheckDialog(const resources::DialogTemplate& dialog, const std::string& what) {
  for (const resources::DialogControl& control : dialog.controls) {
    Expect(!control.className.empty(), what + ": a control without a class");
    Expect(control.classAtom == 0 || (control.classAtom >= 0x80 && control.classAtom <= 0x85),
           what + ": a control of an unknown predefined class");
  }
}

void CheckBitmap(const resources::Bitmap& bitmap, const RawResource& entry,
                 const std::string& what) {
  CheckPixels(bitmap.pixels, resources::kMaxBitmapSide, what);
  Expect(bitmap.dib.data.size() <= entry.data.size(), what + ": a DIB larger than its resource");
  for (std::uint32_t argb : bitmap.pixels.argb)
    Expect(argb >> 24 == 0xFF, what + ": a see-through pixel");
}

void CheckIconGroup(const resources::IconGroup& group, const RawResource& entry,
                    const std::string& what) {
  Expect(group.images.size() * 14 + 6 <= entry.data.size(), what + ": more images than entries");
  std::set<std::uint16_t> icons;
  for (const resources::IconImage& image : group.images) {
    CheckPixels(image.pixels, resources::kMaxIconSide, what);
    Expect(icons.insert(image.iconId).second, what + ": one icon in two images");
    Expect(image.dib.data.size() <= image.bytesInRes, what + ": an image larger than its icon");
  }
}

// Reads one entry the way a backend would, by its type, id and language.
void ReadEntry(const ResourceFile& file, const RawResource& entry) {
  if (!entry.type.isOrdinal || !entry.name.isOrdinal) return;  // never asked for by id
  const std::string what = resources::DescribeResource(entry);
  const std::uint16_t id = entry.name.ordinal;
  try {
    switch (entry.type.ordinal) {
      case resources::kTypeDialog:
        CheckDialog(file.dialog(id, entry.language), what);
        break;
      case resources::kTypeBitmap:
        CheckBitmap(file.bitmap(id, entry.language), entry, what);
        break;
      case resources::kTypeGroupIcon:
        CheckIconGroup(file.iconGroup(id, entry.language), entry, what);
        break;
      case resources::kTypeString:
        if (id == 0 || id > 4096) return;  // no string id lives in such a block
        for (int slot = 0; slot < 16; ++slot) {
          const auto text =
              file.findString(static_cast<std::uint16_t>((id - 1) * 16 + slot), entry.language);
          Expect(!text || (!text->empty() && text->size() * 2 < entry.data.size()),
                 what + ": a string longer than its block");
        }
        break;
      default:
        return;  // icons are read through their groups
    }
    ++tally.decoded;
  } catch (const ResourceError& error) {
    // The first entry of that type, id and language is the one read.
    Expect(StartsWith(error.what(), what + ": "),
           "the error \"" + std::string(error.what()) + "\" does not name " + what);
    ++tally.refused;
  }
}

void ReadFile(std::span<const std::uint8_t> bytes) {
  ResourceFile file;
  try {
    file = ResourceFile::Parse(bytes);
  } catch (const ResourceError& error) {
    const std::string_view message = error.what();
    Expect(StartsWith(message, "resource header at offset ") ||
               message.find(" (language 0x") != std::string_view::npos,
           "the error \"" + std::string(message) + "\" names no entry");
    return;
  }
  ++tally.parsed;
  std::size_t held = 0;
  for (const RawResource& entry : file.entries()) held += entry.data.size();
  Expect(held <= bytes.size(), "entries hold more data than the file");
  Expect(file.entries().size() <= bytes.size() / 32, "more entries than headers fit in the file");
  for (const RawResource& entry : file.entries()) ReadEntry(file, entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ++tally.inputs;
  std::size_t peak = 0;
  std::size_t largest = 0;
  {
    AllocationMeter meter;
    ReadFile({data, size});
    peak = meter.peak();
    largest = meter.largest();
  }
  if (largest > tally.largestAllocation) {
    tally.largestAllocation = largest;
    tally.largestAllocationInput = size;
  }
  if (peak > tally.highestPeak) {
    tally.highestPeak = peak;
    tally.highestPeakInput = size;
  }
  if (size >= 1024) {
    const double ratio = static_cast<double>(peak) / static_cast<double>(size);
    if (ratio > tally.highestRatio) tally.highestRatio = ratio;
  }
  if (peak > kBytesPerInputByte * size + kFixedBytes) {
    Broken("reading " + std::to_string(size) + " bytes held " + std::to_string(peak) +
           " bytes at once (largest block " + std::to_string(largest) + ")");
  }
  return 0;
}
