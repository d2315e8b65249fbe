// Reader of compiled Win32 resource files (.res): dialog templates, the string
// table, group icons and bitmaps, as plain data.
//
// Pure C++ with no toolkit, so that any backend can build its windows from the
// same compiled script. Every read is bounds-checked and every allocation is
// bounded by what the input holds: damaged or hostile input gives a
// ResourceError whose message names the resource and what is wrong with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace resources {

// Standard resource type ordinals.
inline constexpr std::uint16_t kTypeIcon = 3;        // RT_ICON
inline constexpr std::uint16_t kTypeBitmap = 2;      // RT_BITMAP
inline constexpr std::uint16_t kTypeDialog = 5;      // RT_DIALOG
inline constexpr std::uint16_t kTypeString = 6;      // RT_STRING
inline constexpr std::uint16_t kTypeGroupIcon = 14;  // RT_GROUP_ICON
inline constexpr std::uint16_t kTypeVersion = 16;    // RT_VERSION

// Spanish (Spain, modern sort), the language of every resource of the viewer.
inline constexpr std::uint16_t kLanguageSpanishModern = 0x0C0A;

// The largest pictures decoded. A bitmap in a dialog is at most screen-sized;
// an icon image is at most 256 x 256, the most its directory entry can name.
inline constexpr std::int32_t kMaxBitmapSide = 4096;
inline constexpr std::int32_t kMaxIconSide = 256;

// Thrown for every malformed or missing resource. what() reads like
// "dialog 102 (language 0x0C0A): control 5 runs past the end of the resource data".
class ResourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A resource type, resource name, menu, window class or control title: either
// a 16-bit ordinal or a string. An empty string with isOrdinal == false means
// "none" (no menu, no class of its own).
struct ResourceName {
  bool isOrdinal = false;
  std::uint16_t ordinal = 0;
  std::u16string text;

  static ResourceName Id(std::uint16_t id) { return {true, id, {}}; }
  static ResourceName Text(std::u16string s) { return {false, 0, std::move(s)}; }
  bool empty() const { return !isOrdinal && text.empty(); }
  friend bool operator==(const ResourceName&, const ResourceName&) = default;
};

// One entry of the file, undecoded.
struct RawResource {
  ResourceName type;
  ResourceName name;
  std::uint16_t language = 0;
  std::uint16_t memoryFlags = 0;
  std::uint32_t dataVersion = 0;
  std::uint32_t version = 0;
  std::uint32_t characteristics = 0;
  std::vector<std::uint8_t> data;
};

struct DialogControl {
  std::uint32_t helpId = 0;  // always 0 in a plain DIALOG
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::int32_t id = 0;                        // signed: IDC_STATIC reads as -1 in both forms
  std::uint16_t classAtom = 0;                // 0x80..0x85 for the predefined classes, 0 if named
  std::u16string className;                   // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR",
                                              // "COMBOBOX", or the name the template gives
  ResourceName title;                         // text, or an ordinal (SS_ICON / SS_BITMAP image id)
  std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
  std::uint16_t language = 0;
  bool extended = false;  // DIALOGEX
  std::uint32_t helpId = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  ResourceName menu;
  ResourceName windowClass;
  std::u16string caption;
  bool hasFont = false;  // DS_SETFONT: the font fields below are present
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;  // DIALOGEX only; 0 otherwise
  bool italic = false;       // DIALOGEX only
  std::uint8_t charset = 0;  // DIALOGEX only
  std::u16string typeface;
  std::vector<DialogControl> controls;
};

// A decoded picture: 0xAARRGGBB, rows from top to bottom.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  // x and y must lie within the picture.
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// A device-independent bitmap as stored in RT_BITMAP / RT_ICON data.
struct Dib {
  std::int32_t width = 0;
  std::int32_t height = 0;  // as stored (an icon image stores twice its height)
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;       // only BI_RGB (0) is decoded
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> data;      // the whole DIB: header, colour table, bits
};

struct Bitmap {
  std::uint16_t language = 0;
  Dib dib;
  Pixels pixels;  // opaque (alpha 0xFF)
};

// One image of a group icon: the directory entry and the RT_ICON it names.
struct IconImage {
  std::uint8_t width = 0;  // from the directory entry; 0 means 256
  std::uint8_t height = 0;
  std::uint8_t colorCount = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t bytesInRes = 0;
  std::uint16_t iconId = 0;  // name of the RT_ICON resource
  Dib dib;
  Pixels pixels;  // AND-mask pixels are transparent (alpha 0)
};

struct IconGroup {
  std::uint16_t language = 0;
  std::vector<IconImage> images;  // in directory order
};

class ResourceFile {
 public:
  // Splits a .res image into its entries (the leading empty entry is dropped).
  // Throws ResourceError when an entry header or its data is damaged.
  static ResourceFile Parse(std::span<const std::uint8_t> bytes);

  const std::vector<RawResource>& entries() const { return entries_; }

  // The entry of that type and name; with no language, the first in the file.
  // Returns null when there is none.
  const RawResource* find(const ResourceName& type, const ResourceName& name,
                          std::optional<std::uint16_t> language = std::nullopt) const;

  // Typed access. Each throws ResourceError when the resource is missing or
  // damaged; the message names it.
  DialogTemplate dialog(std::uint16_t id,
                        std::optional<std::uint16_t> language = std::nullopt) const;
  IconGroup iconGroup(std::uint16_t id, std::optional<std::uint16_t> language = std::nullopt) const;
  Bitmap bitmap(std::uint16_t id, std::optional<std::uint16_t> language = std::nullopt) const;

  // Strings of the string table. string() throws when the id is absent;
  // findString() returns nothing instead. Both throw when the block is damaged.
  std::u16string string(std::uint16_t id,
                        std::optional<std::uint16_t> language = std::nullopt) const;
  std::optional<std::u16string> findString(
      std::uint16_t id, std::optional<std::uint16_t> language = std::nullopt) const;

 private:
  std::vector<RawResource> entries_;
};

// Text helpers for messages and tests.
std::string ToUtf8(std::u16string_view text);
// "dialog 102", "icon group 128", "string block 7", "resource type 9 name \"X\"".
std::string DescribeResource(const ResourceName& type, const ResourceName& name);
// The same with the entry's language: "dialog 102 (language 0x0C0A)", the start
// of every error message about that entry.
std::string DescribeResource(const RawResource& resource);

}  // namespace resources
