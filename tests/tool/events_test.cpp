// The events-file parser: each kind of good line and the event it gives, each
// kind of bad line with its exact message, and whole files.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "tools/replay/replay.h"

namespace {

using replay::ClickEvent;
using replay::Event;
using replay::PaintEvent;
using replay::ParsedEvents;
using replay::ParseEvents;
using replay::ScrollEvent;

// One row of the good-line table: the text given to the parser and the single event it must yield.
// A row's text is a whole file by itself, so unless it carries its own newline it also exercises a
// last line that has none.
struct GoodLine {
  // Doubles as the suffix of the generated test's name, so it must be unique within the table and
  // hold only letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::string line;
  Event event;

  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
  // failure would show the row as a dump of raw bytes.
  friend void PrintTo(const GoodLine& row, std::ostream* os) { *os << row.name; }
};

// The fixture has no state; it only ties the row type to the suite, so that good and bad lines can
// have tables of their own.
class GoodLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodLineTest, GivesItsEvent) {
  // The file name would appear only in an error, so here it matters only to the text of a failure.
  const ParsedEvents parsed = ParseEvents(GetParam().line, "good.events");
  // The error is dereferenced only when there is one, because the streamed part is evaluated only
  // on failure. This check and the next must be ASSERTs: they end the test before events[0] is
  // read from an empty list.
  ASSERT_FALSE(parsed.error) << parsed.error->ToString();
  ASSERT_EQ(parsed.events.size(), 1u);
  EXPECT_EQ(parsed.events[0], GetParam().event);
}

// Keeps the rows short. The bar is optional so that a row can pass std::nullopt for the word
// "none", while a plain int converts by itself.
ScrollEvent Scroll(std::optional<int> bar, uint32_t code, int32_t pos) {
  return ScrollEvent{bar, code, pos};
}

// Names and numbers must meet in the same event: SB_THUMBTRACK gives 5, and the bars XY, ZT and
// TRS give 1003, 1004 and 1008. Bar names and captions match in either case, and captions with or
// without the accent, whether it is one character or a letter plus a combining mark. "paint #" is
// 7 bytes, so kMaxLineLength - 7 filler bytes reach the limit exactly; the rows that add a byte
// order mark or a carriage return show that neither counts towards it.
INSTANTIATE_TEST_SUITE_P(
    Events, GoodLineTest,
    ::testing::Values(
        GoodLine{"ScrollNumericCode", "scroll 1003 1 0", Scroll(1003, 1, 0)},
        GoodLine{"ScrollNamedFirstCode", "scroll 1000 SB_LINEUP 0", Scroll(1000, 0, 0)},
        GoodLine{"ScrollNamedLastCode", "scroll 1000 SB_ENDSCROLL 0", Scroll(1000, 8, 0)},
        GoodLine{"ScrollThumbTrackName", "scroll 1008 SB_THUMBTRACK -235", Scroll(1008, 5, -235)},
        GoodLine{"ScrollEveryNameInTheMiddle", "scroll 1004 SB_BOTTOM 7", Scroll(1004, 7, 7)},
        GoodLine{"ScrollCodeAboveEight", "scroll 1001 9 0", Scroll(1001, 9, 0)},
        GoodLine{"ScrollLargestCode", "scroll 1001 4294967295 0", Scroll(1001, 4294967295u, 0)},
        GoodLine{"ScrollNoControl", "scroll none SB_THUMBPOSITION 12", Scroll(std::nullopt, 4, 12)},
        GoodLine{"ScrollAnyControlId", "scroll -7 0 0", Scroll(-7, 0, 0)},
        GoodLine{"ScrollInt32Extremes", "scroll 2147483647 5 -2147483648",
                 Scroll(2147483647, 5, INT32_MIN)},
        GoodLine{"ScrollPlusSign", "scroll +1008 +4 +100", Scroll(1008, 4, 100)},
        GoodLine{"TabsAndExtraSpaces", " \tscroll\t1005   SB_LINEDOWN\t 3  ", Scroll(1005, 1, 3)},
        GoodLine{"CarriageReturnBeforeNewline", "paint\r\n", PaintEvent{}},
        GoodLine{"ScrollBarByName", "scroll XY SB_LINEDOWN 0", Scroll(1003, 1, 0)},
        GoodLine{"ScrollCutBarByName", "scroll TRS SB_THUMBTRACK -5", Scroll(1008, 5, -5)},
        GoodLine{"ScrollBarNameInLowerCase", "scroll zt 1 0", Scroll(1004, 1, 0)},
        GoodLine{"ClickByCaption", "click Ambos", ClickEvent{1009}},
        GoodLine{"ClickCaptionWithoutAccent", "click seccion", ClickEvent{1007}},
        GoodLine{"ClickCaptionInCapitals", "click PROYECCION", ClickEvent{1002}},
        GoodLine{"ClickCapitalAccent", "click PROYECCI\xc3\x93N", ClickEvent{1002}},
        GoodLine{"ClickCaptionAsWritten", "click Secci\xc3\xb3n", ClickEvent{1007}},
        GoodLine{"ClickDecomposedAccent", "click Seccio\xcc\x81n", ClickEvent{1007}},
        GoodLine{"ClickMixedCase", "click iNiCiAlIzAr", ClickEvent{1010}},
        GoodLine{"ClickProyeccion", "click 1002", ClickEvent{1002}},
        GoodLine{"ClickSeccion", "click 1007", ClickEvent{1007}},
        GoodLine{"ClickAmbos", "click 1009", ClickEvent{1009}},
        GoodLine{"ClickInicializar", "click 1010", ClickEvent{1010}},
        GoodLine{"Paint", "paint", PaintEvent{}},
        GoodLine{"CommentAfterAnEvent", "paint # again", PaintEvent{}},
        GoodLine{"CommentRightAfterAField", "click 1007#Seccion", ClickEvent{1007}},
        GoodLine{"CommentAfterAllFields", "scroll 1003 SB_LINEDOWN 0   # one step",
                 Scroll(1003, 1, 0)},
        GoodLine{"CommentBeforeCarriageReturn", "click 1009 # both\r", ClickEvent{1009}},
        GoodLine{"ByteOrderMarkAtTheStart", "\xEF\xBB\xBFpaint", PaintEvent{}},
        GoodLine{"LongestLine", "paint #" + std::string(replay::kMaxLineLength - 7, 'x'),
                 PaintEvent{}},
        GoodLine{"LongestLineAfterAByteOrderMark",
                 "\xEF\xBB\xBFpaint #" + std::string(replay::kMaxLineLength - 7, 'x'),
                 PaintEvent{}},
        GoodLine{"LongestLineAndCarriageReturn",
                 "paint #" + std::string(replay::kMaxLineLength - 7, 'x') + "\r", PaintEvent{}}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the bad-line table: the text to refuse and the message expected for it, without the
// "file:line: " prefix, which the test adds itself.
struct BadLine {
  const char* name;
  // A std::string rather than a C string, because one row holds a NUL byte. That row must give its
  // length, 6, or construction would stop after "pa".
  std::string line;
  const char* message;

  friend void PrintTo(const BadLine& row, std::ostream* os) { *os << row.name; }
};

class BadLineTest : public ::testing::TestWithParam<BadLine> {};

// The bad line is the third of its file, after a comment and a good event, so
// the line number is checked as well as the message.
TEST_P(BadLineTest, IsRefusedWithItsMessage) {
  // Joining std::strings keeps a NUL inside the row's text. With the header in front, a byte order
  // mark in a row is never at the start of the file, which is what the row
  // ByteOrderMarkNotAtTheStart relies on.
  const std::string text = std::string("# header\npaint\n") + GetParam().line + "\npaint\n";
  const ParsedEvents parsed = ParseEvents(text, "bad.events");
  // Must stop the test on failure, since the lines below dereference the error.
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->file, "bad.events");
  EXPECT_EQ(parsed.error->line, 3);
  EXPECT_EQ(parsed.error->message, GetParam().message);
  EXPECT_EQ(parsed.error->ToString(), std::string("bad.events:3: ") + GetParam().message);
  EXPECT_TRUE(parsed.events.empty());
}

// Shape and range are told apart: 2147483648 is a well-formed integer and gets the range message,
// as does -1 for CODE, while 1.5 gets the "neither" message. Quoted text is cut after 40
// characters: 39 letters and one accented letter fit, the second becomes "...", and an escape such
// as \x1b counts as one. The length limit comes before the content, so 4097 spaces or a 4097-byte
// comment are refused too. The literal before "abc" is split because a, b and c would otherwise be
// read as more hex digits of the escape.
INSTANTIATE_TEST_SUITE_P(
    Events, BadLineTest,
    ::testing::Values(
        BadLine{"UnknownWord", "scrol 1000 0 0",
                "unknown event \"scrol\" (expected scroll, click or paint)"},
        BadLine{"WordsAreCaseSensitive", "Paint",
                "unknown event \"Paint\" (expected scroll, click or paint)"},
        BadLine{"ACommentEndsTheFields", "scroll 1000 #0 0",
                "scroll needs BAR CODE POS; CODE is missing"},
        BadLine{"ScrollWithoutFields", "scroll", "scroll needs BAR CODE POS; BAR is missing"},
        BadLine{"ScrollWithoutCode", "scroll 1000", "scroll needs BAR CODE POS; CODE is missing"},
        BadLine{"ScrollWithoutPos", "scroll 1000 SB_LINEUP",
                "scroll needs BAR CODE POS; POS is missing"},
        BadLine{"ScrollExtraField", "scroll 1000 0 0 0",
                "scroll takes BAR CODE POS only; unexpected \"0\""},
        BadLine{"BarNoName", "scroll XW 0 0",
                "scroll BAR \"XW\" is neither an integer, a bar's name (TRS, YZ, XZ, XY, ZT, YT, "
                "XT) nor \"none\""},
        BadLine{"BarNameWithJunk", "scroll XY. 0 0",
                "scroll BAR \"XY.\" is neither an integer, a bar's name (TRS, YZ, XZ, XY, ZT, YT, "
                "XT) nor \"none\""},
        BadLine{"BarTrailingJunk", "scroll 1000x 0 0",
                "scroll BAR \"1000x\" is neither an integer, a bar's name (TRS, YZ, XZ, XY, ZT, "
                "YT, XT) nor \"none\""},
        BadLine{"BarHexadecimal", "scroll 0x3e8 0 0",
                "scroll BAR \"0x3e8\" is neither an integer, a bar's name (TRS, YZ, XZ, XY, ZT, "
                "YT, XT) nor \"none\""},
        BadLine{"NoneIsLowerCaseOnly", "scroll NONE 0 0",
                "scroll BAR \"NONE\" is neither an integer, a bar's name (TRS, YZ, XZ, XY, ZT, "
                "YT, XT) nor \"none\""},
        BadLine{"BarAboveInt32", "scroll 2147483648 0 0",
                "scroll BAR \"2147483648\" is outside the 32-bit range -2147483648..2147483647"},
        BadLine{"BarBelowInt32", "scroll -2147483649 0 0",
                "scroll BAR \"-2147483649\" is outside the 32-bit range -2147483648..2147483647"},
        BadLine{"BarFarAboveInt64", "scroll 99999999999999999999999 0 0",
                "scroll BAR \"99999999999999999999999\" is outside the 32-bit range "
                "-2147483648..2147483647"},
        BadLine{"CodeUnknownName", "scroll 1000 SB_LEFT 0",
                "scroll CODE \"SB_LEFT\" is neither a non-negative integer nor a name "
                "SB_LINEUP .. SB_ENDSCROLL"},
        BadLine{"CodeNamesAreCaseSensitive", "scroll 1000 sb_lineup 0",
                "scroll CODE \"sb_lineup\" is neither a non-negative integer nor a name "
                "SB_LINEUP .. SB_ENDSCROLL"},
        BadLine{"CodeNegative", "scroll 1000 -1 0",
                "scroll CODE \"-1\" is outside the range 0..4294967295"},
        BadLine{"CodeAboveUint32", "scroll 1000 4294967296 0",
                "scroll CODE \"4294967296\" is outside the range 0..4294967295"},
        BadLine{"CodeFraction", "scroll 1000 1.5 0",
                "scroll CODE \"1.5\" is neither a non-negative integer nor a name "
                "SB_LINEUP .. SB_ENDSCROLL"},
        BadLine{"PosNotANumber", "scroll 1000 5 up", "scroll POS \"up\" is not an integer"},
        BadLine{"PosDoubleSign", "scroll 1000 5 +-3", "scroll POS \"+-3\" is not an integer"},
        BadLine{"PosLoneMinus", "scroll 1000 5 -", "scroll POS \"-\" is not an integer"},
        BadLine{"PosAboveInt32", "scroll 1000 5 2147483648",
                "scroll POS \"2147483648\" is outside the 32-bit range -2147483648..2147483647"},
        BadLine{"PosBelowInt32", "scroll 1008 5 -2147483649",
                "scroll POS \"-2147483649\" is outside the 32-bit range -2147483648..2147483647"},
        BadLine{"ClickWithoutId", "click", "click needs ID; ID is missing"},
        BadLine{"ClickExtraField", "click 1002 1007", "click takes ID only; unexpected \"1007\""},
        BadLine{"ClickAcerca", "click 1011",
                "click ID 1011 is not a viewer button (1002 Proyecci\xc3\xb3n, 1007 "
                "Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ClickInstrucciones", "click 1012",
                "click ID 1012 is not a viewer button (1002 Proyecci\xc3\xb3n, 1007 "
                "Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ClickScrollBar", "click 1008",
                "click ID 1008 is not a viewer button (1002 Proyecci\xc3\xb3n, 1007 "
                "Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ClickNoName", "click Ambas",
                "click ID \"Ambas\" is neither an integer nor a button's name (1002 "
                "Proyecci\xc3\xb3n, 1007 Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ClickOtherButtonsCaption", "click Cerrar",
                "click ID \"Cerrar\" is neither an integer nor a button's name (1002 "
                "Proyecci\xc3\xb3n, 1007 Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ClickBarName", "click TRS",
                "click ID \"TRS\" is neither an integer nor a button's name (1002 "
                "Proyecci\xc3\xb3n, 1007 Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"ControlBytes", "click 1\x01\x7f",
                "click ID \"1\\x01\\x7f\" is neither an integer nor a button's name (1002 "
                "Proyecci\xc3\xb3n, 1007 Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)"},
        BadLine{"NulByte", std::string("pa\0int", 6),
                "unknown event \"pa\\x00int\" (expected scroll, click or paint)"},
        BadLine{"BytesThatAreNotUtf8", "paint \xff\xc3(\xe2\x82",
                "paint takes no fields; unexpected \"\\xff\\xc3(\\xe2\\x82\""},
        BadLine{"OverlongAndSurrogateEncodings", "paint \xc0\xaf\xed\xa0\x80",
                "paint takes no fields; unexpected \"\\xc0\\xaf\\xed\\xa0\\x80\""},
        BadLine{"QuoteAndBackslash", "paint \"\\",
                "paint takes no fields; unexpected \"\\\"\\\\\""},
        BadLine{"RightToLeftOverride",
                "paint \xe2\x80\xae"
                "abc",
                "paint takes no fields; unexpected \"\\u202eabc\""},
        BadLine{"ByteOrderMarkNotAtTheStart", "\xEF\xBB\xBFpaint",
                "unknown event \"\\ufeffpaint\" (expected scroll, click or paint)"},
        BadLine{"Utf8IsShownAsItIs", "clic\xc3\xa1 1002",
                "unknown event \"clic\xc3\xa1\" (expected scroll, click or paint)"},
        BadLine{"CutOnACharacterBoundary", "paint " + std::string(39, 'a') + "\xc3\xa9\xc3\xa9",
                "paint takes no fields; unexpected "
                "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xc3\xa9...\""},
        BadLine{"CutCountsAnEscapeAsOne", "paint " + std::string(39, 'a') + "\x1b\x1b",
                "paint takes no fields; unexpected "
                "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\x1b...\""},
        BadLine{"LineOneByteTooLong", std::string(replay::kMaxLineLength + 1, ' '),
                "the line is longer than 4096 bytes; no event needs so many"},
        BadLine{"LongLineOfAComment", "#" + std::string(replay::kMaxLineLength, '#'),
                "the line is longer than 4096 bytes; no event needs so many"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventsFile, SkipsBlankAndCommentLinesAndKeepsOrder) {
  // Covers together the kinds of line that give no event: empty, only blanks, and an indented
  // comment. One line ends in CR LF among plain newlines, so mixed endings must work within one
  // file.
  const ParsedEvents parsed = ParseEvents(
      "# a drag of the XY thumb\n"
      "\n"
      "   \t\n"
      "  # indented comment\n"
      "scroll 1003 SB_THUMBTRACK 40\r\n"
      "scroll 1003 SB_ENDSCROLL 0\n"
      "click 1009\n"
      "paint",  // no newline at the end
      "drag.events");
  ASSERT_FALSE(parsed.error) << parsed.error->ToString();
  // SB_THUMBTRACK is 5 and SB_ENDSCROLL is 8. Comparing whole vectors checks the order and the
  // count at once.
  const std::vector<Event> expected = {Scroll(1003, 5, 40), Scroll(1003, 8, 0), ClickEvent{1009},
                                       PaintEvent{}};
  EXPECT_EQ(parsed.events, expected);
}

// A text without events is a valid result and not an error, so a caller has to be ready for an
// empty list with no error set.
TEST(EventsFile, EmptyTextHasNoEvents) {
  for (const char* text : {"", "\n\n", "# only a comment\n"}) {
    const ParsedEvents parsed = ParseEvents(text, "empty.events");
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.events.empty()) << text;
  }
}

TEST(EventsFile, TheFirstBadLineIsReported) {
  const ParsedEvents parsed = ParseEvents("paint\r\n\r\nclick 1\r\nwobble\r\n", "crlf.events");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->ToString(),
            "crlf.events:3: click ID 1 is not a viewer button (1002 Proyecci\xc3\xb3n, 1007 "
            "Secci\xc3\xb3n, 1009 Ambos or 1010 Inicializar)");
}

TEST(EventsFile, ReadsAFileAndNamesItInErrors) {
  // The process id keeps test processes that run at the same time from writing to each other's
  // file.
  const std::string path =
      ::testing::TempDir() + "events_test_read-" + std::to_string(::getpid()) + ".events";
  // Binary mode writes the bytes as they stand, with no newline translation.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // Ends the test before fputs and fclose could be given a null stream.
  ASSERT_NE(file, nullptr);
  std::fputs("click 1009\nscroll 1008 SB_LINEDOWN\n", file);
  std::fclose(file);

  const ParsedEvents parsed = replay::ReadEvents(path);
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->ToString(), path + ":2: scroll needs BAR CODE POS; POS is missing");
  std::remove(path.c_str());
}

// Writes the text to a file of its own and returns the path; the caller removes the file. Calls
// within one process need different names, since the process id is the same for them and an equal
// name would overwrite the earlier file.
std::string WriteTemporary(const std::string& name, const std::string& text) {
  const std::string path =
      ::testing::TempDir() + name + "-" + std::to_string(::getpid()) + ".events";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // GoogleTest's ASSERT macros return without a value, so they can't be used in a function that
  // returns a string. Hence EXPECT, with an explicit null check after it.
  EXPECT_NE(file, nullptr);
  if (file != nullptr) {
    // Writes by size, so a NUL byte in the text would not cut it short.
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return path;
}

// The file is read in pieces; the lines that straddle two pieces, of every
// length up to the longest, read as the same events as the text whole.
TEST(EventsFile, LinesAcrossTheReadsPiecesReadWhole) {
  std::string text;
  std::vector<Event> expected;
  // Grows the text past 300000 bytes. The comment's length steps by 37 and wraps at 4000: 0, 37,
  // 74, up to 3996 for i = 108, then 33 for i = 109, so line ends fall at ever different offsets.
  // With 26 bytes before the number, at most 3 digits and 2 for " #", a line stays at or below
  // 4030 bytes, under the limit of 4096.
  for (int i = 0; text.size() < 300000; ++i) {
    text += "scroll 1003 SB_THUMBTRACK " + std::to_string(i) + " #" +
            std::string(static_cast<size_t>(i * 37 % 4000), '-') + (i % 3 == 0 ? "\r\n" : "\n");
    // The position is the round's own number, so a line that was lost, doubled or joined to its
    // neighbour would show in the comparison.
    expected.push_back(Scroll(1003, 5, i));
    // Empty lines give no event but do count as lines, which the line number checked further down
    // depends on.
    if (i % 5 == 0) text += "\n\n";
  }
  const std::string path = WriteTemporary("events_test_pieces", text);
  const ParsedEvents read = replay::ReadEvents(path);
  ASSERT_FALSE(read.error) << read.error->ToString();
  EXPECT_EQ(read.events, expected);
  // The same bytes parsed in one go must agree with the read in pieces, so both ways in are held
  // to one result.
  EXPECT_EQ(ParseEvents(text, path).events, expected);

  // A line too long, across a piece boundary, far down the file.
  const std::string tooLong = text + std::string(replay::kMaxLineLength + 1, 'x') + "\npaint\n";
  // The good lines come first, so the refusal has to come with a line number counted over many
  // pieces. A second file name keeps the first file intact until both are removed at the end.
  const std::string longPath = WriteTemporary("events_test_long", tooLong);
  const ParsedEvents refused = replay::ReadEvents(longPath);
  ASSERT_TRUE(refused.error);
  // The text ends in a newline, so the long line's number is the count of newlines plus one. A CR
  // LF ending holds one '\n' and counts once. The cast turns the signed result of std::count into
  // an unsigned type.
  EXPECT_EQ(refused.error->line,
            static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  EXPECT_EQ(refused.error->message, "the line is longer than 4096 bytes; no event needs so many");
  // The path is passed as the file name so that the two strings can be equal, prefix included.
  EXPECT_EQ(ParseEvents(tooLong, longPath).error->ToString(), refused.error->ToString());
  std::remove(path.c_str());
  std::remove(longPath.c_str());
}

TEST(EventsFile, OnlyTheFirstByteOrderMarkIsSkipped) {
  const ParsedEvents parsed = ParseEvents("\xEF\xBB\xBF\xEF\xBB\xBFpaint\n", "bom.events");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->ToString(),
            "bom.events:1: unknown event \"\\ufeffpaint\" (expected scroll, click or paint)");
  // After an empty first line the mark is no longer at the start.
  EXPECT_TRUE(ParseEvents("\n\xEF\xBB\xBFpaint\n", "bom.events").error);
}

TEST(EventsFile, TheFileNameIsShownEscaped) {
  // A raw newline in the name would split the message over two lines, and ESC [2J clears a
  // terminal. The name must get the same escapes as quoted fields: \x0a and \x1b.
  const ParsedEvents parsed = ParseEvents("wobble", "a\nb\x1b[2J.events");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->ToString(),
            "a\\x0ab\\x1b[2J.events:1: unknown event \"wobble\" (expected scroll, click or paint)");
}

TEST(EventsFile, EventsFormatAsTheLinesThatReadBackAsThem) {
  // Takes the extremes of each field: no bar, a negative bar, the largest code, and both ends of
  // the 32-bit position.
  const std::vector<Event> events = {Scroll(std::nullopt, 4294967295u, INT32_MIN),
                                     Scroll(-7, 0, 2147483647), ClickEvent{1010}, PaintEvent{}};
  std::string text;
  // FormatEvent gives the line without its newline, so it is added here.
  for (const Event& event : events) text += replay::FormatEvent(event) + "\n";
  // The exact text is pinned as well, because a round trip alone would still pass if the formatter
  // and the parser changed together. Codes come out as numbers, not names, and a scroll without a
  // bar as "none".
  EXPECT_EQ(text,
            "scroll none 4294967295 -2147483648\nscroll -7 0 2147483647\nclick 1010\npaint\n");
  EXPECT_EQ(ParseEvents(text, "formatted.events").events, events);
}

TEST(EventsFile, AFileThatCannotBeReadIsAnError) {
  // No line was reached, so the message has only the path in front and no line number. The end of
  // it is the system's own text for a missing file.
  const ParsedEvents missing = replay::ReadEvents("/nonexistent-folder/x.events");
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->ToString(),
            "/nonexistent-folder/x.events: cannot open: No such file or directory");

  // A folder opens like a file on Linux but does not read.
  const ParsedEvents folder = replay::ReadEvents(::testing::TempDir());
  ASSERT_TRUE(folder.error);
  // Only the fixed part is looked for, which leaves the wording of the reason open.
  EXPECT_NE(folder.error->message.find("cannot read"), std::string::npos) << folder.error->message;
}

}  // namespace
