// Helpers shared by the resource tests: the compiled script's bytes and a
// builder of small hand-made .res images.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/resources/resource_file.h"

namespace restest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The .res that the build compiled from res/hypercube.rc.
inline Bytes CompiledScript() { return ReadFileBytes(HYPERCUBE_RES_FILE); }

inline std::string U8(std::u16string_view s) { return resources::ToUtf8(s); }

// Reads every dialog, icon group, bitmap and string the file holds, through the
// calls the program makes, so that a damaged one shows up at once. Throws
// resources::ResourceError.
void DecodeEverything(const resources::ResourceFile& file);

// Every non-empty string of the table, by id, with its language.
std::map<std::uint16_t, std::pair<std::uint16_t, std::u16string>> AllStrings(
    const resources::ResourceFile& file);

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutText(Bytes& b, std::u16string_view s) {
  for (char16_t c : s) Put16(b, c);
  Put16(b, 0);
}
inline void PutName(Bytes& b, const resources::ResourceName& n) {
  if (n.isOrdinal) {
    Put16(b, 0xFFFF);
    Put16(b, n.ordinal);
  } else {
    PutText(b, n.text);
  }
}
inline void Align4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}

// Builds a .res image entry by entry, starting with the empty entry.
class ResBuilder {
 public:
  ResBuilder() { Add(resources::ResourceName::Id(0), resources::ResourceName::Id(0), 0, {}); }

  ResBuilder& Add(const resources::ResourceName& type, const resources::ResourceName& name,
                  std::uint16_t language, const Bytes& data) {
    Bytes header;
    PutName(header, type);
    PutName(header, name);
    Align4(header);
    Put32(header, 0);       // data version
    Put16(header, 0x1030);  // memory flags
    Put16(header, language);
    Put32(header, 0);  // version
    Put32(header, 0);  // characteristics
    Put32(bytes_, static_cast<std::uint32_t>(data.size()));
    Put32(bytes_, static_cast<std::uint32_t>(header.size() + 8));
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    Align4(bytes_);
    return *this;
  }
  ResBuilder& Add(std::uint16_t type, std::uint16_t name, std::uint16_t language,
                  const Bytes& data) {
    return Add(resources::ResourceName::Id(type), resources::ResourceName::Id(name), language,
               data);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace restest
