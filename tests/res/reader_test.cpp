// The reader on small hand-made resource files: the format's variants that
// the viewer's own script does not use, lookups, and the error texts.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "res_test_support.h"

namespace {

using resources::ResourceError;
using resources::ResourceFile;
using resources::ResourceName;
using restest::Bytes;
using restest::Put16;
using restest::Put32;
using restest::PutName;
using restest::PutText;
using restest::ResBuilder;
using restest::U8;

// Runs the callable and hands back the text of its ResourceError, so a test can compare whole
// messages. When nothing is thrown the placeholder text comes back, which makes the comparison
// fail visibly. Any other exception passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ResourceError& e) {
    return e.what();
  }
  return "(no error)";
}

// A plain DIALOG with the given caption and no controls.
Bytes PlainDialog(std::u16string_view caption, std::uint32_t style = 0x80C80000) {
  // The two 32-bit styles fill bytes 0 to 7, which puts the control count at offset 8;
  // ControlWithoutClassIsAnError patches it there. The default style lacks the DS_SETFONT bit
  // (0x40), so no font fields follow the caption.
  Bytes b;
  Put32(b, style);
  Put32(b, 0);
  Put16(b, 0);  // controls
  for (int i = 0; i < 4; ++i) Put16(b, 10);
  PutName(b, ResourceName::Text(u""));
  PutName(b, ResourceName::Text(u""));
  PutText(b, caption);
  return b;
}

TEST(Reader, EmptyImageHasNoEntries) {
  EXPECT_TRUE(ResourceFile::Parse(ResBuilder().bytes()).entries().empty());
  EXPECT_TRUE(ResourceFile::Parse(Bytes{}).entries().empty());
}

TEST(Reader, NamedTypesAndNames) {
  // Three bytes of data need one byte of padding before the next entry, and dialog 7 can be read
  // only if the reader skips it.
  Bytes data = {1, 2, 3};
  ResBuilder b;
  b.Add(ResourceName::Text(u"MYDATA"), ResourceName::Text(u"INFO"), 0x0409, data);
  b.Add(5, 7, 0x0409, PlainDialog(u"x"));
  ResourceFile f = ResourceFile::Parse(b.bytes());
  ASSERT_EQ(f.entries().size(), 2u);
  const auto* r = f.find(ResourceName::Text(u"MYDATA"), ResourceName::Text(u"INFO"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data, data);
  EXPECT_EQ(r->language, 0x0409);
  // Add is given no memory flags, so this value comes from ResBuilder.
  EXPECT_EQ(r->memoryFlags, 0x1030);
  EXPECT_EQ(resources::DescribeResource(r->type, r->name),
            "resource of type \"MYDATA\" named \"INFO\"");
  EXPECT_EQ(U8(f.dialog(7).caption), "x")
      << "the entry after an odd-sized one is found past its padding";
}

TEST(Reader, LanguagesAreKeptApart) {
  ResBuilder b;
  // The order of these two Add calls matters: a lookup without a language takes the first match,
  // here 0x0409.
  b.Add(5, 9, 0x0409, PlainDialog(u"About"));
  b.Add(5, 9, 0x0C0A, PlainDialog(u"Acerca de"));
  ResourceFile f = ResourceFile::Parse(b.bytes());
  EXPECT_EQ(U8(f.dialog(9).caption), "About") << "with no language, the first in the file";
  EXPECT_EQ(U8(f.dialog(9, 0x0C0A).caption), "Acerca de");
  EXPECT_EQ(f.dialog(9, 0x0C0A).language, 0x0C0A);
  // A language that is asked for must match exactly. The two other languages of dialog 9 are not
  // used as a fallback, and the message includes the language requested.
  EXPECT_EQ(ErrorOf([&] { f.dialog(9, 0x0407); }),
            "dialog 9 (language 0x0407): not found in the resource file");
}

TEST(Reader, MissingResourcesAreNamed) {
  ResourceFile f = ResourceFile::Parse(ResBuilder().bytes());
  EXPECT_EQ(ErrorOf([&] { f.dialog(102); }), "dialog 102: not found in the resource file");
  EXPECT_EQ(ErrorOf([&] { f.iconGroup(128); }), "icon group 128: not found in the resource file");
  EXPECT_EQ(ErrorOf([&] { f.bitmap(138); }), "bitmap 138: not found in the resource file");
  // A missing string gives an error from string() but an empty optional from findString().
  EXPECT_EQ(ErrorOf([&] { f.string(101); }), "string 101: not found in the string table");
  EXPECT_FALSE(f.findString(101).has_value());
}

TEST(Reader, PlainDialogVariants) {
  // No DS_SETFONT, a menu and a class by name, one control of a named class
  // with an ordinal title, id 0xFFFF and creation data.
  Bytes d;
  Put32(d, 0x80C80000);
  Put32(d, 0x00000008);
  Put16(d, 1);
  Put16(d, 1);
  Put16(d, 2);
  Put16(d, 300);
  Put16(d, 200);
  PutName(d, ResourceName::Text(u"MENU1"));
  PutName(d, ResourceName::Id(0x0020));
  PutText(d, u"Título");
  restest::Align4(d);
  Put32(d, 0x50000003);
  Put32(d, 0x00000200);
  // Coordinates are signed 16-bit values: -5 is stored as 0xFFFB and must not come back as 65531.
  Put16(d, static_cast<std::uint16_t>(-5));
  Put16(d, 6);
  Put16(d, 20);
  Put16(d, 21);
  Put16(d, 0xFFFF);
  PutName(d, ResourceName::Text(u"MyControl"));
  PutName(d, ResourceName::Id(128));
  Put16(d, 6);  // creation data: the size word and four bytes
  for (std::uint8_t v : {0xDE, 0xAD, 0xBE, 0xEF}) d.push_back(v);
  ResourceFile f = ResourceFile::Parse(ResBuilder().Add(5, 1, 0x0C0A, d).bytes());
  auto t = f.dialog(1);
  EXPECT_FALSE(t.extended);
  EXPECT_FALSE(t.hasFont);
  EXPECT_EQ(t.exStyle, 8u);
  EXPECT_EQ(t.menu, ResourceName::Text(u"MENU1"));
  EXPECT_EQ(t.windowClass, ResourceName::Id(0x20));
  EXPECT_EQ(U8(t.caption), "Título");
  EXPECT_EQ(t.cx, 300);
  ASSERT_EQ(t.controls.size(), 1u);
  const auto& k = t.controls[0];
  // The stored id 0xFFFF is read as signed too, giving -1.
  EXPECT_EQ(k.id, -1);
  EXPECT_EQ(k.x, -5);
  EXPECT_EQ(k.exStyle, 0x200u);
  // A class given by name leaves the atom at 0; the name is then in className.
  EXPECT_EQ(k.classAtom, 0);
  EXPECT_EQ(U8(k.className), "MyControl");
  EXPECT_EQ(k.title, ResourceName::Id(128));
  EXPECT_EQ(k.creationData, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(Reader, ControlWithoutClassIsAnError) {
  Bytes d = PlainDialog(u"c");
  // This is the low byte of the count that PlainDialog wrote as 0.
  d[8] = 1;  // one control
  // Controls start on a 4-byte boundary. The dialog takes 26 bytes here (18 fixed, 2 for the menu,
  // 2 for the class, 4 for the caption), so two bytes of padding are added.
  restest::Align4(d);
  // Nine zero words make the 18 fixed bytes of a control: two 32-bit styles, four coordinates and
  // the id.
  for (int i = 0; i < 9; ++i) Put16(d, 0);
  Put16(d, 0);  // empty class name
  Put16(d, 0);
  Put16(d, 0);
  // Parse stays outside ErrorOf because it must succeed: the control is only decoded, and refused,
  // when dialog() is called.
  ResourceFile f = ResourceFile::Parse(ResBuilder().Add(5, 3, 0x0C0A, d).bytes());
  EXPECT_EQ(ErrorOf([&] { f.dialog(3); }),
            "dialog 3 (language 0x0C0A): control 1 has no window class");
}

Bytes Dib24TopDown() {
  Bytes b;
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, static_cast<std::uint32_t>(-2));  // top-down
  Put16(b, 1);
  Put16(b, 24);
  // Six zero fields complete the 40-byte header, among them compression and the colours used.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Row 0: red, green; row 1: blue, white. Rows padded to 8 bytes.
  for (std::uint8_t v : {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})
    b.push_back(v);
  return b;
}

TEST(Reader, TopDownTrueColourBitmap) {
  auto bm = ResourceFile::Parse(ResBuilder().Add(2, 4, 0x0C0A, Dib24TopDown()).bytes()).bitmap(4);
  ASSERT_EQ(bm.pixels.width, 2);
  ASSERT_EQ(bm.pixels.height, 2);
  // Pixels are stored as blue, green, red, so the bytes 0, 0, 255 become red in 0xAARRGGBB form,
  // with alpha set to 0xFF.
  EXPECT_EQ(bm.pixels.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bm.pixels.at(1, 0), 0xFF00FF00u);
  EXPECT_EQ(bm.pixels.at(0, 1), 0xFF0000FFu);
  EXPECT_EQ(bm.pixels.at(1, 1), 0xFFFFFFFFu);
  EXPECT_TRUE(bm.dib.palette.empty());
}

TEST(Reader, BottomUpOneBitBitmapWithTwoColours) {
  Bytes b;
  Put32(b, 40);
  Put32(b, 3);
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 1);
  for (int i = 0; i < 4; ++i) Put32(b, 0);
  Put32(b, 2);  // colours used
  Put32(b, 0);
  // Palette entry 0, followed by entry 1. Little-endian storage puts blue first, so each value
  // reads as 0x00RRGGBB.
  Put32(b, 0x00102030);
  Put32(b, 0x00405060);
  // Each row is padded to four bytes and its leftmost pixel is the highest bit: 0xA0 is 10100000,
  // so three pixels give 1, 0, 1. A positive height means the first stored row is the bottom one,
  // y = 1.
  for (std::uint8_t v : {0xA0, 0, 0, 0, 0x40, 0, 0, 0})
    b.push_back(v);  // bottom row 101, top row 010
  auto bm = ResourceFile::Parse(ResBuilder().Add(2, 4, 0x0C0A, b).bytes()).bitmap(4);
  EXPECT_EQ(bm.pixels.at(0, 1), 0xFF405060u);
  EXPECT_EQ(bm.pixels.at(1, 1), 0xFF102030u);
  EXPECT_EQ(bm.pixels.at(2, 1), 0xFF405060u);
  EXPECT_EQ(bm.pixels.at(0, 0), 0xFF102030u);
  EXPECT_EQ(bm.pixels.at(1, 0), 0xFF405060u);
}

TEST(Reader, PngIconImagesAreRefused) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  Bytes group;
  Put16(group, 0);
  Put16(group, 1);
  Put16(group, 1);
  for (std::uint8_t v : {0, 0, 0, 0}) group.push_back(v);
  Put16(group, 1);
  Put16(group, 32);
  // The size matches the 12 bytes of icon 1, so the failure comes from the PNG signature and not
  // from a size mismatch.
  Put32(group, static_cast<std::uint32_t>(png.size()));
  Put16(group, 1);
  ResourceFile f =
      ResourceFile::Parse(ResBuilder().Add(3, 1, 0x0C0A, png).Add(14, 5, 0x0C0A, group).bytes());
  // The icon's own error is wrapped in the group's, so the message names both resources.
  EXPECT_EQ(
      ErrorOf([&] { f.iconGroup(5); }),
      "icon group 5 (language 0x0C0A): image 1 of 1 is damaged: "
      "icon 1 (language 0x0C0A): bitmap header is a PNG image, which this reader does not decode");
}

TEST(Reader, StringBlockZeroHoldsNoId) {
  // Ids 0 to 15 live in block 1; a block named 0 is never read.
  Bytes block;
  // All sixteen slots hold text, so a lookup that wrongly landed in block 0 would return "x" for
  // any id.
  for (int i = 0; i < 16; ++i) {
    Put16(block, 1);
    Put16(block, 'x');
  }
  ResourceFile f = ResourceFile::Parse(ResBuilder().Add(6, 0, 0x0C0A, block).bytes());
  for (std::uint16_t id = 0; id < 16; ++id) EXPECT_FALSE(f.findString(id).has_value()) << id;
  EXPECT_TRUE(restest::AllStrings(f).empty());
}

TEST(Reader, StringsOfSeveralBlocks) {
  Bytes block1, block2;
  // Slot i of block n holds id (n - 1) * 16 + i, so slot 1 of block 1 is string 1 and slot 15 of
  // block 2 is string 31. The other slots get length 0.
  for (int i = 0; i < 16; ++i) {
    std::u16string s = i == 1 ? u"uno" : u"";
    Put16(block1, static_cast<std::uint32_t>(s.size()));
    for (char16_t c : s) Put16(block1, c);
    std::u16string t = i == 15 ? u"treinta y uno" : u"";
    Put16(block2, static_cast<std::uint32_t>(t.size()));
    for (char16_t c : t) Put16(block2, c);
  }
  ResourceFile f =
      ResourceFile::Parse(ResBuilder().Add(6, 1, 0x0C0A, block1).Add(6, 2, 0x0C0A, block2).bytes());
  EXPECT_EQ(U8(f.string(1)), "uno");
  EXPECT_EQ(U8(f.string(31)), "treinta y uno");
  // A slot of length 0 counts as no string; ids 0 and 16 are the first slots of the two blocks.
  EXPECT_FALSE(f.findString(0).has_value());
  EXPECT_FALSE(f.findString(16).has_value());
  const auto all = restest::AllStrings(f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.at(1), std::make_pair(std::uint16_t{0x0C0A}, std::u16string(u"uno")));
  EXPECT_EQ(all.at(31).second, u"treinta y uno");
}

TEST(Reader, EntryHeaderErrorsGiveTheirPlace) {
  Bytes b = ResBuilder().Add(5, 1, 0x0C0A, PlainDialog(u"a")).bytes();
  std::size_t second = b.size();
  // Six bytes hold a data size and only half of the header size, too few for the eight bytes that
  // both fields need.
  b.insert(b.end(), {1, 0, 0, 0, 8, 0});
  EXPECT_EQ(
      ErrorOf([&] { ResourceFile::Parse(b); }),
      "resource header at offset " + std::to_string(second) +
          " (after dialog 1 (language 0x0C0A)): it runs past the end of the file (6 bytes left)");
  // With no entry before it, the message gives the start of the file as the place.
  Bytes first = {0, 0, 0, 0, 0x20};
  EXPECT_EQ(ErrorOf([&] { ResourceFile::Parse(first); }),
            "resource header at offset 0 (after the start of the file): it runs past the end of "
            "the file (5 bytes left)");
}

TEST(Reader, Utf8OfUtf16) {
  EXPECT_EQ(U8(u"Sección"), "Secci\xC3\xB3n");
  // One character beyond 0xFFFF is a surrogate pair in UTF-16 and must be joined into a single
  // four-byte sequence.
  EXPECT_EQ(U8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  // Built from a number because a literal cannot name a lone surrogate; it is replaced by U+FFFD,
  // three bytes in UTF-8.
  EXPECT_EQ(U8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "an unpaired surrogate";
}

}  // namespace
