// The version block of a compiled resource file, decoded for the tests: the
// program never reads it (Windows shows it in a file's properties).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resources/resource_file.h"

namespace restest {

struct VersionInfo {
  std::uint16_t language = 0;
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0, fileFlags = 0;
  std::uint32_t fileOS = 0, fileType = 0, fileSubtype = 0;
  std::uint32_t fileDateMS = 0, fileDateLS = 0;
  struct StringTable {
    std::u16string key;                                             // e.g. u"0c0a04b0"
    std::vector<std::pair<std::u16string, std::u16string>> values;  // in file order
    const std::u16string* find(std::u16string_view name) const;
  };
  std::vector<StringTable> stringTables;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;  // language, code page
};

// Throws resources::ResourceError, naming the block, when it is missing or damaged.
VersionInfo ReadVersion(const resources::ResourceFile& file, std::uint16_t id = 1);

}  // namespace restest
