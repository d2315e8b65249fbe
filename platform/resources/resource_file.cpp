// Bounds-checked decoding of a compiled resource file and of the resource
// formats the viewer uses. Every read goes through Cursor, which knows which
// resource and which part of it it is reading, so that a short or damaged
// resource gives an error that names both.
#include "platform/resources/resource_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace resources {
namespace {

std::string Hex4(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
  return buf;
}

std::string DescribeName(const ResourceName& n) {
  if (n.isOrdinal) return std::to_string(n.ordinal);
  return "\"" + ToUtf8(n.text) + "\"";
}

std::string Describe(const ResourceName& type, const ResourceName& name, std::uint16_t language) {
  return DescribeResource(type, name) + " (language " + Hex4(language) + ")";
}

std::string Describe(const RawResource& r) { return Describe(r.type, r.name, r.language); }

[[noreturn]] void Fail(const std::string& resource, const std::string& what) {
  throw ResourceError(resource + ": " + what);
}

// Little-endian reads within one resource's bytes. `part` says what is being
// read ("control 5", "the header") for the error message.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> bytes, std::string resource)
      : bytes_(bytes), resource_(std::move(resource)) {}

  void SetPart(std::string part) { part_ = std::move(part); }
  std::size_t offset() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  const std::string& resource() const { return resource_; }

  [[noreturn]] void Fail(const std::string& what) const {
    resources::Fail(resource_, part_.empty() ? what : part_ + " " + what);
  }

  void Need(std::size_t n) const {
    if (n > remaining())
      Fail("runs past the end of the resource data (needs " + std::to_string(n) + " bytes at offset " +
           std::to_string(pos_) + ", the resource holds " + std::to_string(bytes_.size()) + ")");
  }

  std::uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  std::uint16_t U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    std::uint32_t lo = U16();
    std::uint32_t hi = U16();
    return lo | (hi << 16);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }

  std::span<const std::uint8_t> Bytes(std::size_t n) {
    Need(n);
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

  // A zero-terminated UTF-16 string.
  std::u16string String() {
    std::u16string s;
    for (;;) {
      if (remaining() < 2) Fail("has a text without its terminating zero before the end of the resource data");
      char16_t c = static_cast<char16_t>(U16());
      if (c == 0) return s;
      s.push_back(c);
    }
  }

  // 0xFFFF and an ordinal, or a zero-terminated string (empty: none).
  ResourceName NameOrOrdinal() {
    Need(2);
    if (bytes_[pos_] == 0xFF && bytes_[pos_ + 1] == 0xFF) {
      pos_ += 2;
      return ResourceName::Id(U16());
    }
    return ResourceName::Text(String());
  }

  void Align4() {
    std::size_t aligned = (pos_ + 3) & ~std::size_t{3};
    pos_ = aligned < bytes_.size() ? aligned : bytes_.size();
  }

  void Seek(std::size_t pos) { pos_ = pos < bytes_.size() ? pos : bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::string resource_;
  std::string part_;
  std::size_t pos_ = 0;
};

// ---- Dialog templates ------------------------------------------------------

constexpr std::uint32_t kDsSetFont = 0x40;

std::u16string PredefinedClass(std::uint16_t atom) {
  switch (atom) {
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    case 0x83: return u"LISTBOX";
    case 0x84: return u"SCROLLBAR";
    case 0x85: return u"COMBOBOX";
    default: return {};
  }
}

DialogTemplate DecodeDialog(const RawResource& r) {
  Cursor c(r.data, Describe(r));
  DialogTemplate d;
  d.language = r.language;
  c.SetPart("header");
  c.Need(4);
  d.extended = r.data[2] == 0xFF && r.data[3] == 0xFF;
  std::uint16_t count = 0;
  if (d.extended) {
    std::uint16_t version = c.U16();
    c.U16();  // signature
    if (version != 1) c.Fail("has version " + std::to_string(version) + " of the extended form; only 1 is known");
    d.helpId = c.U32();
    d.exStyle = c.U32();
    d.style = c.U32();
  } else {
    d.style = c.U32();
    d.exStyle = c.U32();
  }
  count = c.U16();
  d.x = c.I16();
  d.y = c.I16();
  d.cx = c.I16();
  d.cy = c.I16();
  c.SetPart("menu");
  d.menu = c.NameOrOrdinal();
  c.SetPart("window class");
  d.windowClass = c.NameOrOrdinal();
  c.SetPart("caption");
  d.caption = c.String();
  if (d.style & kDsSetFont) {
    c.SetPart("font");
    d.hasFont = true;
    d.pointSize = c.U16();
    if (d.extended) {
      d.weight = c.U16();
      d.italic = c.U8() != 0;
      d.charset = c.U8();
    }
    d.typeface = c.String();
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    c.SetPart("control " + std::to_string(i + 1));
    c.Align4();
    DialogControl k;
    if (c.remaining() == 0) c.Fail("of " + std::to_string(count) + " runs past the end of the resource data");
    if (d.extended) {
      k.helpId = c.U32();
      k.exStyle = c.U32();
      k.style = c.U32();
    } else {
      k.style = c.U32();
      k.exStyle = c.U32();
    }
    k.x = c.I16();
    k.y = c.I16();
    k.cx = c.I16();
    k.cy = c.I16();
    k.id = d.extended ? static_cast<std::int32_t>(c.U32()) : static_cast<std::int32_t>(c.I16());
    ResourceName cls = c.NameOrOrdinal();
    if (cls.isOrdinal) {
      k.classAtom = cls.ordinal;
      k.className = PredefinedClass(cls.ordinal);
      if (k.className.empty())
        c.Fail("has the unknown predefined class " + Hex4(cls.ordinal) + " (known: 0x0080 to 0x0085)");
    } else {
      if (cls.text.empty()) c.Fail("has no window class");
      k.className = cls.text;
    }
    k.title = c.NameOrOrdinal();
    std::uint16_t extra = c.U16();
    if (extra > 0) {
      // The plain form counts the size word itself; the extended form does not.
      std::size_t n = extra;
      if (!d.extended) {
        if (n < 2) c.Fail("has a creation-data size of " + std::to_string(n) + ", less than its own size word");
        n -= 2;
      }
      auto bytes = c.Bytes(n);
      k.creationData.assign(bytes.begin(), bytes.end());
    }
    d.controls.push_back(std::move(k));
  }
  return d;
}

// ---- Device-independent bitmaps ----------------------------------------------

constexpr std::int32_t kMaxDimension = 16384;

struct DibLayout {
  Dib dib;
  std::size_t bitsOffset = 0;  // first byte of the pixel rows within dib.data
  int rows = 0;                // rows of the colour image
  bool topDown = false;
};

DibLayout ReadDib(Cursor& c, bool icon) {
  c.SetPart("bitmap header");
  DibLayout out;
  Dib& dib = out.dib;
  std::size_t start = c.offset();
  if (c.remaining() >= 8) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto head = c.Bytes(8);
    c.Seek(start);
    if (std::equal(head.begin(), head.end(), kPng)) c.Fail("is a PNG image, which this reader does not decode");
  }
  std::uint32_t headerSize = c.U32();
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    c.Fail("has a header of " + std::to_string(headerSize) + " bytes; expected a BITMAPINFOHEADER (40) or a later form");
  dib.width = static_cast<std::int32_t>(c.U32());
  dib.height = static_cast<std::int32_t>(c.U32());
  std::uint16_t planes = c.U16();
  dib.bitCount = c.U16();
  dib.compression = c.U32();
  c.U32();  // image size
  c.U32();  // pixels per metre
  c.U32();
  std::uint32_t colorsUsed = c.U32();
  c.U32();  // colours important
  if (headerSize > c.size() - start) c.Fail("runs past the end of the resource data");
  c.Seek(start + headerSize);

  if (planes != 1) c.Fail("has " + std::to_string(planes) + " planes; expected 1");
  if (dib.bitCount != 1 && dib.bitCount != 4 && dib.bitCount != 8 && dib.bitCount != 24 && dib.bitCount != 32)
    c.Fail("has " + std::to_string(dib.bitCount) + " bits per pixel; 1, 4, 8, 24 and 32 are decoded");
  if (dib.compression != 0)
    c.Fail("uses compression " + std::to_string(dib.compression) + "; only uncompressed (BI_RGB) is decoded");
  if (dib.width <= 0 || dib.width > kMaxDimension)
    c.Fail("has a width of " + std::to_string(dib.width) + " pixels");
  if (dib.height == 0 || dib.height > 2 * kMaxDimension || dib.height < -kMaxDimension)
    c.Fail("has a height of " + std::to_string(dib.height) + " pixels");
  if (icon && (dib.height < 0 || dib.height % 2 != 0))
    c.Fail("has a height of " + std::to_string(dib.height) + "; an icon image stores twice its height");

  std::uint32_t maxColors = dib.bitCount <= 8 ? (1u << dib.bitCount) : 0;
  std::uint32_t colors = colorsUsed != 0 ? colorsUsed : maxColors;
  if (dib.bitCount <= 8 && colors > maxColors)
    c.Fail("lists " + std::to_string(colors) + " colours for " + std::to_string(dib.bitCount) + " bits per pixel");
  if (dib.bitCount > 8 && colors > 256) c.Fail("lists " + std::to_string(colors) + " colours");
  c.SetPart("colour table");
  for (std::uint32_t i = 0; i < colors; ++i) {
    std::uint32_t bgrx = c.U32();
    dib.palette.push_back(bgrx & 0x00FFFFFF);  // stored B, G, R, 0: the low 24 bits read as 0xRRGGBB
  }
  if (dib.bitCount > 8) dib.palette.clear();  // an optimisation hint only

  out.bitsOffset = c.offset() - start;
  out.topDown = dib.height < 0;
  int height = dib.height < 0 ? -dib.height : dib.height;
  out.rows = icon ? height / 2 : height;
  std::uint64_t stride = ((static_cast<std::uint64_t>(dib.width) * dib.bitCount + 31) / 32) * 4;
  std::uint64_t need = stride * static_cast<std::uint64_t>(out.rows);
  if (icon) need += ((static_cast<std::uint64_t>(dib.width) + 31) / 32) * 4 * static_cast<std::uint64_t>(out.rows);
  c.SetPart("pixel data");
  if (need > c.remaining())
    c.Fail("needs " + std::to_string(need) + " bytes for " + std::to_string(dib.width) + " x " +
           std::to_string(out.rows) + " pixels at " + std::to_string(dib.bitCount) + " bits, but only " +
           std::to_string(c.remaining()) + " follow the colour table");
  c.Seek(c.offset() + static_cast<std::size_t>(need));
  std::size_t end = c.offset();
  c.Seek(start);
  auto all = c.Bytes(c.size() - start);
  dib.data.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(end - start));
  c.Seek(end);
  return out;
}

Pixels DecodePixels(const Cursor& c, const DibLayout& l, bool icon) {
  const Dib& dib = l.dib;
  Pixels p;
  p.width = dib.width;
  p.height = l.rows;
  p.argb.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  std::size_t stride = ((static_cast<std::size_t>(dib.width) * dib.bitCount + 31) / 32) * 4;
  const std::uint8_t* bits = dib.data.data() + l.bitsOffset;
  bool anyAlpha = false;
  for (int row = 0; row < l.rows; ++row) {
    int y = l.topDown ? row : l.rows - 1 - row;
    const std::uint8_t* line = bits + static_cast<std::size_t>(row) * stride;
    for (int x = 0; x < dib.width; ++x) {
      std::uint32_t argb = 0;
      if (dib.bitCount <= 8) {
        std::size_t bit = static_cast<std::size_t>(x) * dib.bitCount;
        unsigned shift = 8 - dib.bitCount - static_cast<unsigned>(bit % 8);
        unsigned index = (line[bit / 8] >> shift) & ((1u << dib.bitCount) - 1);
        if (index >= dib.palette.size())
          resources::Fail(c.resource(), "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " + std::to_string(index) +
                 " of a table of " + std::to_string(dib.palette.size()));
        argb = 0xFF000000u | dib.palette[index];
      } else if (dib.bitCount == 24) {
        const std::uint8_t* q = line + static_cast<std::size_t>(x) * 3;
        argb = 0xFF000000u | (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
      } else {
        const std::uint8_t* q = line + static_cast<std::size_t>(x) * 4;
        std::uint32_t alpha = icon ? q[3] : 0xFF;
        anyAlpha = anyAlpha || alpha != 0;
        argb = (alpha << 24) | (std::uint32_t{q[2]} << 16) | (std::uint32_t{q[1]} << 8) | q[0];
      }
      p.argb[static_cast<std::size_t>(y) * p.width + x] = argb;
    }
  }
  if (icon) {
    // The AND mask: a set bit leaves the screen showing through. A 32-bit
    // image with an alpha channel of its own keeps that instead.
    bool useMask = dib.bitCount != 32 || !anyAlpha;
    std::size_t maskStride = ((static_cast<std::size_t>(dib.width) + 31) / 32) * 4;
    const std::uint8_t* mask = bits + stride * static_cast<std::size_t>(l.rows);
    for (int row = 0; row < l.rows && useMask; ++row) {
      int y = l.rows - 1 - row;
      for (int x = 0; x < dib.width; ++x) {
        bool transparent = (mask[static_cast<std::size_t>(row) * maskStride + x / 8] >> (7 - x % 8)) & 1;
        std::uint32_t& px = p.argb[static_cast<std::size_t>(y) * p.width + x];
        px = transparent ? (px & 0x00FFFFFFu) : (px | 0xFF000000u);
      }
    }
  }
  return p;
}

Bitmap DecodeBitmap(const RawResource& r) {
  Cursor c(r.data, Describe(r));
  DibLayout l = ReadDib(c, false);
  Bitmap b;
  b.language = r.language;
  b.pixels = DecodePixels(c, l, false);
  b.dib = std::move(l.dib);
  return b;
}

void DecodeIconImage(const RawResource& r, IconImage& image) {
  Cursor c(r.data, Describe(r));
  DibLayout l = ReadDib(c, true);
  image.pixels = DecodePixels(c, l, true);
  image.dib = std::move(l.dib);
}

// ---- String table ----------------------------------------------------------

// The 16 strings of one block, by their place in it.
std::vector<std::u16string> DecodeStringBlock(const RawResource& r) {
  std::string what = Describe(r);
  if (!r.name.isOrdinal || r.name.ordinal == 0) Fail(what, "a string block is named by a number from 1 up");
  Cursor c(r.data, what);
  std::vector<std::u16string> out;
  for (int i = 0; i < 16; ++i) {
    c.SetPart("string " + std::to_string((r.name.ordinal - 1) * 16 + i));
    std::uint16_t n = c.U16();
    c.Need(std::size_t{n} * 2);
    std::u16string s;
    for (std::uint16_t k = 0; k < n; ++k) s.push_back(static_cast<char16_t>(c.U16()));
    out.push_back(std::move(s));
  }
  return out;
}

// ---- Version block ---------------------------------------------------------

struct VersionNode {
  std::u16string key;
  std::uint16_t valueLength = 0;
  std::uint16_t type = 0;  // 1: text, 0: binary
  std::size_t valueStart = 0;
  std::size_t end = 0;     // one past the node
};

VersionNode ReadVersionNode(Cursor& c, std::size_t limit) {
  std::size_t start = c.offset();
  VersionNode n;
  std::uint16_t length = c.U16();
  n.valueLength = c.U16();
  n.type = c.U16();
  if (length < 6 || start + length > limit)
    c.Fail("has an entry at offset " + std::to_string(start) + " of " + std::to_string(length) +
           " bytes that does not fit in its parent (which ends at " + std::to_string(limit) + ")");
  n.end = start + length;
  n.key = c.String();
  if (c.offset() > n.end) c.Fail("has an entry whose name runs past its own length");
  c.Align4();
  n.valueStart = c.offset();
  return n;
}

// The text value of a String entry, up to its first zero or the entry's end,
// whichever the compiler that wrote it used.
std::u16string VersionText(Cursor& c, const VersionNode& n) {
  std::u16string s;
  c.Seek(n.valueStart);
  while (c.offset() + 2 <= n.end) {
    char16_t ch = static_cast<char16_t>(c.U16());
    if (ch == 0) break;
    s.push_back(ch);
  }
  return s;
}

VersionInfo DecodeVersion(const RawResource& r) {
  Cursor c(r.data, Describe(r));
  VersionInfo v;
  v.language = r.language;
  c.SetPart("root entry");
  VersionNode root = ReadVersionNode(c, r.data.size());
  if (root.key != u"VS_VERSION_INFO")
    c.Fail("is named \"" + ToUtf8(root.key) + "\"; expected \"VS_VERSION_INFO\"");
  c.SetPart("fixed file information");
  if (root.valueLength < 52) c.Fail("holds " + std::to_string(root.valueLength) + " bytes; expected 52");
  if (root.valueStart + root.valueLength > root.end) c.Fail("runs past the end of the root entry");
  std::uint32_t signature = c.U32();
  if (signature != 0xFEEF04BD) c.Fail("has the wrong signature");
  c.U32();  // structure version
  v.fileVersionMS = c.U32();
  v.fileVersionLS = c.U32();
  v.productVersionMS = c.U32();
  v.productVersionLS = c.U32();
  v.fileFlagsMask = c.U32();
  v.fileFlags = c.U32();
  v.fileOS = c.U32();
  v.fileType = c.U32();
  v.fileSubtype = c.U32();
  v.fileDateMS = c.U32();
  v.fileDateLS = c.U32();
  c.Seek(root.valueStart + root.valueLength);
  c.Align4();
  while (c.offset() < root.end) {
    c.SetPart("child entry");
    VersionNode child = ReadVersionNode(c, root.end);
    std::string childName = "entry \"" + ToUtf8(child.key) + "\"";
    if (child.key == u"StringFileInfo") {
      c.Seek(child.valueStart + (child.type == 1 ? 2u : 1u) * child.valueLength);
      c.Align4();
      while (c.offset() < child.end) {
        c.SetPart(childName);
        VersionNode table = ReadVersionNode(c, child.end);
        VersionInfo::StringTable t;
        t.key = table.key;
        c.Seek(table.valueStart);
        while (c.offset() < table.end) {
          c.SetPart("string table \"" + ToUtf8(t.key) + "\"");
          VersionNode s = ReadVersionNode(c, table.end);
          t.values.emplace_back(s.key, VersionText(c, s));
          c.Seek(s.end);
          c.Align4();
        }
        v.stringTables.push_back(std::move(t));
        c.Seek(table.end);
        c.Align4();
      }
    } else if (child.key == u"VarFileInfo") {
      c.Seek(child.valueStart);
      while (c.offset() < child.end) {
        c.SetPart(childName);
        VersionNode var = ReadVersionNode(c, child.end);
        if (var.key == u"Translation") {
          c.SetPart("entry \"Translation\"");
          if (var.valueStart + var.valueLength > var.end) c.Fail("runs past its own length");
          for (std::uint16_t k = 0; k + 4 <= var.valueLength; k += 4) {
            std::uint16_t lang = c.U16();
            std::uint16_t page = c.U16();
            v.translations.emplace_back(lang, page);
          }
        }
        c.Seek(var.end);
        c.Align4();
      }
    }
    c.Seek(child.end);
    c.Align4();
  }
  return v;
}

}  // namespace

// ---- Public interface ------------------------------------------------------

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;  // an unpaired surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string DescribeResource(const ResourceName& type, const ResourceName& name) {
  if (type.isOrdinal) {
    switch (type.ordinal) {
      case 0: return "empty entry " + DescribeName(name);
      case kTypeBitmap: return "bitmap " + DescribeName(name);
      case kTypeIcon: return "icon " + DescribeName(name);
      case kTypeDialog: return "dialog " + DescribeName(name);
      case kTypeGroupIcon: return "icon group " + DescribeName(name);
      case kTypeVersion: return "version block " + DescribeName(name);
      case kTypeString:
        if (name.isOrdinal && name.ordinal > 0) {
          unsigned first = (name.ordinal - 1u) * 16u;
          return "string block " + std::to_string(name.ordinal) + " (strings " + std::to_string(first) + " to " +
                 std::to_string(first + 15) + ")";
        }
        return "string block " + DescribeName(name);
      default: break;
    }
  }
  return "resource of type " + DescribeName(type) + " named " + DescribeName(name);
}

const std::u16string* VersionInfo::StringTable::find(std::u16string_view name) const {
  for (const auto& [k, value] : values)
    if (k == name) return &value;
  return nullptr;
}

ResourceFile ResourceFile::Parse(std::span<const std::uint8_t> bytes) {
  ResourceFile file;
  std::size_t pos = 0;
  std::string previous = "the start of the file";
  while (pos < bytes.size()) {
    std::string where = "resource header at offset " + std::to_string(pos) + " (after " + previous + ")";
    std::size_t left = bytes.size() - pos;
    if (left < 8) Fail(where, "it runs past the end of the file (" + std::to_string(left) + " bytes left)");
    Cursor c(bytes.subspan(pos), where);
    std::uint32_t dataSize = c.U32();
    std::uint32_t headerSize = c.U32();
    if (headerSize < 32 || headerSize > left)
      Fail(where, "it gives a header size of " + std::to_string(headerSize) + " bytes, but " +
                      (headerSize < 32 ? std::string("a header needs at least 32")
                                       : "only " + std::to_string(left) + " are left in the file"));
    Cursor h(bytes.subspan(pos, headerSize), where);
    h.Seek(8);
    RawResource r;
    h.SetPart("type");
    r.type = h.NameOrOrdinal();
    h.SetPart("name");
    r.name = h.NameOrOrdinal();
    h.Align4();
    h.SetPart("fixed fields");
    r.dataVersion = h.U32();
    r.memoryFlags = h.U16();
    r.language = h.U16();
    r.version = h.U32();
    r.characteristics = h.U32();
    std::string what = Describe(r);
    if (h.offset() != headerSize)
      Fail(what, "its header gives its own size as " + std::to_string(headerSize) + " bytes, but its fields take " +
                     std::to_string(h.offset()));
    if (dataSize > left - headerSize)
      Fail(what, "its data of " + std::to_string(dataSize) + " bytes at offset " + std::to_string(pos + headerSize) +
                     " runs past the end of the file (" + std::to_string(bytes.size()) + " bytes)");
    auto data = bytes.subspan(pos + headerSize, dataSize);
    r.data.assign(data.begin(), data.end());
    bool leadingEmpty = r.type.isOrdinal && r.type.ordinal == 0 && dataSize == 0;
    if (!leadingEmpty) file.entries_.push_back(std::move(r));
    previous = what;
    pos += headerSize + std::size_t{dataSize};
    pos = (pos + 3) & ~std::size_t{3};
  }
  return file;
}

ResourceFile ResourceFile::Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw ResourceError("cannot open the resource file " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw ResourceError("cannot read the resource file " + path);
  try {
    return Parse(bytes);
  } catch (const ResourceError& e) {
    throw ResourceError(path + ": " + e.what());
  }
}

const RawResource* ResourceFile::find(const ResourceName& type, const ResourceName& name,
                                      std::optional<std::uint16_t> language) const {
  for (const RawResource& r : entries_)
    if (r.type == type && r.name == name && (!language || r.language == *language)) return &r;
  return nullptr;
}

namespace {

const RawResource& Require(const ResourceFile& f, std::uint16_t type, std::uint16_t id,
                           std::optional<std::uint16_t> language) {
  const RawResource* r = f.find(ResourceName::Id(type), ResourceName::Id(id), language);
  if (!r) {
    std::string what = DescribeResource(ResourceName::Id(type), ResourceName::Id(id));
    if (language) what += " (language " + Hex4(*language) + ")";
    throw ResourceError(what + ": not found in the resource file");
  }
  return *r;
}

IconGroup DecodeIconGroup(const ResourceFile& f, const RawResource& r) {
  Cursor c(r.data, Describe(r));
  IconGroup g;
  g.language = r.language;
  c.SetPart("directory");
  std::uint16_t reserved = c.U16();
  std::uint16_t type = c.U16();
  std::uint16_t count = c.U16();
  if (reserved != 0 || type != 1)
    c.Fail("starts with " + std::to_string(reserved) + ", " + std::to_string(type) + "; expected 0, 1 for icons");
  for (std::uint16_t i = 0; i < count; ++i) {
    c.SetPart("image " + std::to_string(i + 1) + " of " + std::to_string(count));
    IconImage im;
    im.width = c.U8();
    im.height = c.U8();
    im.colorCount = c.U8();
    c.U8();
    im.planes = c.U16();
    im.bitCount = c.U16();
    im.bytesInRes = c.U32();
    im.iconId = c.U16();
    const RawResource* icon = f.find(ResourceName::Id(kTypeIcon), ResourceName::Id(im.iconId), r.language);
    if (!icon) icon = f.find(ResourceName::Id(kTypeIcon), ResourceName::Id(im.iconId));
    if (!icon) c.Fail("names icon " + std::to_string(im.iconId) + ", which is not in the resource file");
    if (icon->data.size() != im.bytesInRes)
      c.Fail("gives icon " + std::to_string(im.iconId) + " a size of " + std::to_string(im.bytesInRes) +
             " bytes, but it holds " + std::to_string(icon->data.size()));
    try {
      DecodeIconImage(*icon, im);
    } catch (const ResourceError& e) {
      c.Fail("is damaged: " + std::string(e.what()));
    }
    g.images.push_back(std::move(im));
  }
  return g;
}

}  // namespace

DialogTemplate ResourceFile::dialog(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeDialog(Require(*this, kTypeDialog, id, language));
}

IconGroup ResourceFile::iconGroup(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeIconGroup(*this, Require(*this, kTypeGroupIcon, id, language));
}

Bitmap ResourceFile::bitmap(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeBitmap(Require(*this, kTypeBitmap, id, language));
}

VersionInfo ResourceFile::version(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeVersion(Require(*this, kTypeVersion, id, language));
}

std::optional<std::u16string> ResourceFile::findString(std::uint16_t id,
                                                       std::optional<std::uint16_t> language) const {
  std::uint16_t block = static_cast<std::uint16_t>(id / 16 + 1);
  const RawResource* r = find(ResourceName::Id(kTypeString), ResourceName::Id(block), language);
  if (!r) return std::nullopt;
  std::u16string s = DecodeStringBlock(*r)[id % 16];
  if (s.empty()) return std::nullopt;  // an empty slot is how a block leaves an id out
  return s;
}

std::u16string ResourceFile::string(std::uint16_t id, std::optional<std::uint16_t> language) const {
  if (auto s = findString(id, language)) return *s;
  std::string what = "string " + std::to_string(id);
  if (language) what += " (language " + Hex4(*language) + ")";
  throw ResourceError(what + ": not found in the string table");
}

std::map<std::uint16_t, std::pair<std::uint16_t, std::u16string>> ResourceFile::strings() const {
  std::map<std::uint16_t, std::pair<std::uint16_t, std::u16string>> out;
  for (const RawResource& r : entries_) {
    if (!(r.type == ResourceName::Id(kTypeString))) continue;
    std::vector<std::u16string> block = DecodeStringBlock(r);
    for (int i = 0; i < 16; ++i)
      if (!block[static_cast<std::size_t>(i)].empty())
        out.try_emplace(static_cast<std::uint16_t>((r.name.ordinal - 1) * 16 + i), r.language,
                        block[static_cast<std::size_t>(i)]);
  }
  return out;
}

void ResourceFile::validate() const {
  for (const RawResource& r : entries_) {
    if (!r.type.isOrdinal) continue;
    switch (r.type.ordinal) {
      case kTypeDialog: DecodeDialog(r); break;
      case kTypeString: DecodeStringBlock(r); break;
      case kTypeGroupIcon: DecodeIconGroup(*this, r); break;
      case kTypeBitmap: DecodeBitmap(r); break;
      case kTypeVersion: DecodeVersion(r); break;
      case kTypeIcon: {
        IconImage im;
        DecodeIconImage(r, im);
        break;
      }
      default: break;
    }
  }
}

}  // namespace resources
