// Decoding of bytes into messages: each named row is one input and the first
// message it must give.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "fuzz/events.h"
#include "viewer/control_ids.h"

namespace {

// Runs DecodeEvents on literal byte strings and compares the messages it returns. Each table row
// feeds one parameterised test that looks at the first message alone, so a row pins how a single
// encoding is read: which control, which code, which position. The separate tests below cover what
// a row cannot show: order, the limit on the count and empty input.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> bytes;
  Event first;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheMessage) {
  const std::vector<Event> events =
      DecodeEvents(GetParam().bytes.data(), GetParam().bytes.size(), 100);
  // ASSERT ends the test here when nothing was decoded; front() on an empty vector is undefined.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), GetParam().first) << replay::FormatEvent(events.front());
}

// Takes the code first, while ScrollEvent is filled in the order bar, code, position. An empty bar
// means that no control sent the message, which is not the same as id 0: both have a row below.
ScrollEvent Scroll(uint32_t code, int32_t pos, std::optional<int> bar) { return {bar, code, pos}; }

// Thumb positions are two bytes, low byte first, counted from the bar's minimum: 0xAC 0x03 is 940
// and -470 + 940 = 470, while 941 starts again at -470. With 0x80 in the first byte, four bytes
// give the position as it stands, so 0, 0, 0, 0x80 is INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    testing::Values(
        DecodeCase{"LineDownOnXY", {0x00, 3, 1}, Scroll(1, 0, IDC_ROT_XY)},
        DecodeCase{"LineUpOnTRS", {0x00, 0, 0}, Scroll(0, 0, IDC_TRS)},
        DecodeCase{"MissingBytesReadAsZero", {0x00}, Scroll(0, 0, IDC_TRS)},
        DecodeCase{"ThumbOnTRSStartsAtItsMinimum", {0x00, 0, 5, 0, 0}, Scroll(5, -470, IDC_TRS)},
        DecodeCase{
            "ThumbOnTRSReachesItsMaximum", {0x00, 0, 4, 0xAC, 0x03}, Scroll(4, 470, IDC_TRS)},
        DecodeCase{
            "ThumbOnTRSWrapsPastItsRange", {0x00, 0, 4, 0xAD, 0x03}, Scroll(4, -470, IDC_TRS)},
        DecodeCase{
            "ThumbOnXTReachesTwoTurns", {0x00, 6, 5, 0xD0, 0x02}, Scroll(5, 720, IDC_ROT_XT)},
        DecodeCase{
            "ThumbOnXTWrapsPastItsRange", {0x00, 6, 5, 0xD1, 0x02}, Scroll(5, 0, IDC_ROT_XT)},
        DecodeCase{"NoControl", {0x00, 7, 1}, Scroll(1, 0, std::nullopt)},
        DecodeCase{"ButtonIdIsNoBar", {0x00, 8, 1}, Scroll(1, 0, IDC_PROYECCION)},
        DecodeCase{"IdZero", {0x00, 8 + 9 * 6, 1}, Scroll(1, 0, 0)},
        DecodeCase{"EndScroll", {0x00, 1, 8}, Scroll(8, 0, IDC_ROT_YZ)},
        DecodeCase{"CodeJustAboveTheKnownOnes", {0x00, 1, 9}, Scroll(9, 0, IDC_ROT_YZ)},
        DecodeCase{"LargerCode", {0x00, 1, 99}, Scroll(18, 0, IDC_ROT_YZ)},
        DecodeCase{
            "RawPositionOnAThumb", {0x80, 3, 4, 0, 0, 0, 0x80}, Scroll(4, INT32_MIN, IDC_ROT_XY)},
        DecodeCase{"RawPositionOnAnArrow",
                   {0x80, 3, 0, 0xFF, 0xFF, 0xFF, 0x7F},
                   Scroll(0, INT32_MAX, IDC_ROT_XY)},
        DecodeCase{"RawScrollWithAControl",
                   {14, 1, 0xEB, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF},
                   Scroll(0xFFFFFFFFu, -2, IDC_ROT_XY)},
        DecodeCase{"RawScrollWithoutAControl",
                   {15, 0, 5, 0, 0, 0, 7, 0, 0, 0},
                   Scroll(5, 7, std::nullopt)},
        DecodeCase{"Proyeccion", {9}, ClickEvent{IDC_PROYECCION}},
        DecodeCase{"Seccion", {10}, ClickEvent{IDC_SECCION}},
        DecodeCase{"Ambos", {11}, ClickEvent{IDC_AMBOS}},
        DecodeCase{"Inicializar", {12}, ClickEvent{IDC_INICIALIZAR}},
        DecodeCase{"Paint", {13}, PaintEvent{}},
        DecodeCase{"HighBitsOfAButtonAreIgnored", {0x7A}, ClickEvent{IDC_SECCION}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeEvents, ReadsEveryEventInOrder) {
  // The arrow message takes three bytes and no position, so 12 is left to be read as a message of
  // its own.
  const std::vector<uint8_t> bytes = {9, 0x00, 3, 1, 12};
  const std::vector<Event> events = DecodeEvents(bytes.data(), bytes.size(), 100);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], Event(ClickEvent{IDC_PROYECCION}));
  EXPECT_EQ(events[1], Event(ScrollEvent{IDC_ROT_XY, 1, 0}));
  EXPECT_EQ(events[2], Event(ClickEvent{IDC_INICIALIZAR}));
}

TEST(DecodeEvents, StopsAtTheLimit) {
  // Parentheses make fifty bytes of value 13; braces would make a vector of two bytes, 50 and 13.
  const std::vector<uint8_t> bytes(50, 13);
  EXPECT_EQ(DecodeEvents(bytes.data(), bytes.size(), 7).size(), 7u);
}

TEST(DecodeEvents, EmptyInputGivesNoEvent) { EXPECT_TRUE(DecodeEvents(nullptr, 0, 10).empty()); }

}  // namespace
