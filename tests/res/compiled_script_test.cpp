// The compiled resource script read back: every dialog, control, string,
// image and version value that the windows show, and their language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "res/embedded_resources.h"
#include "res/resource.h"
#include "res_test_support.h"
#include "version_block.h"
#include "viewer/bars.h"
#include "viewer/buttons.h"

namespace {

using resources::ResourceFile;
using resources::ResourceName;
using restest::U8;

// Window, dialog, button, scroll-bar and static styles.
constexpr std::uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
// Windows gives two of these bits a second meaning: 0x00020000 is the minimize box on a top-level
// window and the group mark on a control, 0x00010000 the maximize box or the tab stop. Which name
// applies depends on whose style is tested.
constexpr std::uint32_t kWsMinimizeBox = 0x00020000, kWsMaximizeBox = 0x00010000,
                        kWsThickFrame = 0x00040000;
constexpr std::uint32_t kDsModalFrame = 0x80, kDsSetFont = 0x40;
constexpr std::uint32_t kDsAbsAlign = 0x01, kDsCenter = 0x0800, kDsCenterMouse = 0x1000;
constexpr std::uint32_t kWsExAppWindow = 0x00040000;
// Button kinds are numbers in the low bits of the style, not flags: a group box is 7, which
// includes the bit of 1. Kinds are therefore compared as part of the whole style and not masked
// one by one.
constexpr std::uint32_t kBsPushButton = 0, kBsDefPushButton = 1, kBsGroupBox = 7;
constexpr std::uint32_t kSbsVert = 1;
// The first three are kinds, held in the low five bits; kSsNoPrefix is a flag that shows an
// ampersand in the text as it is.
constexpr std::uint32_t kSsLeft = 0, kSsIcon = 3, kSsBitmap = 0x0E, kSsNoPrefix = 0x80;

// The tables below write ids as plain numbers, so renumbering an id listed here stops the build
// instead of leaving a row that no longer matches.
static_assert(IDD_ABOUTBOX == 100 && IDS_ABOUTBOX == 101 && IDD_MAIN_DIALOG == 102);
static_assert(IDR_MAINFRAME == 128 && IDD_INSTRUCCIONES == 130 && IDB_EJES == 138);
static_assert(IDC_ACERCA == 1011 && IDC_INSTRUCCIONES == 1012 && IDC_TEXTO == 1014);
// Windows uses the low four bits of a system menu command itself, so an item added to that menu
// needs an id whose low four bits are zero, as in 0x0010.
static_assert(IDM_ABOUTBOX == 0x0010 && IDOK == 1 && IDCANCEL == 2 && IDC_STATIC == -1);
static_assert(IDC_ROT_YZ == 1000 && IDC_TRS == 1008 && IDC_INICIALIZAR == 1010);

const ResourceFile& Script() {
  // Parsed once, on the first call, and shared by the tests as a constant. If Parse throws, the
  // static stays uninitialised and the next call to Script tries again.
  static const ResourceFile file =
      ResourceFile::Parse({EmbeddedResourceData(), EmbeddedResourceSize()});
  return file;
}

TEST(CompiledScript, EmbeddedCopyIsTheCompiledFile) {
  restest::Bytes onDisk = restest::CompiledScript();
  ASSERT_FALSE(onDisk.empty()) << HYPERCUBE_RES_FILE;
  // Must come before std::equal, which gets no end for the embedded bytes and would read past them
  // if the file on disk were longer.
  ASSERT_EQ(onDisk.size(), EmbeddedResourceSize());
  EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), EmbeddedResourceData()));
}

TEST(CompiledScript, EveryResourceDecodes) { EXPECT_NO_THROW(restest::DecodeEverything(Script())); }

TEST(CompiledScript, HoldsExactlyTheViewersResources) {
  std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
  for (const auto& e : Script().entries()) {
    // An ordinal means something only when the type and name are numbers, so a resource with a
    // text name ends the test here.
    ASSERT_TRUE(e.type.isOrdinal && e.name.isOrdinal)
        << resources::DescribeResource(e.type, e.name);
    // Single icon images are left out because the resource compiler numbers them itself; they are
    // reached through group 128 in the icon test.
    if (e.type.ordinal != resources::kTypeIcon) seen.emplace(e.type.ordinal, e.name.ordinal);
  }
  // clang-format off
  std::set<std::pair<std::uint16_t, std::uint16_t>> expected = {
      {resources::kTypeDialog, 100},    {resources::kTypeDialog, 102}, {resources::kTypeDialog, 130},
      {resources::kTypeString, 7},      {resources::kTypeGroupIcon, 128}, {resources::kTypeBitmap, 138},
      {resources::kTypeVersion, 1}};
  // Strings are stored in blocks of sixteen: id 101 falls into block 101 / 16 + 1 = 7, hence the
  // string entry 7. Comparing whole sets makes an extra resource fail just as a missing one does.
  EXPECT_EQ(seen, expected);
}

// 0x0C0A joins a primary language, 0x0A in the low ten bits, and a sublanguage, 0x0C0A >> 10 = 3.
TEST(CompiledScript, EveryResourceIsSpanishModernSort) {
  // The loop below would pass without checking anything on an empty file.
  ASSERT_FALSE(Script().entries().empty());
  for (const auto& e : Script().entries())
    EXPECT_EQ(e.language, 0x0C0A) << resources::DescribeResource(e.type, e.name);
}

// ---- The main dialog ----

TEST(MainDialog, Header) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  // Help id, weight, italic and character set exist only in the extended template format, so the
  // checks of them below depend on this one.
  EXPECT_TRUE(d.extended);
  EXPECT_EQ(d.language, 0x0C0A);
  EXPECT_EQ(d.helpId, 0u);
  EXPECT_EQ(d.style, kWsPopup | kWsVisible | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont);
  EXPECT_EQ(d.style & (kWsMinimizeBox | kWsMaximizeBox | kWsThickFrame | kDsCenter | kDsCenterMouse | kDsAbsAlign),
            0u);
  EXPECT_EQ(d.exStyle, kWsExAppWindow);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  // Sizes and positions in a template are dialog units, which depend on the font, so these are not
  // pixels.
  EXPECT_EQ(d.cx, 529);
  EXPECT_EQ(d.cy, 337);
  EXPECT_TRUE(d.menu.empty());
  EXPECT_TRUE(d.windowClass.empty());
  EXPECT_EQ(U8(d.caption), "Talvendo: Orvix - Hipercubo tetradimensional");
  EXPECT_TRUE(d.hasFont);
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.weight, 0);
  EXPECT_FALSE(d.italic);
  EXPECT_EQ(d.charset, 1);
  EXPECT_EQ(U8(d.typeface), "MS Sans Serif");
}

struct ControlRow {
  const char* name;
  std::int32_t id;
  const char* className;
  std::uint32_t styles;  // besides WS_CHILD | WS_VISIBLE
  std::int16_t x, y, cx, cy;
  const char* text;      // null: the title is the ordinal below
  // Read only when text is null. An empty string is not null: it asks for a text title that is
  // empty, as the scroll bars have.
  std::uint16_t imageId;
};
// clang-format on

void ExpectControl(const resources::DialogControl& k, const ControlRow& row) {
  EXPECT_EQ(k.id, row.id);
  EXPECT_EQ(U8(k.className), row.className);
  // An exact comparison: a style bit missing from the row fails too, so a row has to list its
  // group and tab stop marks.
  EXPECT_EQ(k.style, kWsChild | kWsVisible | row.styles);
  EXPECT_EQ(k.exStyle, 0u);
  EXPECT_EQ(k.helpId, 0u);
  EXPECT_EQ(k.x, row.x);
  EXPECT_EQ(k.y, row.y);
  EXPECT_EQ(k.cx, row.cx);
  EXPECT_EQ(k.cy, row.cy);
  if (row.text) {
    EXPECT_FALSE(k.title.isOrdinal);
    EXPECT_EQ(U8(k.title.text), row.text);
  } else {
    EXPECT_EQ(k.title, ResourceName::Id(row.imageId));
  }
  EXPECT_TRUE(k.creationData.empty());
}

// In template order, which is also the tab and Z order.
// clang-format off
const ControlRow kMainControls[] = {
    {"Cerrar", 1, "BUTTON", kBsDefPushButton | kWsTabStop, 472, 311, 50, 14, "Cerrar", 0},
    {"BarYZ", 1000, "SCROLLBAR", kSbsVert, 411, 82, 10, 175, "", 0},
    {"BarXZ", 1001, "SCROLLBAR", kSbsVert, 430, 82, 10, 175, "", 0},
    {"Proyeccion", 1002, "BUTTON", kBsPushButton | kWsTabStop, 20, 31, 50, 14, "Proyección", 0},
    {"BarXY", 1003, "SCROLLBAR", kSbsVert, 449, 82, 10, 175, "", 0},
    {"BarZT", 1004, "SCROLLBAR", kSbsVert, 468, 82, 10, 175, "", 0},
    {"BarYT", 1005, "SCROLLBAR", kSbsVert, 487, 82, 10, 175, "", 0},
    {"BarXT", 1006, "SCROLLBAR", kSbsVert, 506, 82, 10, 175, "", 0},
    {"Seccion", 1007, "BUTTON", kBsPushButton | kWsTabStop, 20, 53, 50, 14, "Sección", 0},
    {"BarTRS", 1008, "SCROLLBAR", kSbsVert, 386, 82, 10, 175, "", 0},
    {"GroupModo", -1, "BUTTON", kBsGroupBox, 13, 15, 61, 85, "MODO", 0},
    {"LabelRow", -1, "STATIC", kSsLeft | kWsGroup, 379, 68, 138, 8,
     "  TRS       YZ     XZ     XY    ZT     YT     XT", 0},
    {"GroupMovimientos", -1, "BUTTON", kBsGroupBox, 377, 52, 145, 213, "MOVIMIENTOS", 0},
    {"Ambos", 1009, "BUTTON", kBsPushButton | kWsTabStop, 20, 75, 50, 14, "Ambos", 0},
    {"Inicializar", 1010, "BUTTON", kBsPushButton | kWsTabStop, 20, 110, 50, 14, "Inicializar", 0},
    {"Acerca", 1011, "BUTTON", kBsPushButton | kWsTabStop, 19, 176, 50, 14, "Acerca de Orvix", 0},
    {"Instrucciones", 1012, "BUTTON", kBsPushButton | kWsTabStop, 19, 155, 50, 14, "Instrucciones", 0},
    {"GroupInformacion", -1, "BUTTON", kBsGroupBox, 13, 137, 61, 62, "INFORMACIÓN", 0},
    {"AxesLegend", -1, "STATIC", kSsBitmap, 385, 275, 20, 20, nullptr, 138},
};
// clang-format on

class MainDialogControl : public testing::TestWithParam<std::size_t> {};

TEST_P(MainDialogControl, MatchesItsRow) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  // The count must match before the index is used; a shorter template would otherwise be read past
  // its end.
  ASSERT_EQ(d.controls.size(), std::size(kMainControls));
  ExpectControl(d.controls[GetParam()], kMainControls[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(InTemplateOrder, MainDialogControl,
                         testing::Range<std::size_t>(0, std::size(kMainControls)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           // The position in the name, as in 12_LabelRow, makes it unique and
                           // shows the template order in the test list.
                           return std::to_string(info.param + 1) + "_" +
                                  kMainControls[info.param].name;
                         });

TEST(MainDialog, LabelRowPutsEachNameOverItsBar) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  ASSERT_EQ(d.controls.size(), 19u);
  // Index 11 is the LabelRow entry of kMainControls. One static text labels all seven bars, so the
  // blanks do the aligning: a changed number of blanks moves a name off its bar although the words
  // stay the same.
  std::string row = U8(d.controls[11].title.text);
  EXPECT_EQ(row.size(), 48u);
  EXPECT_EQ(row.find("TRS"), 2u);
  EXPECT_EQ(row.find("YZ"), 12u);
  EXPECT_EQ(row.find("XT"), 46u);
}

// The viewer's table of bars and the dialog agree: every scroll bar of the
// dialog is a row of the table, and from left to right the label row names
// them with the table's labels.
TEST(MainDialog, LabelRowNamesTheBarsOfTheViewersTable) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  const auto scrollBars = std::count_if(d.controls.begin(), d.controls.end(),
                                        [](const auto& k) { return k.className == u"SCROLLBAR"; });
  EXPECT_EQ(scrollBars, kBarCount);

  std::vector<std::pair<int, std::string>> labelsByX;
  for (const BarRow& bar : kBars) {
    const auto control = std::find_if(d.controls.begin(), d.controls.end(),
                                      [&](const auto& k) { return k.id == bar.id; });
    ASSERT_NE(control, d.controls.end()) << bar.label;
    EXPECT_EQ(control->className, u"SCROLLBAR") << bar.label;
    // The pair starts with x, so sorting puts the labels in screen order: TRS at 386 comes first
    // although its id 1008 is the highest of the bars.
    labelsByX.emplace_back(control->x, bar.label);
  }
  std::sort(labelsByX.begin(), labelsByX.end());
  std::vector<std::string> tableLabels;
  for (const auto& [x, label] : labelsByX) tableLabels.push_back(label);

  std::vector<std::string> words;
  std::istringstream row(U8(d.controls[11].title.text));
  // Reading with >> skips a run of blanks of whatever length, so only the names and their order
  // count here; the columns are checked in the test before.
  for (std::string word; row >> word;) words.push_back(word);
  EXPECT_EQ(words, tableLabels);
}

// The viewer's table of buttons and the dialog agree: each row's id is a push
// button of the dialog with the row's caption, and the rows run in the order
// of the dialog's tab stops.
TEST(MainDialog, ViewerButtonsAreTheRowsOfTheViewersTable) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  std::vector<int> buttonsInTabOrder;
  for (const auto& k : d.controls) {
    // Group boxes are of class BUTTON too, with id -1; RowOfButton gives a negative number for an
    // id outside the table, which drops them.
    if (k.className == u"BUTTON" && RowOfButton(k.id) >= 0) buttonsInTabOrder.push_back(k.id);
  }
  std::vector<int> tableIds;
  for (const ButtonRow& button : kButtons) {
    tableIds.push_back(button.id);
    const auto control = std::find_if(d.controls.begin(), d.controls.end(),
                                      [&](const auto& k) { return k.id == button.id; });
    ASSERT_NE(control, d.controls.end()) << button.caption;
    EXPECT_EQ(control->className, u"BUTTON") << button.caption;
    EXPECT_EQ(U8(control->title.text), button.caption);
  }
  EXPECT_EQ(buttonsInTabOrder, tableIds);
}

TEST(MainDialog, OnlyButtonsTakeTheTab) {
  auto d = Script().dialog(IDD_MAIN_DIALOG);
  for (const auto& k : d.controls)
    if (k.className == u"SCROLLBAR" || k.className == u"STATIC") {
      EXPECT_EQ(k.style & kWsTabStop, 0u) << k.id;
    }
  ASSERT_FALSE(d.controls.empty());
  EXPECT_EQ(d.controls.front().id, 1) << "the first tab stop, Cerrar, gets the focus";
  for (const auto& k : d.controls) EXPECT_NE(k.id, 2) << "there is no Cancel control";
}

TEST(MainDialog, PictureAreaIsFreeOfControls) {
  // 74 is the right edge of the group boxes at the left, 13 + 61, and 377 the left edge of the
  // MOVIMIENTOS box; the strip between them, 303 units wide, must stay empty.
  for (const auto& k : Script().dialog(IDD_MAIN_DIALOG).controls)
    EXPECT_TRUE(k.x + k.cx <= 74 || k.x >= 377) << U8(k.title.text);
}

// ---- About and Instructions ----

TEST(AboutDialog, Template) {
  auto d = Script().dialog(IDD_ABOUTBOX);
  EXPECT_FALSE(d.extended);
  // Unlike the main dialog this template lacks kWsVisible, so the window is created hidden and has
  // to be shown by whatever opens it.
  EXPECT_EQ(d.style, kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont);
  EXPECT_EQ(d.exStyle, 0u);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.cx, 274);
  EXPECT_EQ(d.cy, 77);
  EXPECT_TRUE(d.menu.empty());
  EXPECT_TRUE(d.windowClass.empty());
  EXPECT_EQ(U8(d.caption), "Acerca de orvix");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(U8(d.typeface), "MS Sans Serif");
  ASSERT_EQ(d.controls.size(), 4u);
  ExpectControl(d.controls[0], {"Icon", -1, "STATIC", kSsIcon, 8, 4, 21, 20, nullptr, 128});
  ExpectControl(d.controls[1], {"Name", -1, "STATIC", kSsLeft | kSsNoPrefix | kWsGroup, 40, 10, 119,
                                8, "Hipercubo tetradimensional", 0});
  // This text control is checked field by field, since its wording is not fixed here: only the
  // line count and the missing ampersand are.
  EXPECT_EQ(d.controls[2].id, -1);
  EXPECT_EQ(U8(d.controls[2].className), "STATIC");
  EXPECT_EQ(d.controls[2].style, kWsChild | kWsVisible | kSsLeft | kWsGroup);
  EXPECT_EQ(std::tie(d.controls[2].x, d.controls[2].y, d.controls[2].cx, d.controls[2].cy),
            std::make_tuple(39, 31, 165, 41));
  std::u16string credits = d.controls[2].title.text;
  EXPECT_EQ(std::count(credits.begin(), credits.end(), u'\n'), 2) << "three lines";
  // Unlike the name above it, this control lacks kSsNoPrefix, so an ampersand would disappear and
  // underline the next letter.
  EXPECT_EQ(credits.find(u'&'), std::u16string::npos) << "the credit text has no mnemonic";
  ExpectControl(d.controls[3], {"Aceptar", 1, "BUTTON", kBsDefPushButton | kWsGroup | kWsTabStop,
                                210, 6, 50, 14, "Aceptar", 0});
}

TEST(InstructionsDialog, Template) {
  auto d = Script().dialog(IDD_INSTRUCCIONES);
  EXPECT_FALSE(d.extended);
  EXPECT_EQ(d.style, kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsSetFont);
  EXPECT_EQ(d.cx, 371);
  EXPECT_EQ(d.cy, 287);
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(U8(d.caption), "Instrucciones");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(U8(d.typeface), "MS Sans Serif");
  ASSERT_EQ(d.controls.size(), 2u);
  ExpectControl(d.controls[0], {"Cerrar", 1, "BUTTON", kBsDefPushButton | kWsTabStop, 316, 267, 50,
                                14, "Cerrar", 0});
  ExpectControl(d.controls[1],
                {"Texto", 1014, "STATIC", kSsLeft | kWsGroup, 14, 12, 342, 247, "", 0});
}

// ---- String table ----

TEST(StringTable, HoldsOnlyTheSystemMenuItem) {
  EXPECT_EQ(U8(Script().string(IDS_ABOUTBOX)), "&Acerca de orvix...");
  auto all = restest::AllStrings(Script());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.begin()->first, 101);
  EXPECT_EQ(all.begin()->second.first, 0x0C0A);
  // A block has sixteen slots whether used or not: 100 and 102 share block 7 with 101, and their
  // empty slots must read as no string, not as an empty one.
  EXPECT_FALSE(Script().findString(100).has_value());
  EXPECT_FALSE(Script().findString(102).has_value());
  EXPECT_FALSE(Script().findString(1).has_value()) << "no block for ids 0 to 15";
}

// ---- Icon ----

TEST(Icon, ThreeImagesAtOneEightAndFourBits) {
  auto g = Script().iconGroup(IDR_MAINFRAME);
  EXPECT_EQ(g.language, 0x0C0A);
  ASSERT_EQ(g.images.size(), 3u);
  const std::uint16_t bits[] = {1, 8, 4};
  // The directory keeps the colour count in one byte, where 256 does not fit, so the 8-bit image
  // has 0.
  const std::uint8_t colours[] = {2, 0, 16};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& im = g.images[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(im.width, 32);
    EXPECT_EQ(im.height, 32);
    EXPECT_EQ(im.bitCount, bits[i]);
    EXPECT_EQ(im.colorCount, colours[i]);
    EXPECT_EQ(im.planes, 1);
    EXPECT_EQ(im.dib.bitCount, bits[i]);
    EXPECT_EQ(im.dib.width, 32);
    // An icon bitmap stacks the colour rows and the transparency mask, so its header gives twice
    // the 32 rows of the picture.
    EXPECT_EQ(im.dib.height, 64);
    EXPECT_EQ(im.dib.palette.size(), 1u << bits[i]);
    EXPECT_EQ(im.pixels.width, 32);
    EXPECT_EQ(im.pixels.height, 32);
    // Pixels are ARGB with alpha in the top byte; for these images it comes from the mask.
    EXPECT_EQ(im.pixels.at(0, 0) >> 24, 0u) << "the corners are transparent";
    EXPECT_EQ(im.pixels.at(31, 31) >> 24, 0u);
    EXPECT_EQ(im.pixels.at(16, 16) >> 24, 0xFFu) << "the middle is opaque";
    EXPECT_EQ(im.pixels.at(2, 20), 0xFFFFFFFFu) << "the white left edge of the outer cube";
  }
}

// ---- Axes legend ----

TEST(AxesLegend, Format) {
  auto b = Script().bitmap(IDB_EJES);
  EXPECT_EQ(b.language, 0x0C0A);
  EXPECT_EQ(b.dib.width, 75);
  EXPECT_EQ(b.dib.height, 72);
  EXPECT_EQ(b.dib.bitCount, 8);
  EXPECT_EQ(b.dib.compression, 0u);
  EXPECT_EQ(b.dib.palette.size(), 256u);
  ASSERT_EQ(b.pixels.width, 75);
  ASSERT_EQ(b.pixels.height, 72);
  std::set<std::uint32_t> used(b.pixels.argb.begin(), b.pixels.argb.end());
  EXPECT_EQ(used, (std::set<std::uint32_t>{0xFF000000u, 0xFFC0C0C0u}))
      << "black on light grey only";
}

struct PixelRow {
  const char* name;
  int x, y;
  bool black;
};

// clang-format off
const PixelRow kLegendPixels[] = {
    {"Origin", 31, 45, true},           {"ZTop", 31, 8, true},
    {"AboveZTop", 31, 7, false},        {"ZMiddle", 31, 20, true},
    {"YEnd", 70, 45, true},             {"PastYEnd", 71, 45, false},
    {"YMiddle", 50, 45, true},          {"XStart", 30, 46, true},
    {"XMiddle", 20, 56, true},          {"XEnd", 7, 69, true},
    {"PastXEnd", 6, 70, false},         {"InsideTheAxes", 45, 30, false},
    {"TopLeftCorner", 0, 0, false},     {"BottomRightCorner", 74, 71, false},
    {"LetterZTopBar", 36, 5, true},     {"LetterZBottomBar", 36, 10, true},
    {"LetterYStem", 69, 53, true},      {"LetterYDescender", 66, 56, true},
    {"LetterXCentre", 5, 59, true},     {"LetterXFoot", 3, 62, true},
    {"LeftOfLetterZ", 33, 7, false},    {"BelowLetterY", 69, 57, false},
};
// clang-format on

void PrintTo(const PixelRow& p, std::ostream* os) { *os << p.name; }

class AxesLegendPixel : public testing::TestWithParam<PixelRow> {};

TEST_P(AxesLegendPixel, HasItsColour) {
  auto b = Script().bitmap(IDB_EJES);
  const auto& p = GetParam();
  EXPECT_EQ(b.pixels.at(p.x, p.y), p.black ? 0xFF000000u : 0xFFC0C0C0u) << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Legend, AxesLegendPixel, testing::ValuesIn(kLegendPixels),
                         [](const testing::TestParamInfo<PixelRow>& info) {
                           return info.param.name;
                         });

TEST(AxesLegend, LettersStayInTheirBoxes) {
  auto b = Script().bitmap(IDB_EJES);
  struct Box {
    int x0, y0, x1, y1;
  };
  // Boxes of Z, Y and X in that order, with both corners included.
  const Box letters[] = {{34, 5, 38, 10}, {66, 48, 72, 56}, {3, 57, 7, 62}};
  // The axes meet at (31, 45): Z goes up, Y goes right and X goes down to the left, where x + y
  // stays 76, from (30, 46) to (7, 69).
  auto onAxis = [](int x, int y) {
    return (x == 31 && y >= 8 && y <= 45) || (y == 45 && x >= 31 && x <= 70) ||
           (x + y == 76 && x >= 7 && x <= 30);
  };
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 75; ++x) {
      bool inLetter = std::any_of(std::begin(letters), std::end(letters), [&](const Box& l) {
        return x >= l.x0 && x <= l.x1 && y >= l.y0 && y <= l.y1;
      });
      bool black = b.pixels.at(x, y) == 0xFF000000u;
      // Works in both directions: each axis pixel must be black and no other pixel outside the
      // letters may be. Inside a box the left side is false, which agrees with onAxis because no
      // axis enters a box.
      EXPECT_EQ(black && !inLetter, onAxis(x, y)) << x << ", " << y;
    }
  for (const Box& l : letters) {
    int rows = 0;
    for (int y = l.y0; y <= l.y1; ++y) {
      bool ink = false;
      for (int x = l.x0; x <= l.x1; ++x) ink = ink || b.pixels.at(x, y) == 0xFF000000u;
      // Adds 1 for a row with ink. The Z box needs 10 - 5 + 1 = 6, so a letter shorter than its
      // box fails.
      rows += ink;
    }
    EXPECT_EQ(rows, l.y1 - l.y0 + 1) << "every row of the letter's box carries ink";
  }
}

// ---- Version block ----

TEST(VersionBlock, FixedInformation) {
  auto v = restest::ReadVersion(Script(), 1);
  EXPECT_EQ(v.language, 0x0C0A);
  // Each value holds two 16-bit numbers, the high one first: 0x00010000 is 1 and 0, 0x00000001 is
  // 0 and 1, together version 1.0.0.1.
  EXPECT_EQ(v.fileVersionMS, 0x00010000u);
  EXPECT_EQ(v.fileVersionLS, 0x00000001u);
  EXPECT_EQ(v.productVersionMS, 0x00010000u);
  EXPECT_EQ(v.productVersionLS, 0x00000001u);
  EXPECT_EQ(v.fileFlagsMask, 0x3Fu);
  EXPECT_EQ(v.fileFlags, 0u);
  EXPECT_EQ(v.fileOS, 4u);
  EXPECT_EQ(v.fileType, 1u);
  EXPECT_EQ(v.fileSubtype, 0u);
  ASSERT_EQ(v.translations.size(), 1u);
  EXPECT_EQ(v.translations[0], std::make_pair(std::uint16_t{0x0C0A}, std::uint16_t{1200}));
}

struct VersionRow {
  const char* key;
  const char* value;  // null: present, value chosen by us, not empty
};

// clang-format off
const VersionRow kVersionStrings[] = {
    {"CompanyName", nullptr},  {"FileDescription", nullptr}, {"FileVersion", "1.0"},
    {"InternalName", ""},      {"LegalCopyright", nullptr},  {"LegalTrademarks", ""},
    {"OriginalFilename", "hypercube.exe"}, {"PrivateBuild", ""}, {"ProductName", "Hipercubo tetradimensional"},
    {"ProductVersion", "1.0"}, {"SpecialBuild", ""},
};
// clang-format on

TEST(VersionBlock, StringTable) {
  auto v = restest::ReadVersion(Script(), 1);
  ASSERT_EQ(v.stringTables.size(), 1u);
  const auto& t = v.stringTables[0];
  // The key is the translation pair in hexadecimal: language 0x0C0A, then code page 1200, which is
  // 0x04B0.
  EXPECT_EQ(U8(t.key), "0c0a04b0");
  // With the lookups below, an equal count rules out a key that has no row.
  EXPECT_EQ(t.values.size(), std::size(kVersionStrings));
  for (const auto& row : kVersionStrings) {
    SCOPED_TRACE(row.key);
    const std::u16string* value = t.find(std::u16string(row.key, row.key + std::strlen(row.key)));
    ASSERT_NE(value, nullptr);
    if (row.value) {
      EXPECT_EQ(U8(*value), row.value);
    } else {
      EXPECT_FALSE(value->empty());
    }
  }
}

}  // namespace
