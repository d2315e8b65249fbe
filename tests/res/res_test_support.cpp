// The whole of a resource file read through the reader's public calls.
#include "tests/res/res_test_support.h"

namespace restest {
namespace {

// The ids of a string block's 16 slots, when the program can reach the block
// at all (findString looks an id up in block id / 16 + 1).
bool ReachableBlock(const resources::RawResource& entry) {
  return entry.name.isOrdinal && entry.name.ordinal >= 1 && entry.name.ordinal <= 4096;
}

std::uint16_t FirstIdOf(const resources::RawResource& block) {
  return static_cast<std::uint16_t>((block.name.ordinal - 1) * 16);
}

}  // namespace

void DecodeEverything(const resources::ResourceFile& file) {
  for (const resources::RawResource& entry : file.entries()) {
    if (!entry.type.isOrdinal || !entry.name.isOrdinal) continue;
    const std::uint16_t id = entry.name.ordinal;
    switch (entry.type.ordinal) {
      case resources::kTypeDialog:
        file.dialog(id, entry.language);
        break;
      case resources::kTypeGroupIcon:
        file.iconGroup(id, entry.language);
        break;
      case resources::kTypeBitmap:
        file.bitmap(id, entry.language);
        break;
      case resources::kTypeString:
        if (ReachableBlock(entry)) file.findString(FirstIdOf(entry), entry.language);
        break;
      default:
        break;  // icons are read through their groups
    }
  }
}

std::map<std::uint16_t, std::pair<std::uint16_t, std::u16string>> AllStrings(
    const resources::ResourceFile& file) {
  std::map<std::uint16_t, std::pair<std::uint16_t, std::u16string>> out;
  for (const resources::RawResource& entry : file.entries()) {
    if (!(entry.type == resources::ResourceName::Id(resources::kTypeString))) continue;
    if (!ReachableBlock(entry)) continue;
    for (int slot = 0; slot < 16; ++slot) {
      const auto id = static_cast<std::uint16_t>(FirstIdOf(entry) + slot);
      if (auto text = file.findString(id, entry.language)) {
        out.try_emplace(id, entry.language, std::move(*text));
      }
    }
  }
  return out;
}

}  // namespace restest
