// Bounds-checked decoding of a compiled resource file and of the resource
// formats the viewer reads. Every read goes through ByteCursor, and nothing is
// allocated before the bytes it stands for are known to be there, so the
// memory a decoding takes is a fixed multiple of its input.
#include "platform/resources/resource_file.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/resources/byte_cursor.h"

namespace resources {
namespace {

// Pads to four digits but doesn't cut longer values: 0x409 gives "0x0409". The longest 32-bit
// result, "0x" with eight digits and the ending zero, takes 11 of the buffer's 16 bytes.
std::string Hex4(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

// Quotes make a textual name "5" differ from the ordinal 5 in error messages.
std::string DescribeName(const ResourceName& name) {
  if (name.isOrdinal) return std::to_string(name.ordinal);
  return "\"" + ToUtf8(name.text) + "\"";
}

std::string Describe(const ResourceName& type, const ResourceName& name, std::uint16_t language) {
  return DescribeResource(type, name) + " (language " + Hex4(language) + ")";
}

// ---- Dialog templates ------------------------------------------------------

constexpr std::uint32_t kDsSetFont = 0x40;

// The empty result for an unknown atom is a signal: ReadControl turns it into an error, so a new
// atom needs a case here before any dialog using it decodes.
std::u16string PredefinedClass(std::uint16_t atom) {
  switch (atom) {
    case 0x80:
      return u"BUTTON";
    case 0x81:
      return u"EDIT";
    case 0x82:
      return u"STATIC";
    case 0x83:
      return u"LISTBOX";
    case 0x84:
      return u"SCROLLBAR";
    case 0x85:
      return u"COMBOBOX";
    default:
      return {};
  }
}

// Reads one control from a cursor that DecodeDialog has already aligned to four bytes and named
// for errors. It leaves the cursor right after the creation data, without padding. The fields have
// no tags or lengths, so the order of reads is the format itself, and one swapped or skipped read
// shifts everything after it.
DialogControl ReadControl(ByteCursor& cursor, bool extended) {
  DialogControl control;
  // The two forms differ in order as well as in content: the extended one has a help id first and
  // puts the extended style before the style, the plain one has the style first.
  if (extended) {
    control.helpId = cursor.U32();
    control.exStyle = cursor.U32();
    control.style = cursor.U32();
  } else {
    control.style = cursor.U32();
    control.exStyle = cursor.U32();
  }
  control.x = cursor.I16();
  control.y = cursor.I16();
  control.cx = cursor.I16();
  control.cy = cursor.I16();
  // The plain form's 16-bit id is sign-extended, so that 0xFFFF becomes -1, the same value the
  // extended form gives for 0xFFFFFFFF.
  control.id =
      extended ? static_cast<std::int32_t>(cursor.U32()) : static_cast<std::int32_t>(cursor.I16());
  const ResourceName windowClass = cursor.NameOrOrdinal();
  // After an ordinal both classAtom and className are set, so callers can compare by name in
  // either case; after a textual class classAtom keeps its default.
  if (windowClass.isOrdinal) {
    control.classAtom = windowClass.ordinal;
    control.className = PredefinedClass(windowClass.ordinal);
    if (control.className.empty()) {
      cursor.Fail("has the unknown predefined class " + Hex4(windowClass.ordinal) +
                  " (known: 0x0080 to 0x0085)");
    }
  } else {
    if (windowClass.text.empty()) cursor.Fail("has no window class");
    control.className = windowClass.text;
  }
  control.title = cursor.NameOrOrdinal();
  const std::uint16_t extra = cursor.U16();
  if (extra > 0) {
    // The plain form counts the size word itself; the extended form does not.
    std::size_t count = extra;
    if (!extended) {
      // Without this check a size of 1 would wrap around in the unsigned subtraction below. A
      // plain size of 6 leaves 4 bytes of data and a size of 2 leaves none, while an extended size
      // of 6 means 6 bytes.
      if (count < 2) {
        cursor.Fail("has a creation-data size of " + std::to_string(count) +
                    ", less than its own size word");
      }
      count -= 2;
    }
    const auto bytes = cursor.Bytes(count);
    control.creationData.assign(bytes.begin(), bytes.end());
  }
  return control;
}

// Walks the template front to back with one cursor: header, menu, window class, caption, optional
// font, then the controls. SetPart before each step puts the name of that step into any error the
// cursor throws, so a new step needs its own call.
DialogTemplate DecodeDialog(const RawResource& resource) {
  ByteCursor cursor(resource.data, DescribeResource(resource));
  DialogTemplate dialog;
  dialog.language = resource.language;
  cursor.SetPart("header");
  // The next line indexes the data directly, past the cursor's checks, so four bytes must be known
  // to exist first.
  cursor.Need(4);
  // The form has to be known before the first field is read, since it decides the header's layout.
  // The extended form has a version word and then 0xFFFF where the plain form has the upper half
  // of its style.
  dialog.extended = resource.data[2] == 0xFF && resource.data[3] == 0xFF;
  if (dialog.extended) {
    const std::uint16_t version = cursor.U16();
    cursor.U16();  // signature
    if (version != 1) {
      cursor.Fail("has version " + std::to_string(version) +
                  " of the extended form; only 1 is known");
    }
    dialog.helpId = cursor.U32();
    dialog.exStyle = cursor.U32();
    dialog.style = cursor.U32();
  } else {
    dialog.style = cursor.U32();
    dialog.exStyle = cursor.U32();
  }
  const std::uint16_t count = cursor.U16();
  dialog.x = cursor.I16();
  dialog.y = cursor.I16();
  dialog.cx = cursor.I16();
  dialog.cy = cursor.I16();
  cursor.SetPart("menu");
  dialog.menu = cursor.NameOrOrdinal();
  cursor.SetPart("window class");
  dialog.windowClass = cursor.NameOrOrdinal();
  cursor.SetPart("caption");
  dialog.caption = cursor.String();
  // Without this style bit the template holds no font fields at all and the controls follow the
  // caption directly, so reading them regardless would consume the first control.
  if (dialog.style & kDsSetFont) {
    cursor.SetPart("font");
    dialog.hasFont = true;
    dialog.pointSize = cursor.U16();
    // Only the extended form stores weight, italic and charset between the point size and the
    // typeface; they take four bytes together.
    if (dialog.extended) {
      dialog.weight = cursor.U16();
      dialog.italic = cursor.U8() != 0;
      dialog.charset = cursor.U8();
    }
    dialog.typeface = cursor.String();
  }
  // Each control is read before it is kept, so the list never outgrows the
  // bytes that describe it.
  for (std::uint16_t i = 0; i < count; ++i) {
    // Numbered from 1 for the reader of the error, while the list itself counts from 0.
    cursor.SetPart("control " + std::to_string(i + 1));
    // Controls start on multiples of four counted from the start of the resource. After a control
    // that ends at offset 61 the next begins at 64. When the data ends earlier, the cursor stops
    // at the end, which the check below catches.
    cursor.Align4();
    // Catches a header count larger than the controls present, with a message giving the count; a
    // control cut off in its middle fails inside ReadControl instead.
    if (cursor.remaining() == 0) {
      cursor.Fail("of " + std::to_string(count) + " runs past the end of the resource data");
    }
    dialog.controls.push_back(ReadControl(cursor, dialog.extended));
  }
  return dialog;
}

// ---- Device-independent bitmaps ----------------------------------------------

struct DibLayout {
  // Its height stays as stored: doubled for an icon image, negative for a top-down bitmap. Use
  // `rows` for the visible height.
  Dib dib;
  // Counted from the start of the header, since dib.data begins with it. A 40-byte header with 16
  // colours gives 40 + 16 * 4 = 104.
  std::size_t bitsOffset = 0;  // first byte of the pixel rows within dib.data
  int rows = 0;                // rows of the colour image
  bool topDown = false;
};

// Reads a DIB's header and colour table and checks that its pixel rows (and,
// for an icon image, its mask) are all there, before anything is decoded.
DibLayout ReadDib(ByteCursor& cursor, bool icon) {
  cursor.SetPart("bitmap header");
  DibLayout out;
  Dib& dib = out.dib;
  const std::size_t start = cursor.offset();
  // Icon resources may hold a PNG instead of a bitmap, so the signature is tested first to give a
  // clear error. The cursor goes back to the start afterwards because the same bytes are the
  // bitmap's header size. Data shorter than eight bytes skips the test and fails in the reads
  // below.
  if (cursor.remaining() >= 8) {
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto head = cursor.Bytes(8);
    cursor.Seek(start);
    if (std::equal(head.begin(), head.end(), kPng)) {
      cursor.Fail("is a PNG image, which this reader does not decode");
    }
  }
  const std::uint32_t headerSize = cursor.U32();
  // Each accepted form begins with the same 40 bytes, which is why the fields below can be read
  // alike for all of them.
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124) {
    cursor.Fail("has a header of " + std::to_string(headerSize) +
                " bytes; expected a BITMAPINFOHEADER (40) or a later form");
  }
  dib.width = static_cast<std::int32_t>(cursor.U32());
  dib.height = static_cast<std::int32_t>(cursor.U32());
  const std::uint16_t planes = cursor.U16();
  dib.bitCount = cursor.U16();
  dib.compression = cursor.U32();
  cursor.U32();  // image size
  cursor.U32();  // pixels per metre
  cursor.U32();
  const std::uint32_t colorsUsed = cursor.U32();
  cursor.U32();  // colours important
  // The seek below stops quietly at the end of the data, so a header size that is too large must
  // be refused here rather than taken as an empty rest.
  if (headerSize > cursor.size() - start) cursor.Fail("runs past the end of the resource data");
  // Skips the extra fields of the longer headers, so that the colour table is read from where the
  // header says it ends.
  cursor.Seek(start + headerSize);

  if (planes != 1) cursor.Fail("has " + std::to_string(planes) + " planes; expected 1");
  if (dib.bitCount != 1 && dib.bitCount != 4 && dib.bitCount != 8 && dib.bitCount != 24 &&
      dib.bitCount != 32) {
    cursor.Fail("has " + std::to_string(dib.bitCount) +
                " bits per pixel; 1, 4, 8, 24 and 32 are decoded");
  }
  if (dib.compression != 0) {
    cursor.Fail("uses compression " + std::to_string(dib.compression) +
                "; only uncompressed (BI_RGB) is decoded");
  }
  // An icon image stores its colour image and its mask one above the other.
  const std::int32_t maxSide = icon ? kMaxIconSide : kMaxBitmapSide;
  // Widened to 64 bits before the sign is dropped, because the lowest 32-bit height has no
  // positive counterpart in 32 bits.
  const std::int64_t storedHeight = dib.height;
  // An icon image of 32 x 32 pixels stores a height of 64, giving 32 rows here; a bitmap with
  // height -20 gives 20.
  const std::int64_t rows = (storedHeight < 0 ? -storedHeight : storedHeight) / (icon ? 2 : 1);
  if (dib.width <= 0) cursor.Fail("has a width of " + std::to_string(dib.width) + " pixels");
  if (dib.height == 0) cursor.Fail("has a height of 0 pixels");
  // Negative heights are refused for icons, so later code can take their colour rows and their
  // mask as stored bottom up.
  if (icon && (dib.height < 0 || dib.height % 2 != 0)) {
    cursor.Fail("has a height of " + std::to_string(dib.height) +
                "; an icon image stores twice its height");
  }
  // Limiting both sides keeps the size arithmetic below and the pixel buffer in DecodePixels
  // within bounds.
  if (dib.width > maxSide || rows > maxSide) {
    cursor.Fail("has " + std::to_string(dib.width) + " x " + std::to_string(rows) + " pixels; " +
                (icon ? "an icon image" : "a bitmap") + " of at most " + std::to_string(maxSide) +
                " x " + std::to_string(maxSide) + " is decoded");
  }

  // Indexed images can address 2, 16 or 256 colours. A stored count of 0 means the full table for
  // them, and no table at 24 and 32 bits.
  const std::uint32_t maxColors = dib.bitCount <= 8 ? (1u << dib.bitCount) : 0;
  const std::uint32_t colors = colorsUsed != 0 ? colorsUsed : maxColors;
  if (dib.bitCount <= 8 && colors > maxColors) {
    cursor.Fail("lists " + std::to_string(colors) + " colours for " + std::to_string(dib.bitCount) +
                " bits per pixel");
  }
  if (dib.bitCount > 8 && colors > 256) cursor.Fail("lists " + std::to_string(colors) + " colours");
  cursor.SetPart("colour table");
  // The whole table must be there before the first entry is stored, so a false count cannot make
  // the palette grow.
  cursor.Need(std::size_t{colors} * 4);
  for (std::uint32_t i = 0; i < colors; ++i) {
    const std::uint32_t bgrx = cursor.U32();
    dib.palette.push_back(bgrx & 0x00FFFFFF);  // stored B, G, R, 0: read as 0xRRGGBB
  }
  // The table still had to be read, because the pixel rows begin after it.
  if (dib.bitCount > 8) dib.palette.clear();  // an optimisation hint only

  out.bitsOffset = cursor.offset() - start;
  out.topDown = dib.height < 0;
  out.rows = static_cast<int>(rows);
  // Rows are padded to a multiple of four bytes. Ten pixels at 4 bits are 40 bits: (40 + 31) / 32
  // = 2 words, so 8 bytes. DecodePixels computes the same stride and must stay in step with this.
  const std::uint64_t stride =
      ((std::uint64_t{static_cast<std::uint32_t>(dib.width)} * dib.bitCount + 31) / 32) * 4;
  std::uint64_t need = stride * static_cast<std::uint64_t>(rows);
  // The mask has one bit a pixel and its own row padding. A 32 x 32 icon at 4 bits needs 16 * 32 =
  // 512 bytes of colour and 4 * 32 = 128 of mask, 640 in all.
  if (icon) {
    need += ((std::uint64_t{static_cast<std::uint32_t>(dib.width)} + 31) / 32) * 4 *
            static_cast<std::uint64_t>(rows);
  }
  cursor.SetPart("pixel data");
  if (need > cursor.remaining()) {
    cursor.Fail("needs " + std::to_string(need) + " bytes for " + std::to_string(dib.width) +
                " x " + std::to_string(rows) + " pixels at " + std::to_string(dib.bitCount) +
                " bits, but only " + std::to_string(cursor.remaining()) +
                " follow the colour table");
  }
  // The narrowing cast loses nothing, since `need` was just found to be no more than the bytes
  // remaining.
  const std::size_t end = cursor.offset() + static_cast<std::size_t>(need);
  cursor.Seek(start);
  // Keeps the bytes from the header through the last row needed, an icon's mask included; anything
  // that follows in the resource is left out.
  const auto whole = cursor.Bytes(end - start);
  dib.data.assign(whole.begin(), whole.end());
  return out;
}

// The pixels of a DIB whose layout ReadDib has checked: at most 32 times the
// bytes of its rows (one bit a pixel, four bytes a decoded pixel).
Pixels DecodePixels(const ByteCursor& cursor, const DibLayout& layout, bool icon) {
  const Dib& dib = layout.dib;
  Pixels pixels;
  pixels.width = dib.width;
  pixels.height = layout.rows;
  pixels.argb.assign(static_cast<std::size_t>(pixels.width) * pixels.height, 0);
  const std::size_t stride = ((static_cast<std::size_t>(dib.width) * dib.bitCount + 31) / 32) * 4;
  const std::uint8_t* bits = dib.data.data() + layout.bitsOffset;
  bool anyAlpha = false;
  for (int row = 0; row < layout.rows; ++row) {
    // Bottom-up images store their last row first: with 32 rows, stored row 0 lands at y = 31.
    const int y = layout.topDown ? row : layout.rows - 1 - row;
    const std::uint8_t* line = bits + static_cast<std::size_t>(row) * stride;
    for (int x = 0; x < dib.width; ++x) {
      std::uint32_t argb = 0;
      if (dib.bitCount <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * dib.bitCount;
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts at bit 8,
        // so it takes byte 1 shifted by 4, and x = 3 takes the same byte shifted by 0.
        const unsigned shift = 8 - dib.bitCount - static_cast<unsigned>(bit % 8);
        const unsigned index = (line[bit / 8] >> shift) & ((1u << dib.bitCount) - 1);
        // A table may list fewer colours than the bits can address, for example 10 at 4 bits, so
        // an index read from the rows can lie beyond it.
        if (index >= dib.palette.size()) {
          FailResource(cursor.resource(), "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                              ") uses colour " + std::to_string(index) +
                                              " of a table of " +
                                              std::to_string(dib.palette.size()));
        }
        argb = 0xFF000000u | dib.palette[index];
      } else if (dib.bitCount == 24) {
        const std::uint8_t* bgr = line + static_cast<std::size_t>(x) * 3;
        argb = 0xFF000000u | (std::uint32_t{bgr[2]} << 16) | (std::uint32_t{bgr[1]} << 8) | bgr[0];
      } else {
        const std::uint8_t* bgra = line + static_cast<std::size_t>(x) * 4;
        // A plain bitmap's fourth byte is ignored and its pixels become opaque; an icon's is taken
        // as alpha for now, and the mask step below may replace it.
        const std::uint32_t alpha = icon ? bgra[3] : 0xFF;
        anyAlpha = anyAlpha || alpha != 0;
        argb = (alpha << 24) | (std::uint32_t{bgra[2]} << 16) | (std::uint32_t{bgra[1]} << 8) |
               bgra[0];
      }
      pixels.argb[static_cast<std::size_t>(y) * pixels.width + x] = argb;
    }
  }
  if (icon) {
    // The AND mask: a set bit leaves the screen showing through. A 32-bit
    // image with an alpha channel of its own keeps that instead.
    const bool useMask = dib.bitCount != 32 || !anyAlpha;
    const std::size_t maskStride = ((static_cast<std::size_t>(dib.width) + 31) / 32) * 4;
    // The mask follows the colour rows directly, at the place ReadDib included in its size check.
    const std::uint8_t* mask = bits + stride * static_cast<std::size_t>(layout.rows);
    for (int row = 0; row < layout.rows && useMask; ++row) {
      const int y = layout.rows - 1 - row;
      for (int x = 0; x < dib.width; ++x) {
        // One bit a pixel, highest bit first: x = 10 is in byte 1, shifted right by 7 - 2 = 5.
        const bool transparent =
            (mask[static_cast<std::size_t>(row) * maskStride + x / 8] >> (7 - x % 8)) & 1;
        std::uint32_t& pixel = pixels.argb[static_cast<std::size_t>(y) * pixels.width + x];
        // Alpha becomes either 0 or 255 and the colour bits stay, even under transparent pixels.
        pixel = transparent ? (pixel & 0x00FFFFFFu) : (pixel | 0xFF000000u);
      }
    }
  }
  return pixels;
}

Bitmap DecodeBitmap(const RawResource& resource) {
  ByteCursor cursor(resource.data, DescribeResource(resource));
  DibLayout layout = ReadDib(cursor, false);
  Bitmap bitmap;
  bitmap.language = resource.language;
  bitmap.pixels = DecodePixels(cursor, layout, false);
  // The move comes last because DecodePixels reads the rows out of layout.dib.
  bitmap.dib = std::move(layout.dib);
  return bitmap;
}

// Fills in just the pixels and the raw bitmap, leaving the fields DecodeIconGroup took from the
// directory entry as they are.
void DecodeIconImage(const RawResource& resource, IconImage& image) {
  ByteCursor cursor(resource.data, DescribeResource(resource));
  DibLayout layout = ReadDib(cursor, true);
  image.pixels = DecodePixels(cursor, layout, true);
  image.dib = std::move(layout.dib);
}

// ---- String table ----------------------------------------------------------

// The 16 strings of one block, by their place in it.
std::vector<std::u16string> DecodeStringBlock(const RawResource& resource) {
  const std::string what = DescribeResource(resource);
  // The string numbers in the errors below are computed from ordinal - 1, so a block named by text
  // or by 0 has no meaning.
  if (!resource.name.isOrdinal || resource.name.ordinal == 0) {
    FailResource(what, "a string block is named by a number from 1 up");
  }
  ByteCursor cursor(resource.data, what);
  std::vector<std::u16string> out;
  for (int i = 0; i < 16; ++i) {
    cursor.SetPart("string " + std::to_string((resource.name.ordinal - 1) * 16 + i));
    const std::uint16_t length = cursor.U16();
    // Checks the whole string at once, before any of it is stored.
    cursor.Need(std::size_t{length} * 2);
    std::u16string text;
    for (std::uint16_t k = 0; k < length; ++k) text.push_back(static_cast<char16_t>(cursor.U16()));
    out.push_back(std::move(text));
  }
  return out;
}

// ---- Group icons -------------------------------------------------------------

constexpr std::size_t kIconDirectoryEntry = 14;

// The group holds only a directory; the pictures are separate icon resources found by id in the
// same file. One missing, repeated, wrongly sized or damaged icon makes the whole group throw
// instead of returning a partial list.
IconGroup DecodeIconGroup(const ResourceFile& file, const RawResource& resource) {
  ByteCursor cursor(resource.data, DescribeResource(resource));
  IconGroup group;
  group.language = resource.language;
  cursor.SetPart("directory");
  const std::uint16_t reserved = cursor.U16();
  const std::uint16_t type = cursor.U16();
  const std::uint16_t count = cursor.U16();
  if (reserved != 0 || type != 1) {
    cursor.Fail("starts with " + std::to_string(reserved) + ", " + std::to_string(type) +
                "; expected 0, 1 for icons");
  }
  // Each image decodes an icon of its own, so the pictures of a group take no
  // more memory than the icons in the file; one icon named twice would let a
  // small group decode the same picture thousands of times.
  std::map<std::uint16_t, int> imageOfIcon;
  for (std::uint16_t i = 0; i < count; ++i) {
    cursor.SetPart("image " + std::to_string(i + 1) + " of " + std::to_string(count));
    cursor.Need(kIconDirectoryEntry);
    IconImage image;
    image.width = cursor.U8();
    image.height = cursor.U8();
    image.colorCount = cursor.U8();
    cursor.U8();
    image.planes = cursor.U16();
    image.bitCount = cursor.U16();
    image.bytesInRes = cursor.U32();
    image.iconId = cursor.U16();
    // When the id is already in the map, try_emplace changes nothing and `named` points at the
    // earlier entry, whose value is the number of the image that used it.
    const auto [named, first] = imageOfIcon.try_emplace(image.iconId, i + 1);
    if (!first) {
      cursor.Fail("names icon " + std::to_string(image.iconId) + ", which image " +
                  std::to_string(named->second) + " names already");
    }
    // An icon in the group's own language is preferred; failing that, the first one with this id
    // in file order is taken.
    const RawResource* icon =
        file.find(ResourceName::Id(kTypeIcon), ResourceName::Id(image.iconId), resource.language);
    if (icon == nullptr)
      icon = file.find(ResourceName::Id(kTypeIcon), ResourceName::Id(image.iconId));
    if (icon == nullptr) {
      cursor.Fail("names icon " + std::to_string(image.iconId) +
                  ", which is not in the resource file");
    }
    if (icon->data.size() != image.bytesInRes) {
      cursor.Fail("gives icon " + std::to_string(image.iconId) + " a size of " +
                  std::to_string(image.bytesInRes) + " bytes, but it holds " +
                  std::to_string(icon->data.size()));
    }
    // The inner error names the icon alone. Rethrowing through the cursor adds which group and
    // which image led to it.
    try {
      DecodeIconImage(*icon, image);
    } catch (const ResourceError& error) {
      cursor.Fail("is damaged: " + std::string(error.what()));
    }
    group.images.push_back(std::move(image));
  }
  return group;
}

// The throwing counterpart of find for the decoders that need a resource. The reference points
// into the file's own list, so it must not outlive the file.
const RawResource& Require(const ResourceFile& file, std::uint16_t type, std::uint16_t id,
                           std::optional<std::uint16_t> language) {
  const RawResource* resource = file.find(ResourceName::Id(type), ResourceName::Id(id), language);
  if (resource == nullptr) {
    std::string what = DescribeResource(ResourceName::Id(type), ResourceName::Id(id));
    if (language) what += " (language " + Hex4(*language) + ")";
    throw ResourceError(what + ": not found in the resource file");
  }
  return *resource;
}

}  // namespace

// ---- Public interface ------------------------------------------------------

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t point = text[i];
    // A high surrogate joins with a low one right after it: 0xD83D, 0xDE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. The extra increment keeps the low half from being read again.
    if (point >= 0xD800 && point < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (point >= 0xD800 && point < 0xE000) {
      // Consumes one unit only, so an ordinary character after a lone surrogate is kept.
      point = 0xFFFD;  // an unpaired surrogate
    }
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return out;
}

std::string DescribeResource(const ResourceName& type, const ResourceName& name) {
  if (type.isOrdinal) {
    switch (type.ordinal) {
      case 0:
        return "empty entry " + DescribeName(name);
      case kTypeBitmap:
        return "bitmap " + DescribeName(name);
      case kTypeIcon:
        return "icon " + DescribeName(name);
      case kTypeDialog:
        return "dialog " + DescribeName(name);
      case kTypeGroupIcon:
        return "icon group " + DescribeName(name);
      case kTypeVersion:
        return "version block " + DescribeName(name);
      case kTypeString:
        if (name.isOrdinal && name.ordinal > 0) {
          // Block 7 covers strings 96 to 111. The test for an ordinal above 0 keeps the unsigned
          // subtraction from wrapping; other names get the plain form below.
          const unsigned first = (name.ordinal - 1u) * 16u;
          return "string block " + std::to_string(name.ordinal) + " (strings " +
                 std::to_string(first) + " to " + std::to_string(first + 15) + ")";
        }
        return "string block " + DescribeName(name);
      default:
        break;
    }
  }
  return "resource of type " + DescribeName(type) + " named " + DescribeName(name);
}

std::string DescribeResource(const RawResource& resource) {
  return Describe(resource.type, resource.name, resource.language);
}

// Steps through the file entry by entry, each a header followed by its data, and copies the data
// without decoding it. Damage to the entry structure therefore throws here, while damage inside a
// resource shows when it is asked for. Empty input gives a file without entries.
ResourceFile ResourceFile::Parse(std::span<const std::uint8_t> bytes) {
  ResourceFile file;
  std::size_t pos = 0;
  // Carried along for the errors: a wrong size in one entry often shows up as nonsense in the next
  // header, so the message names the entry before it.
  std::string previous = "the start of the file";
  while (pos < bytes.size()) {
    const std::string where =
        "resource header at offset " + std::to_string(pos) + " (after " + previous + ")";
    const std::size_t left = bytes.size() - pos;
    if (left < 8) {
      FailResource(where,
                   "it runs past the end of the file (" + std::to_string(left) + " bytes left)");
    }
    ByteCursor sizes(bytes.subspan(pos), where);
    const std::uint32_t dataSize = sizes.U32();
    const std::uint32_t headerSize = sizes.U32();
    // The smallest header is 8 bytes of sizes, 4 each for an ordinal type and name, and 16 of
    // fixed fields, 32 in all. This minimum also guarantees that the loop moves forward.
    if (headerSize < 32 || headerSize > left) {
      FailResource(
          where, "it gives a header size of " + std::to_string(headerSize) + " bytes, but " +
                     (headerSize < 32 ? std::string("a header needs at least 32")
                                      : "only " + std::to_string(left) + " are left in the file"));
    }
    // A second cursor that ends with the header keeps a long type or name from running on into the
    // data.
    ByteCursor header(bytes.subspan(pos, headerSize), where);
    header.Seek(8);
    RawResource resource;
    header.SetPart("type");
    resource.type = header.NameOrOrdinal();
    header.SetPart("name");
    resource.name = header.NameOrOrdinal();
    // Alignment is counted from the header's start, which agrees with file offsets because `pos`
    // is a multiple of four on each pass.
    header.Align4();
    header.SetPart("fixed fields");
    resource.dataVersion = header.U32();
    resource.memoryFlags = header.U16();
    resource.language = header.U16();
    resource.version = header.U32();
    resource.characteristics = header.U32();
    // Taken before the entry is moved into the list, since its name is needed afterwards for
    // `previous`.
    const std::string what = DescribeResource(resource);
    if (header.offset() != headerSize) {
      FailResource(what, "its header gives its own size as " + std::to_string(headerSize) +
                             " bytes, but its fields take " + std::to_string(header.offset()));
    }
    // The subtraction cannot wrap, because the header size was checked against `left` above.
    if (dataSize > left - headerSize) {
      FailResource(what, "its data of " + std::to_string(dataSize) + " bytes at offset " +
                             std::to_string(pos + headerSize) + " runs past the end of the file (" +
                             std::to_string(bytes.size()) + " bytes)");
    }
    const auto data = bytes.subspan(pos + headerSize, dataSize);
    resource.data.assign(data.begin(), data.end());
    // Drops an entry of type 0 without data wherever it stands, not just at the start; one that
    // carries data is kept.
    const bool leadingEmpty =
        resource.type.isOrdinal && resource.type.ordinal == 0 && dataSize == 0;
    if (!leadingEmpty) file.entries_.push_back(std::move(resource));
    previous = what;
    pos += headerSize + std::size_t{dataSize};
    // Entries start on multiples of four: data ending at 101 puts the next header at 104. If
    // padding is absent after the last entry, `pos` goes past the end and the loop simply stops.
    pos = (pos + 3) & ~std::size_t{3};
  }
  return file;
}

// Linear search in file order, so without a language the first match wins. The pointer refers to
// this file's own entry and is null when nothing matches.
const RawResource* ResourceFile::find(const ResourceName& type, const ResourceName& name,
                                      std::optional<std::uint16_t> language) const {
  for (const RawResource& resource : entries_) {
    if (resource.type == type && resource.name == name &&
        (!language || resource.language == *language)) {
      return &resource;
    }
  }
  return nullptr;
}

// Decodes anew on each call, so a caller that needs the result often should keep it. A missing and
// a damaged dialog both throw ResourceError.
DialogTemplate ResourceFile::dialog(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeDialog(Require(*this, kTypeDialog, id, language));
}

// Passes the file along as well, because the group's pictures are looked up in it.
IconGroup ResourceFile::iconGroup(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeIconGroup(*this, Require(*this, kTypeGroupIcon, id, language));
}

Bitmap ResourceFile::bitmap(std::uint16_t id, std::optional<std::uint16_t> language) const {
  return DecodeBitmap(Require(*this, kTypeBitmap, id, language));
}

std::optional<std::u16string> ResourceFile::findString(
    std::uint16_t id, std::optional<std::uint16_t> language) const {
  // String 100 is in block 100 / 16 + 1 = 7, at slot 100 % 16 = 4, the reverse of the (7 - 1) * 16
  // + 4 used in DecodeStringBlock.
  const auto block = static_cast<std::uint16_t>(id / 16 + 1);
  const RawResource* resource =
      find(ResourceName::Id(kTypeString), ResourceName::Id(block), language);
  // An absent block is an ordinary "not found", whereas a damaged one throws from
  // DecodeStringBlock.
  if (resource == nullptr) return std::nullopt;
  std::u16string text = DecodeStringBlock(*resource)[id % 16];
  if (text.empty()) return std::nullopt;  // an empty slot is how a block leaves an id out
  return text;
}

// For callers that cannot go on without the text: an absent or empty string, which findString
// reports as nullopt, becomes a ResourceError here.
std::u16string ResourceFile::string(std::uint16_t id, std::optional<std::uint16_t> language) const {
  if (auto text = findString(id, language)) return *text;
  std::string what = "string " + std::to_string(id);
  if (language) what += " (language " + Hex4(*language) + ")";
  throw ResourceError(what + ": not found in the string table");
}

}  // namespace resources
