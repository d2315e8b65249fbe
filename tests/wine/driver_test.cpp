// The driver: starts the real hypercube.exe under Wine and checks it from the
// outside, as a user and the window manager see it: its resources, its
// controls, its system menu, its dialogs, and the frames that window messages
// and real mouse clicks give, pixel by pixel against hypercube-render.
//
// Usage: hypercube-driver --exe EXE --probe DLL --scenarios DIR --refs DIR
//                         --scratch DIR --instructions FILE
//                         [--xdotool Z:\usr\bin\xdotool] [gtest flags]
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"
#include "res/settings.h"
#include "tests/fixtures/instructions.h"
#include "tests/wine/viewer_process.h"
#include "tests/wine/window_pixels.h"

namespace driver {
namespace {

std::string WindowText(HWND hwnd) {
  char text[4096] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// Text of a window of another process, however long (WM_GETTEXT is copied
// across processes).
std::string LongWindowText(HWND hwnd) {
  DWORD_PTR length = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 10000, &length);
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_BLOCK, 10000, &got);
  text.resize(got);
  return text;
}

std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    out.push_back(c);
  return out;
}

Frame Reference(const std::string& scenario) {
  std::string error;
  Frame frame = ReadPpm(Config().refs + "\\" + scenario + ".ppm", error);
  EXPECT_TRUE(error.empty()) << error;
  return frame;
}

// Sends every event of a scenario file; false with a message on failure.
bool Replay(const ViewerProcess& viewer, const std::string& scenario, std::string& error) {
  const replay::ParsedEvents parsed =
      replay::ReadEvents(Config().scenarios + "\\" + scenario + ".events");
  if (parsed.error) {
    error = parsed.error->ToString();
    return false;
  }
  for (size_t i = 0; i < parsed.events.size(); ++i) {
    const replay::Event& event = parsed.events[i];
    const std::string where = scenario + ".events, event " + std::to_string(i + 1) + " (" +
                              replay::FormatEvent(event) + "): ";
    // WM_VSCROLL carries the code in 16 bits; the renderer would read a
    // wider one differently.
    const auto* scroll = std::get_if<replay::ScrollEvent>(&event);
    if (scroll != nullptr && scroll->code > 0xFFFF) {
      error = where + "the code does not fit in a WM_VSCROLL";
      return false;
    }
    if (!viewer.Apply(event)) {
      error = where + "the program did not answer";
      return false;
    }
  }
  return true;
}

// Compares the window's frame with the renderer's for `scenario`; on a
// difference the window's frame is written beside the references.
void ExpectFrame(const ViewerProcess& viewer, const std::string& scenario) {
  const Frame expected = Reference(scenario);
  if (expected.pixels.empty()) return;
  Frame got;
  const int differing = viewer.WaitForFrame(expected, &got);
  std::string where;
  CountDifferences(got, expected, &where);
  if (differing != 0) WritePpm(Config().scratch + "\\" + scenario + ".out.ppm", got);
  std::printf("frame %-28s %d differing pixels\n", scenario.c_str(), differing);
  EXPECT_EQ(differing, 0) << "window frame vs hypercube-render for " << scenario
                          << " (x,y window/reference):" << where;
}

// ---------------------------------------------------------------------------
// The module's resources, read from the file.

class Resources : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(Config().exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot open " << Config().exe;
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(Resources, EveryResourceIsSpanishModernSort) {
  const LANGID spanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);
  ASSERT_EQ(spanish, 0x0C0A);
  struct Row {
    const char* name;
    LPCSTR type;
    int id;
  };
  // clang-format off
  const Row rows[] = {
      {"About box", RT_DIALOG, IDD_ABOUTBOX},     {"main dialog", RT_DIALOG, IDD_MAIN_DIALOG},
      {"Instructions", RT_DIALOG, IDD_INSTRUCCIONES}, {"icon group", RT_GROUP_ICON, IDR_MAINFRAME},
      {"axes bitmap", RT_BITMAP, IDB_EJES},       {"string block of 101", RT_STRING, IDS_ABOUTBOX / 16 + 1},
      {"version", RT_VERSION, 1},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_NE(FindResourceExA(module_, row.type, MAKEINTRESOURCEA(row.id), spanish), nullptr)
        << row.name;
  }
}

TEST_F(Resources, String101IsTheAboutItemAndTheOnlyString) {
  char text[256] = {};
  ASSERT_GT(LoadStringA(module_, IDS_ABOUTBOX, text, sizeof text), 0);
  EXPECT_STREQ(text, "&Acerca de orvix...");
  for (int id = 96; id < 112; ++id) {
    if (id == IDS_ABOUTBOX) continue;
    EXPECT_EQ(LoadStringA(module_, id, text, sizeof text), 0) << "string " << id;
  }
}

TEST_F(Resources, IconGroupHasThreeImagesOf32In2And256And16Colours) {
#pragma pack(push, 2)
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
  struct GroupHeader {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
  ASSERT_NE(found, nullptr);
  const auto* header = static_cast<const GroupHeader*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->type, 1) << "icon, not cursor";
  ASSERT_EQ(header->count, 3);
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
  const WORD bits[3] = {1, 8, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].width, 32) << "image " << i;
    EXPECT_EQ(entries[i].height, 32) << "image " << i;
    EXPECT_EQ(entries[i].bitCount, bits[i]) << "image " << i;
    EXPECT_NE(FindResourceA(module_, MAKEINTRESOURCEA(entries[i].id), RT_ICON), nullptr)
        << "image " << i;
  }
}

TEST_F(Resources, AxesBitmapIs75By72With8Bits) {
  HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(IDB_EJES), RT_BITMAP);
  ASSERT_NE(found, nullptr);
  const auto* info =
      static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->biWidth, 75);
  EXPECT_EQ(info->biHeight, 72);
  EXPECT_EQ(info->biBitCount, 8);
  EXPECT_EQ(info->biCompression, static_cast<DWORD>(BI_RGB));
}

class VersionBlock : public testing::Test {
 protected:
  void SetUp() override {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(Config().exe.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version block in " << Config().exe;
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(Config().exe.c_str(), 0, size, data_.data()));
  }
  // The value and whether it is present at all.
  bool Query(const char* name, std::string& value) {
    char* text = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\0c0a04b0\\") + name;
    if (!VerQueryValueA(data_.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
      return false;
    value =
        (text != nullptr && length > 0) ? std::string(text, strnlen(text, length)) : std::string();
    return true;
  }
  std::vector<char> data_;
};

TEST_F(VersionBlock, FixedPart) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u) << "1.0";
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u) << ".0.1";
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST_F(VersionBlock, TranslationIsSpanishUnicode) {
  WORD* pair = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&pair), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(pair[0], 0x0C0A);
  EXPECT_EQ(pair[1], 1200);
}

TEST_F(VersionBlock, Strings) {
  struct Row {
    const char* name;
    const char* value;  // null: present and not empty
  };
  // clang-format off
  const Row rows[] = {
      {"FileVersion", "1.0"},     {"ProductVersion", "1.0"},  {"ProductName", "Hipercubo tetradimensional"},
      {"InternalName", ""},       {"LegalTrademarks", ""},    {"PrivateBuild", ""},
      {"SpecialBuild", ""},       {"CompanyName", nullptr},   {"FileDescription", nullptr},
      {"OriginalFilename", nullptr}, {"LegalCopyright", nullptr},
  };
  // clang-format on
  for (const Row& row : rows) {
    std::string value;
    ASSERT_TRUE(Query(row.name, value)) << row.name << " missing";
    if (row.value != nullptr) {
      EXPECT_EQ(value, row.value) << row.name;
    } else {
      EXPECT_FALSE(value.empty()) << row.name;
    }
  }
}

// ---------------------------------------------------------------------------
// The main window as it opens.

class MainWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { viewer_ = new ViewerProcess(); }
  static void TearDownTestSuite() {
    delete viewer_;
    viewer_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(viewer_->ok()) << viewer_->error(); }
  static ViewerProcess* viewer_;
};
ViewerProcess* MainWindow::viewer_ = nullptr;

TEST_F(MainWindow, AnsiCodePageIsWindows1252) {
  // Every text check below compares Windows-1252 bytes.
  EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(MainWindow, CaptionStylesAndFixedSize) {
  HWND w = viewer_->window();
  EXPECT_EQ(WindowText(w), kMainCaption);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  for (DWORD bit : {DWORD{WS_POPUP}, DWORD{WS_VISIBLE}, DWORD{WS_CAPTION}, DWORD{WS_SYSMENU}})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  for (DWORD bit :
       {DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}, DWORD{WS_THICKFRAME}, DWORD{WS_CHILD}})
    EXPECT_EQ(style & bit, 0u) << std::hex << bit;
  const LONG exStyle = GetWindowLongA(w, GWL_EXSTYLE);
  EXPECT_EQ(exStyle & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  EXPECT_EQ(exStyle & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME) << "DS_MODALFRAME";
  EXPECT_EQ(GetParent(w), nullptr);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
}

struct ControlRow {
  int id;
  const char* cls;
  DWORD style;       // beyond WS_CHILD | WS_VISIBLE
  const char* text;  // null: not compared (the bitmap control)
};

// Template 102, in template order, which is also the Z order.
// clang-format off
const ControlRow kMainControls[] = {
    {IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, "Cerrar"},
    {IDC_ROT_YZ, "SCROLLBAR", SBS_VERT, ""},
    {IDC_ROT_XZ, "SCROLLBAR", SBS_VERT, ""},
    {IDC_PROYECCION, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Proyección"},
    {IDC_ROT_XY, "SCROLLBAR", SBS_VERT, ""},
    {IDC_ROT_ZT, "SCROLLBAR", SBS_VERT, ""},
    {IDC_ROT_YT, "SCROLLBAR", SBS_VERT, ""},
    {IDC_ROT_XT, "SCROLLBAR", SBS_VERT, ""},
    {IDC_SECCION, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Sección"},
    {IDC_TRS, "SCROLLBAR", SBS_VERT, ""},
    {IDC_STATIC, "BUTTON", BS_GROUPBOX, "MODO"},
    {IDC_STATIC, "STATIC", SS_LEFT | WS_GROUP, "  TRS       YZ     XZ     XY    ZT     YT     XT"},
    {IDC_STATIC, "BUTTON", BS_GROUPBOX, "MOVIMIENTOS"},
    {IDC_AMBOS, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Ambos"},
    {IDC_INICIALIZAR, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Inicializar"},
    {IDC_ACERCA, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Acerca de Orvix"},
    {IDC_INSTRUCCIONES, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, "Instrucciones"},
    {IDC_STATIC, "BUTTON", BS_GROUPBOX, "INFORMACIÓN"},
    {IDC_STATIC, "STATIC", SS_BITMAP, nullptr},
};
// clang-format on

TEST_F(MainWindow, ControlsOfTemplate102InOrder) {
  const std::vector<HWND> children = Children(viewer_->window());
  ASSERT_EQ(children.size(), std::size(kMainControls));
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlRow& row = kMainControls[i];
    HWND c = children[i];
    SCOPED_TRACE(testing::Message() << "control #" << i + 1);
    EXPECT_EQ(GetDlgCtrlID(c), row.id);
    EXPECT_EQ(ClassOf(c), row.cls);
    if (row.text != nullptr) {
      EXPECT_EQ(WindowText(c), row.text);
    }
    // The dialog manager may add bits of its own (SS_BITMAP's real-size
    // flags, a button's notify bits); the template's bits and no tab stop,
    // group or border beyond them are what is checked.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(style & (WS_TABSTOP | WS_GROUP | WS_BORDER | WS_DISABLED),
              row.style & (WS_TABSTOP | WS_GROUP))
        << std::hex << style;
    const DWORD kind = std::strcmp(row.cls, "STATIC") == 0 ? SS_TYPEMASK : 0xF;
    EXPECT_EQ(style & kind, row.style & kind) << std::hex << style;
  }
}

TEST_F(MainWindow, NoControlCoversTheFrameSquare) {
  HWND w = viewer_->window();
  const RECT square{150, 70, 550, 470};
  for (HWND c : Children(w)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &r, &square))
        << "control " << GetDlgCtrlID(c) << " \"" << WindowText(c) << "\" at " << r.left << ","
        << r.top << "-" << r.right << "," << r.bottom;
  }
  RECT client;
  GetClientRect(w, &client);
  EXPECT_GE(client.right, 550);
  EXPECT_GE(client.bottom, 470);
}

TEST_F(MainWindow, FocusStartsOnCerrar) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(viewer_->threadId(), &info));
  EXPECT_EQ(info.hwndFocus, viewer_->Control(IDOK));
}

TEST_F(MainWindow, BigAndSmallIconAreTheApplicationIcon) {
  std::string error;
  std::string header;
  viewer_->SystemMenu(error, &header);
  ASSERT_TRUE(error.empty()) << error;
  char big[32] = {};
  char small[32] = {};
  int count = 0;
  ASSERT_EQ(std::sscanf(header.c_str(), "count %d icons %31s %31s", &count, big, small), 3)
      << header;
  EXPECT_STRNE(big, "00000000") << "no big icon set";
  EXPECT_STREQ(big, small) << "the same 32 x 32 icon serves as both";
}

TEST_F(MainWindow, ScrollRangesAndInitialPositions) {
  struct Row {
    int id;
    int minimum, maximum, position;
  };
  // clang-format off
  const Row rows[] = {
      {IDC_TRS, -470, 470, 0},       {IDC_ROT_YZ, 0, 720, 346}, {IDC_ROT_XZ, 0, 720, 68},
      {IDC_ROT_XY, 0, 720, 32},      {IDC_ROT_ZT, 0, 720, 0},   {IDC_ROT_YT, 0, 720, 0},
      {IDC_ROT_XT, 0, 720, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    int minimum = 1;
    int maximum = -1;
    GetScrollRange(viewer_->Control(row.id), SB_CTL, &minimum, &maximum);
    EXPECT_EQ(minimum, row.minimum) << "bar " << row.id;
    EXPECT_EQ(maximum, row.maximum) << "bar " << row.id;
    EXPECT_EQ(viewer_->ScrollPos(row.id), row.position) << "bar " << row.id;
  }
}

TEST_F(MainWindow, SystemMenuEndsWithSeparatorAndAboutItem) {
  std::string error;
  const std::vector<std::string> items = viewer_->SystemMenu(error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2], "0 1 ") << "a separator";
  EXPECT_EQ(items.back(), "16 0 &Acerca de orvix...") << "id 0x0010 with its text";
}

TEST_F(MainWindow, FirstFrameIsTheInitialPose) { ExpectFrame(*viewer_, "initial"); }

// ---------------------------------------------------------------------------
// Frames after the events of each scenario file, against hypercube-render.

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Config().scenarios + "\\*.events").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    names.push_back(name.substr(0, name.size() - std::strlen(".events")));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

class Scenario : public testing::TestWithParam<std::string> {};

TEST_P(Scenario, WindowFrameEqualsRenderer) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  std::string error;
  ASSERT_TRUE(Replay(viewer, GetParam(), error)) << error;
  ASSERT_TRUE(viewer.Running()) << "the program ended";
  ExpectFrame(viewer, GetParam());
  DWORD exitCode = 1;
  EXPECT_TRUE(viewer.Close(&exitCode)) << "\"Cerrar\" did not end the program";
  EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Events, Scenario, testing::ValuesIn(ScenarioNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param)
                             name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// ---------------------------------------------------------------------------
// Scroll bars show what the handlers stored.

TEST(ScrollPositions, BarsFollowTheHandlers) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  struct Step {
    const char* name;
    int bar;
    uint32_t code;
    int32_t position;
    int expected;
  };
  // clang-format off
  const Step steps[] = {
      {"TRS dragged to -235", IDC_TRS, SB_THUMBTRACK, -235, -235},
      {"TRS released at -235", IDC_TRS, SB_THUMBPOSITION, -235, -235},
      {"TRS one step up", IDC_TRS, SB_LINEUP, 0, -240},
      {"TRS page down moves nothing", IDC_TRS, SB_PAGEDOWN, 0, -240},
      {"TRS dragged to 468", IDC_TRS, SB_THUMBTRACK, 468, 468},
      {"TRS down stops at 470", IDC_TRS, SB_LINEDOWN, 0, 470},
      {"TRS down stays at 470", IDC_TRS, SB_LINEDOWN, 0, 470},
      {"YZ dragged to 2", IDC_ROT_YZ, SB_THUMBTRACK, 2, 2},
      {"YZ up from 2 stops at 0", IDC_ROT_YZ, SB_LINEUP, 0, 0},
      {"YZ up from 0 stays", IDC_ROT_YZ, SB_LINEUP, 0, 0},
      {"XT dragged to 718", IDC_ROT_XT, SB_THUMBTRACK, 718, 718},
      {"XT down from 718 stops at 720", IDC_ROT_XT, SB_LINEDOWN, 0, 720},
      {"XY down", IDC_ROT_XY, SB_LINEDOWN, 0, 36},
      {"XY end of scroll", IDC_ROT_XY, SB_ENDSCROLL, 0, 36},
      {"XY bottom moves nothing", IDC_ROT_XY, SB_BOTTOM, 0, 36},
  };
  // clang-format on
  for (const Step& s : steps) {
    ASSERT_TRUE(viewer.Scroll(s.bar, s.code, s.position)) << s.name;
    EXPECT_EQ(viewer.ScrollPos(s.bar), s.expected) << s.name;
  }
}

// ---------------------------------------------------------------------------
// Hostile messages: the program answers each as its handlers say and keeps
// running; the state afterwards is compared through the frame.

TEST(HostileMessages, ScrollCodesAbove8ChangeNothingButTrsSwitchesTheSectionOn) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  const int rotationBars[] = {IDC_ROT_YZ, IDC_ROT_XZ, IDC_ROT_XY,
                              IDC_ROT_ZT, IDC_ROT_YT, IDC_ROT_XT};
  int before[std::size(rotationBars)];
  for (size_t i = 0; i < std::size(rotationBars); ++i)
    before[i] = viewer.ScrollPos(rotationBars[i]);
  // Every code up to 2047 and then every 31st on one rotation bar and on TRS,
  // a spread of codes on the others, and 0xFFFF on each.
  for (uint32_t code = 9; code <= 0xFFFF; code += code < 2048 ? 1 : 31) {
    ASSERT_TRUE(viewer.Scroll(IDC_ROT_XZ, code, static_cast<int32_t>(code))) << "code " << code;
  }
  for (size_t i = 0; i < std::size(rotationBars); ++i) {
    for (uint32_t code = 9; code <= 0xFFFF; code += 509) {
      ASSERT_TRUE(viewer.Scroll(rotationBars[i], code, 123)) << "code " << code;
    }
    ASSERT_TRUE(viewer.Scroll(rotationBars[i], 0xFFFF, -1));
  }
  for (size_t i = 0; i < std::size(rotationBars); ++i) {
    EXPECT_EQ(viewer.ScrollPos(rotationBars[i]), before[i]) << "bar " << rotationBars[i];
  }
  ExpectFrame(viewer, "initial");
  for (uint32_t code = 9; code <= 0xFFFF; code += code < 2048 ? 1 : 31) {
    ASSERT_TRUE(viewer.Scroll(IDC_TRS, code, -300)) << "code " << code;
  }
  ASSERT_TRUE(viewer.Scroll(IDC_TRS, 0xFFFF, -300));
  EXPECT_EQ(viewer.ScrollPos(IDC_TRS), 0);
  ExpectFrame(viewer, "section-on");
  EXPECT_TRUE(viewer.Running());
}

TEST(HostileMessages, ScrollFromNoControlOrAnotherControlOnlyDrawsAFrame) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  const HWND others[] = {nullptr,
                         viewer.Control(IDC_PROYECCION),
                         viewer.Control(IDC_SECCION),
                         viewer.Control(IDOK),
                         GetWindow(viewer.window(), GW_CHILD),
                         viewer.window(),
                         GetDesktopWindow(),
                         reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234))};
  for (HWND other : others) {
    for (uint32_t code : {0u, 1u, 4u, 5u, 8u, 0xFFFFu}) {
      for (int32_t position : {-32768, -1, 0, 32767}) {
        const WPARAM w = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position));
        ASSERT_TRUE(viewer.Send(WM_VSCROLL, w, reinterpret_cast<LPARAM>(other)))
            << "control " << other << " code " << code;
      }
    }
  }
  EXPECT_EQ(viewer.ScrollPos(IDC_TRS), 0);
  EXPECT_EQ(viewer.ScrollPos(IDC_ROT_YZ), 346);
  ExpectFrame(viewer, "initial");
}

const char kAboutCaption[] = "Acerca de orvix";

// Opens the About box with `open` (posted, since it runs a modal loop),
// checks it and closes it with `closeMessage`.
void OpenAndCloseAbout(const ViewerProcess& viewer, UINT message, WPARAM wParam, LPARAM lParam,
                       const std::string& how) {
  SCOPED_TRACE(how);
  ASSERT_TRUE(viewer.Post(message, wParam, lParam));
  HWND about = viewer.WaitForDialog(kAboutCaption);
  ASSERT_NE(about, nullptr) << "no About box";
  EXPECT_EQ(GetWindow(about, GW_OWNER), viewer.window()) << "owned by the main dialog";
  EXPECT_FALSE(IsWindowEnabled(viewer.window())) << "the main dialog takes no input meanwhile";
  const std::vector<HWND> children = Children(about);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(ClassOf(children[0]), "STATIC");
  EXPECT_EQ(GetWindowLongA(children[0], GWL_STYLE) & SS_TYPEMASK, SS_ICON);
  EXPECT_EQ(WindowText(children[1]), "Hipercubo tetradimensional");
  EXPECT_FALSE(WindowText(children[2]).empty()) << "the credit text";
  EXPECT_EQ(GetDlgCtrlID(children[3]), IDOK);
  EXPECT_EQ(WindowText(children[3]), "Aceptar");
  PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(children[3]));
  EXPECT_TRUE(viewer.WaitGone(about));
  EXPECT_TRUE(viewer.Send(WM_NULL, 0, 0));
  EXPECT_TRUE(IsWindowEnabled(viewer.window()));
}

TEST(HostileMessages, SystemCommands0x10To0x1FOpenTheAboutBox) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  for (UINT id = 0x10; id <= 0x1F; ++id) {
    OpenAndCloseAbout(viewer, WM_SYSCOMMAND, id, 0, "WM_SYSCOMMAND " + std::to_string(id));
  }
  ExpectFrame(viewer, "initial");
}

TEST(HostileMessages, OtherSystemCommandsGetDefaultHandlingAndCloseEnds) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  for (UINT id :
       {0x0000u, 0x0001u, 0x000Fu, 0x0020u, 0x002Fu, 0x0100u, 0x1000u, 0xE000u, 0xF0F0u}) {
    ASSERT_TRUE(viewer.Send(WM_SYSCOMMAND, id, 0)) << "id " << id;
    EXPECT_TRUE(viewer.Running()) << "id " << id;
    EXPECT_TRUE(IsWindowEnabled(viewer.window())) << "no dialog opened for id " << id;
  }
  ExpectFrame(viewer, "initial");
  ASSERT_TRUE(viewer.Post(WM_SYSCOMMAND, SC_CLOSE, 0));
  DWORD exitCode = 1;
  EXPECT_TRUE(viewer.WaitForExit(&exitCode)) << "SC_CLOSE ends the program";
  EXPECT_EQ(exitCode, 0u);
}

TEST(HostileMessages, DefaultHandledMessagesAndUnknownCommandsChangeNothing) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  struct Row {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  // clang-format off
  const Row rows[] = {
      {"WM_CANCELMODE", WM_CANCELMODE, 0},
      {"WM_QUERYDRAGICON", WM_QUERYDRAGICON, 0},
      {"ID_HELP", WM_COMMAND, MAKEWPARAM(0xE146, 0)},
      {"unknown command", WM_COMMAND, MAKEWPARAM(4242, BN_CLICKED)},
      {"Proyeccion double-click", WM_COMMAND, MAKEWPARAM(IDC_PROYECCION, BN_DOUBLECLICKED)},
      {"Instrucciones gaining focus", WM_COMMAND, MAKEWPARAM(IDC_INSTRUCCIONES, BN_SETFOCUS)},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Wine does not carry WM_QUERYDRAGICON's icon answer across processes, so
    // that one is posted; WM_NULL after it waits until it has been handled.
    if (row.message == WM_QUERYDRAGICON) {
      ASSERT_TRUE(viewer.Post(row.message, row.wParam, 0)) << row.name;
      ASSERT_TRUE(viewer.Send(WM_NULL, 0, 0)) << row.name;
    } else {
      ASSERT_TRUE(viewer.Send(row.message, row.wParam, 0)) << row.name;
    }
    EXPECT_TRUE(viewer.Running()) << row.name;
    EXPECT_TRUE(IsWindowEnabled(viewer.window())) << "no dialog opened for " << row.name;
  }
  ExpectFrame(viewer, "initial");
}

TEST(HostileMessages, MinimisedPaintStillDrawsAndRestoreShowsTheFrame) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_TRUE(viewer.Send(WM_SYSCOMMAND, SC_MINIMIZE, 0));
  EXPECT_TRUE(IsIconic(viewer.window()));
  ASSERT_TRUE(viewer.Repaint());
  ASSERT_TRUE(viewer.Send(WM_PAINT, 0, 0));
  EXPECT_TRUE(viewer.Running());
  ASSERT_TRUE(viewer.Send(WM_SYSCOMMAND, SC_RESTORE, 0));
  ASSERT_TRUE(viewer.Repaint());
  EXPECT_FALSE(IsIconic(viewer.window()));
  ExpectFrame(viewer, "initial");
}

TEST(Dialogs, AboutFromTheButtonIsTheSameBox) {
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  OpenAndCloseAbout(viewer, WM_COMMAND, MAKEWPARAM(IDC_ACERCA, BN_CLICKED),
                    reinterpret_cast<LPARAM>(viewer.Control(IDC_ACERCA)), "button Acerca de Orvix");
}

// The address the help text of the program under test names: the configured
// home address, or else the Laboratorio page beside its hypercube.exe, as a
// file: address ("Z:\\x\\hypercube.exe" names file:///Z:/x/laboratorio/index.html).
std::string ExpectedHelpAddress() {
  if (HYPERCUBE_HOME_URL[0] != '\0') return HYPERCUBE_HOME_URL;
  std::string folder = Config().exe.substr(0, Config().exe.find_last_of("\\/") + 1);
  for (char& c : folder)
    if (c == '\\') c = '/';
  return "file:///" + folder + "laboratorio/index.html";
}

// The help-text fixture with that address, in Windows-1252 as the program's
// texts are; empty (and a failure) when it cannot be read.
std::string ExpectedHelpText() {
  std::string error;
  const std::string utf8 =
      fixtures::ReadInstructions(Config().instructions, ExpectedHelpAddress(), &error);
  if (utf8.empty()) {
    ADD_FAILURE() << error;
    return std::string();
  }
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  const int bytes = WideCharToMultiByte(1252, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(1252, 0, wide.data(), units, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

TEST(Dialogs, InstructionsShowTheHelpTextToTheCharacterEachTime) {
  const std::string expected = ExpectedHelpText();
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 23);
  // á í ó ñ Ó in Windows-1252.
  for (unsigned char c : {0xE1, 0xED, 0xF3, 0xF1, 0xD3}) {
    EXPECT_NE(expected.find(static_cast<char>(c)), std::string::npos) << std::hex << int{c};
  }
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    ASSERT_TRUE(viewer.Post(WM_COMMAND, MAKEWPARAM(IDC_INSTRUCCIONES, BN_CLICKED),
                            reinterpret_cast<LPARAM>(viewer.Control(IDC_INSTRUCCIONES))));
    HWND dialog = viewer.WaitForDialog("INSTRUCCIONES");
    ASSERT_NE(dialog, nullptr) << "no dialog captioned INSTRUCCIONES";
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), viewer.window());
    HWND text = GetDlgItem(dialog, IDC_TEXTO);
    ASSERT_NE(text, nullptr);
    const std::string shown = LongWindowText(text);
    EXPECT_EQ(shown.size(), expected.size());
    size_t at = 0;
    while (at < shown.size() && at < expected.size() && shown[at] == expected[at]) ++at;
    EXPECT_EQ(shown, expected) << "first difference at byte " << at;
    HWND close = GetDlgItem(dialog, IDOK);
    EXPECT_EQ(WindowText(close), "Cerrar");
    EXPECT_GT(CountDifferences(viewer.ReadFrame(), Reference("initial")), 0)
        << "the dialog covers the square, so the frame after it closes is a repaint";
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(viewer.threadId(), &info);
    EXPECT_EQ(info.hwndFocus, close) << "the focus is on Cerrar";
    // The first time with "Cerrar", the second with Esc's IDCANCEL.
    const WPARAM command =
        opening == 1 ? MAKEWPARAM(IDOK, BN_CLICKED) : MAKEWPARAM(IDCANCEL, BN_CLICKED);
    PostMessageA(dialog, WM_COMMAND, command, 0);
    EXPECT_TRUE(viewer.WaitGone(dialog));
  }
  // The dialog covered the square; the ordinary paint of the uncovered part
  // draws the frame again.
  ExpectFrame(viewer, "initial");
}

// The help text's lines as a static text of `width` pixels lays them out in
// `dc`'s font: broken at spaces (which go at the break) and line feeds only.
// Each word here is narrower than the line.
std::vector<std::string> LinesBrokenAtSpaces(HDC dc, const std::string& text, int width) {
  const auto widthOf = [dc](const std::string& line) {
    SIZE size{};
    GetTextExtentPoint32A(dc, line.data(), static_cast<int>(line.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    const std::string paragraph =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t wordStart = paragraph.find_first_not_of(' ', at);
      if (wordStart == std::string::npos) wordStart = paragraph.size();
      size_t wordEnd = paragraph.find(' ', wordStart);
      if (wordEnd == std::string::npos) wordEnd = paragraph.size();
      const std::string spaces = paragraph.substr(at, wordStart - at);
      const std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
      at = wordEnd;
      if (line.find_first_not_of(' ') != std::string::npos &&
          widthOf(line + spaces + word) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line += spaces + word;
      }
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

INT_PTR CALLBACK NotHandled(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The help text breaks at spaces only, as Windows lays out a static text, so
// the Laboratorio page's address, which fits the width, shows whole on one
// line. The reference is the same dialog made here from hypercube.exe's own
// template, its text given the lines broken at spaces: the two texts must
// show the same pixels.
TEST(Dialogs, InstructionsBreakTheHelpTextAtSpacesOnlyAndShowTheAddressWhole) {
  const std::string expected = ExpectedHelpText();
  ASSERT_FALSE(expected.empty());
  HMODULE exe = LoadLibraryExA(Config().exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr) << "cannot read the resources of " << Config().exe;
  HWND reference =
      CreateDialogParamA(exe, MAKEINTRESOURCEA(IDD_INSTRUCCIONES), nullptr, &NotHandled, 0);
  ASSERT_NE(reference, nullptr);
  HWND referenceText = GetDlgItem(reference, IDC_TEXTO);
  ASSERT_NE(referenceText, nullptr);
  RECT box{};
  GetClientRect(referenceText, &box);
  HDC dc = GetDC(referenceText);
  HGDIOBJ kept =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(referenceText, WM_GETFONT, 0, 0)));
  const std::vector<std::string> lines = LinesBrokenAtSpaces(dc, expected, box.right);
  SelectObject(dc, kept);
  ReleaseDC(referenceText, dc);
  const std::string address = ExpectedHelpAddress();
  ASSERT_TRUE(
      std::any_of(lines.begin(), lines.end(),
                  [&](const std::string& line) { return line.find(address) != std::string::npos; }))
      << "the address " << address << " is too wide for this test's line";
  std::string broken;
  for (const std::string& line : lines) broken += line + "\n";
  broken.pop_back();
  SetWindowTextA(referenceText, broken.c_str());

  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_TRUE(viewer.Post(WM_COMMAND, MAKEWPARAM(IDC_INSTRUCCIONES, BN_CLICKED),
                          reinterpret_cast<LPARAM>(viewer.Control(IDC_INSTRUCCIONES))));
  HWND dialog = viewer.WaitForDialog("INSTRUCCIONES");
  ASSERT_NE(dialog, nullptr) << "no dialog captioned INSTRUCCIONES";
  HWND text = GetDlgItem(dialog, IDC_TEXTO);
  ASSERT_NE(text, nullptr);
  RECT shownBox{};
  GetClientRect(text, &shownBox);
  ASSERT_EQ(shownBox.right, box.right);
  ASSERT_EQ(shownBox.bottom, box.bottom);
  // The reference below the viewer's dialog, where nothing covers it, shown
  // without taking the activation from the viewer (the later tests' input
  // goes to the active window).
  RECT dialogRect{};
  GetWindowRect(dialog, &dialogRect);
  SetWindowPos(reference, HWND_TOP, dialogRect.left, dialogRect.bottom + 8, 0, 0,
               SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  RedrawWindow(reference, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Read through the dialogs: another process's child window gives no pixels.
  POINT shownAt{0, 0}, wantedAt{0, 0};
  MapWindowPoints(text, dialog, &shownAt, 1);
  MapWindowPoints(referenceText, reference, &wantedAt, 1);
  // Both painted: read until they agree, or for as long as a frame is waited for.
  std::vector<uint32_t> shown, wanted;
  const DWORD start = GetTickCount();
  do {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
    ASSERT_TRUE(viewer.Send(WM_NULL, 0, 0));
    shown = ReadWindowPixels(dialog, shownAt.x, shownAt.y, box.right, box.bottom);
    wanted = ReadWindowPixels(reference, wantedAt.x, wantedAt.y, box.right, box.bottom);
    if (shown == wanted) break;
    Sleep(20);
  } while (GetTickCount() - start < 8000);
  std::vector<int> rows;
  for (int y = 0; y < box.bottom; ++y) {
    const auto row = static_cast<size_t>(y) * box.right;
    if (!std::equal(shown.begin() + row, shown.begin() + row + box.right, wanted.begin() + row))
      rows.push_back(y);
  }
  if (!rows.empty()) {
    // The text shown above the reference, to look at.
    const std::string out = Config().scratch + "\\instructions-text.out.ppm";
    if (FILE* f = std::fopen(out.c_str(), "wb")) {
      std::fprintf(f, "P6\n%ld %ld\n255\n", box.right, 2 * box.bottom);
      for (const std::vector<uint32_t>* pixels : {&shown, &wanted}) {
        for (const uint32_t p : *pixels) {
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                        static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, f);
        }
      }
      std::fclose(f);
    }
  }
  EXPECT_TRUE(rows.empty()) << rows.size()
                            << " pixel rows differ from the text broken at spaces, the first "
                            << (rows.empty() ? -1 : rows.front())
                            << " (both in instructions-text.out.ppm); the lines broken at spaces:\n"
                            << broken;
  EXPECT_EQ(LongWindowText(text), expected) << "the text itself stays as it is";
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(viewer.WaitGone(dialog));
  DestroyWindow(reference);
  FreeLibrary(exe);
}

// ---------------------------------------------------------------------------
// Real input: mouse clicks through the X server, as a user makes them.

// Where on a control a click lands.
enum class Spot { kUpArrow, kDownArrow, kTroughAboveTheDownArrow, kCentre };

struct RealClick {
  const char* name;
  int control;
  Spot spot;
  const char* scenario;         // the renderer's frame that the window must show
  std::optional<int> position;  // the bar's position afterwards
};

void PrintTo(const RealClick& row, std::ostream* os) { *os << row.name; }

class RealInput : public testing::TestWithParam<RealClick> {
 protected:
  void SetUp() override {
    if (Config().xdotool.empty()) GTEST_SKIP() << "no --xdotool given";
  }
  // Clicks at a client point of the control through the X server.
  static bool ClickAt(HWND control, Spot spot) {
    RECT r;
    GetClientRect(control, &r);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    POINT p{r.right / 2, r.bottom / 2};
    switch (spot) {
      case Spot::kUpArrow:
        p.y = arrow / 2;
        break;
      case Spot::kDownArrow:
        p.y = r.bottom - arrow / 2;
        break;
      case Spot::kTroughAboveTheDownArrow:
        p.y = r.bottom - arrow - 4;
        break;
      case Spot::kCentre:
        break;
    }
    ClientToScreen(control, &p);
    return RunUnix(Config().xdotool + " mousemove --sync " + std::to_string(p.x) + " " +
                   std::to_string(p.y) + " click 1");
  }
};

TEST_P(RealInput, ClickShowsTheRenderersFrame) {
  const RealClick& row = GetParam();
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  ASSERT_TRUE(ClickAt(viewer.Control(row.control), row.spot));
  ExpectFrame(viewer, row.scenario);
  if (row.position) {
    EXPECT_EQ(viewer.ScrollPos(row.control), *row.position);
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, RealInput,
                         testing::Values(RealClick{"XyDownArrowTurnsOneStep", IDC_ROT_XY,
                                                   Spot::kDownArrow, "input-xy-down", 36},
                                         RealClick{"TrsUpArrowMovesTheCutAndShowsTheSection",
                                                   IDC_TRS, Spot::kUpArrow, "input-trs-up", -5},
                                         RealClick{"TrsTroughOnlySwitchesTheSectionOn", IDC_TRS,
                                                   Spot::kTroughAboveTheDownArrow, "section-on", 0},
                                         RealClick{"SeccionButton", IDC_SECCION, Spot::kCentre,
                                                   "input-seccion", std::nullopt}),
                         [](const testing::TestParamInfo<RealClick>& info) {
                           return std::string(info.param.name);
                         });

// The wheel turns the bar under the pointer, wherever the focus is ("Cerrar"
// has it when the window opens). xdotool's buttons 4 and 5 are the wheel
// turned away from the user and towards the user, one notch a click.
struct WheelTurn {
  int control;  // the pointer rests on the centre of this control
  int button;   // 4 or 5
  int notches;
  int after;    // the bar's position once the turn is taken
};

struct RealWheel {
  const char* name;
  std::vector<WheelTurn> turns;
  const char* scenario;  // the renderer's frame after every turn
  std::vector<std::pair<int, int>> positions;  // bar id, position afterwards
};

void PrintTo(const RealWheel& row, std::ostream* os) { *os << row.name; }

class RealWheelInput : public testing::TestWithParam<RealWheel> {
 protected:
  void SetUp() override {
    if (Config().xdotool.empty()) GTEST_SKIP() << "no --xdotool given";
  }
};

TEST_P(RealWheelInput, TurnsTheBarUnderThePointer) {
  const RealWheel& row = GetParam();
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  // One xdotool run a turn, and the next only once the bar has taken it:
  // Wine gives no handle to wait for xdotool on, so an intermediate state
  // that looks like the last one could otherwise end the wait too early.
  for (const WheelTurn& turn : row.turns) {
    RECT r;
    HWND control = viewer.Control(turn.control);
    GetClientRect(control, &r);
    POINT p{r.right / 2, r.bottom / 2};
    ClientToScreen(control, &p);
    // Wine puts the pointer's place into a wheel message from what it last
    // heard of the pointer, so the turn waits a moment after the move.
    ASSERT_TRUE(RunUnix(Config().xdotool + " mousemove --sync " + std::to_string(p.x) + " " +
                        std::to_string(p.y) + " sleep 0.3 click --repeat " +
                        std::to_string(turn.notches) + " --delay 20 " +
                        std::to_string(turn.button)));
    const DWORD start = GetTickCount();
    while (viewer.ScrollPos(turn.control) != turn.after && GetTickCount() - start < 15000)
      Sleep(10);
    ASSERT_EQ(viewer.ScrollPos(turn.control), turn.after) << "bar " << turn.control;
  }
  ExpectFrame(viewer, row.scenario);
  for (const auto& [bar, position] : row.positions) {
    EXPECT_EQ(viewer.ScrollPos(bar), position) << "bar " << bar;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, RealWheelInput,
    testing::Values(
        RealWheel{"DownOverXyTurnsItOneLine", {{IDC_ROT_XY, 5, 1, 36}}, "input-xy-down",
                  {{IDC_ROT_XY, 36}, {IDC_TRS, 0}}},
        RealWheel{"ThreeNotchesUpOverTrsMoveTheCutThreeLines", {{IDC_TRS, 4, 3, -15}},
                  "wheel-trs-up-3", {{IDC_TRS, -15}, {IDC_ROT_XY, 32}}},
        RealWheel{"ThreeDownOverXy", {{IDC_ROT_XY, 5, 3, 44}}, "wheel-xy-down-3",
                  {{IDC_ROT_XY, 44}}}),
    [](const testing::TestParamInfo<RealWheel>& info) { return std::string(info.param.name); });

// Wheel messages as finer devices send them (a delta that is not a whole
// notch) and as no device sends them (a delta of many notches at once), to
// the window with the focus, the pointer given on the XY bar.
struct WheelDeltas {
  const char* name;
  int control;              // the point in the message is this control's centre
  std::vector<int> deltas;  // one WM_MOUSEWHEEL each; 120 a notch, positive away from the user
  int xyPosition;           // the XY bar afterwards (32 at the start, 4 a line)
};

void PrintTo(const WheelDeltas& row, std::ostream* os) { *os << row.name; }

class WheelMessages : public testing::TestWithParam<WheelDeltas> {};

TEST_P(WheelMessages, SumExactlyAndTakeAtMostTenNotches) {
  const WheelDeltas& row = GetParam();
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  RECT r;
  HWND control = viewer.Control(row.control);
  GetClientRect(control, &r);
  POINT p{r.right / 2, r.bottom / 2};
  ClientToScreen(control, &p);
  for (int delta : row.deltas) {
    ASSERT_TRUE(viewer.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                            MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
  }
  EXPECT_EQ(viewer.ScrollPos(IDC_ROT_XY), row.xyPosition);
  for (int other : {IDC_TRS, IDC_ROT_YZ, IDC_ROT_XZ}) {
    const int start = other == IDC_TRS ? 0 : other == IDC_ROT_YZ ? 346 : 68;
    EXPECT_EQ(viewer.ScrollPos(other), start) << "bar " << other;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, WheelMessages,
    testing::Values(
        WheelDeltas{"TwoHalfNotchesMakeOneLine", IDC_ROT_XY, {-60, -60}, 36},
        WheelDeltas{"ThirtyTwoEighthsMakeFourLines", IDC_ROT_XY, std::vector<int>(32, -15), 48},
        WheelDeltas{"ATurnTheOtherWayStartsANewNotch", IDC_ROT_XY, {-90, 30, -90}, 32},
        WheelDeltas{"OneMessageOfFiftyNotchesTakesTen", IDC_ROT_XY, {-6000}, 72},
        WheelDeltas{"TheLargestTurnUpTakesTen", IDC_ROT_XY, {-6000, 32767}, 32},
        WheelDeltas{"OverAButtonNothingTurns", IDC_SECCION, {-120, 600, -6000}, 32}),
    [](const testing::TestParamInfo<WheelDeltas>& info) { return std::string(info.param.name); });

class RealKeys : public testing::TestWithParam<const char*> {};

// Enter ("Cerrar" is the default button), Esc and Alt+F4 each end the program
// normally. No window manager runs on the test display, so the keyboard focus
// is given to the window the way one would, before the key is pressed.
TEST_P(RealKeys, EndTheProgram) {
  if (Config().xdotool.empty()) GTEST_SKIP() << "no --xdotool given";
  ViewerProcess viewer;
  ASSERT_TRUE(viewer.ok()) << viewer.error();
  // Two xdotool runs in one shell, so that the key goes through XTEST to the
  // focused window and never names a window that the key itself closes.
  std::string xdotool = Config().xdotool.substr(2);  // Z:\usr\bin\xdotool -> /usr/bin/xdotool
  std::replace(xdotool.begin(), xdotool.end(), '\\', '/');
  ASSERT_TRUE(RunUnix("Z:\\bin\\sh -c \"" + xdotool +
                      " search --sync --name ^Talvendo: windowfocus --sync; " + xdotool + " key " +
                      GetParam() + "\""));
  DWORD exitCode = 1;
  EXPECT_TRUE(viewer.WaitForExit(&exitCode)) << GetParam() << " did not end the program";
  EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, RealKeys, testing::Values("Return", "Escape", "alt+F4"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* c = info.param; *c != '\0'; ++c) {
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace driver

int main(int argc, char** argv) {
  driver::Settings& s = driver::Config();
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string flag = argv[i];
    std::string* target = flag == "--exe"            ? &s.exe
                          : flag == "--probe"        ? &s.probeDll
                          : flag == "--scenarios"    ? &s.scenarios
                          : flag == "--refs"         ? &s.refs
                          : flag == "--scratch"      ? &s.scratch
                          : flag == "--xdotool"      ? &s.xdotool
                          : flag == "--instructions" ? &s.instructions
                                                     : nullptr;
    if (target != nullptr) *target = argv[++i];
  }
  if (s.exe.empty() || s.probeDll.empty() || s.scenarios.empty() || s.refs.empty() ||
      s.scratch.empty() || s.instructions.empty()) {
    std::fprintf(
        stderr,
        "usage: hypercube-driver --exe EXE --probe DLL --scenarios DIR --refs DIR --scratch DIR "
        "--instructions FILE [--xdotool PATH] [gtest flags]\n");
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
