// Starting from a saved state: a replay split in two and joined through the
// state file (or the link) gives every output bit for bit as the whole
// replay; state files and links that are not a state of the viewer are
// refused, naming the field.
#include <zlib.h>

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "tests/tool/random_streams.h"
#include "tests/tool/scratch.h"
#include "tools/replay/i18n.h"
#include "tools/replay/pictures.h"
#include "tools/replay/replay.h"
#include "viewer/saved_state.h"

namespace {

using nlohmann::json;
using replay::Session;
using tooltest::Contents;
using tooltest::Put;

// Carries the session's state through the JSON text and back. The message after `<<` is evaluated
// only when the expectation fails, so `fault` is not dereferenced while it is empty. The same
// holds in ThroughTheLink.
SavedState ThroughTheFile(const Session& session) {
  SavedState state;
  const std::optional<StateFault> fault =
      replay::StateFromJson(replay::StateToJson(session.viewer()), state);
  EXPECT_FALSE(fault) << fault->ToString();
  return state;
}

// The same trip through the link instead, so the state passes through the encoder, its check sum
// and the decoder's checks.
SavedState ThroughTheLink(const Session& session) {
  SavedState state;
  const std::optional<StateFault> fault =
      DecodeStateLink(EncodeStateLink(CaptureState(session.viewer())), state);
  EXPECT_FALSE(fault) << fault->ToString();
  return state;
}

// The ASSERT macros need a function that returns void, and they leave only this function: after a
// mismatch the calling test goes on. `where` therefore has to say which stream and event a failure
// belongs to.
void ExpectSameOutputs(const Session& whole, const Session& joined, const std::string& where) {
  ASSERT_EQ(whole.Frame(), joined.Frame()) << where;
  ASSERT_EQ(replay::StateToJson(whole.viewer()), replay::StateToJson(joined.viewer())) << where;
  ASSERT_EQ(replay::FrameToSvg(whole.viewer()), replay::FrameToSvg(joined.viewer())) << where;
  ASSERT_EQ(EncodeStateLink(CaptureState(whole.viewer())),
            EncodeStateLink(CaptureState(joined.viewer())))
      << where;
  for (const BarRow& bar : kBars) {
    ASSERT_EQ(whole.bars().bars().at(bar.id).position, joined.bars().bars().at(bar.id).position)
        << where << " bar " << bar.label;
  }
}

// A then B against A, its state, then B: the frame, the state, the SVG, the
// link and the bars every so often and at the end.
TEST(StartState, ASplitReplayJoinedThroughItsStateIsTheWholeReplay) {
  constexpr int kStreams = 40;
  constexpr size_t kLength = 2000;
  // A fixed seed, so a failing split comes back on the next run with the same standard library.
  std::mt19937 random(20261218);
  for (int stream = 0; stream < kStreams; ++stream) {
    const std::vector<replay::Event> events = tooltest::RandomStream(1000 + stream, kLength);
    // Both ends are included. A split at 0 joins from the opening state, and a split at 2000
    // leaves no events to apply, so only the first frame and the end are compared.
    const size_t split = std::uniform_int_distribution<size_t>(0, kLength)(random);
    Session whole;
    for (size_t i = 0; i < split; ++i) whole.Apply(events[i]);
    // Odd streams go by the link and even ones by the file, 20 of each.
    const bool byLink = stream % 2 == 1;
    Session joined(byLink ? ThroughTheLink(whole) : ThroughTheFile(whole));
    const std::string where = "stream " + std::to_string(stream) + " split at " +
                              std::to_string(split) + (byLink ? " by the link" : " by the file");
    ExpectSameOutputs(whole, joined, where + ", first frame");
    for (size_t i = split; i < kLength; ++i) {
      whole.Apply(events[i]);
      joined.Apply(events[i]);
      // Counted from the split, so the first comparison comes right after the first joined event.
      // With a split at 500, it falls on events 500, 750 and so on up to 1750.
      if ((i - split) % 250 == 0) {
        ExpectSameOutputs(whole, joined, where + ", event " + std::to_string(i));
      }
    }
    ExpectSameOutputs(whole, joined, where + ", end");
  }
}

TEST(StartState, TheFileAndTheLinkCarryTheSameState) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Session session;
    session.Apply(tooltest::RandomStream(seed, 500));
    const SavedState file = ThroughTheFile(session);
    const SavedState link = ThroughTheLink(session);
    // Compares bytes, not values: 0.0 and -0.0 would differ here though == takes them as equal.
    // Padding inside SavedState would be compared too, so keep that in mind when adding a member.
    EXPECT_EQ(std::memcmp(&file, &link, sizeof file), 0) << seed;
    EXPECT_EQ(EncodeStateLink(file), EncodeStateLink(CaptureState(session.viewer()))) << seed;
  }
}

// ---- Links -------------------------------------------------------------------

std::string Base64Url(const std::string& bytes) {
  // The URL alphabet: '-' stands for 62 and '_' for 63, and no '=' is added at the end.
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = 0;
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    for (size_t k = 0; k < 3; ++k) {
      // Bytes missing from the last group count as zero. The cast to unsigned char keeps a byte of
      // 0x80 or more from being sign-extended over the bits already in `group`.
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    // n bytes give n + 1 characters. The single byte 0x01 makes the group 0x010000, whose top two
    // sextets are 0 and 16, hence "AQ".
    for (size_t k = 0; k <= n; ++k) text += kAlphabet[(group >> (18 - 6 * k)) & 0x3F];
  }
  return text;
}

// The link's bytes written here from the format, with zlib's CRC-32.
std::string MadeLink(uint8_t switches, const std::array<int32_t, 7>& positions,
                     const Polytope& polytope) {
  std::string bytes(1, static_cast<char>(switches));
  // Appends the low `count` bytes of the value, lowest first: put(0x0102, 4) appends 02 01 00 00.
  const auto put = [&](uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i));
  };
  for (int32_t position : positions) put(static_cast<uint32_t>(position), 4);
  for (int i = 0; i < kSavedVertexCount; ++i) {
    for (int axis = 0; axis < 4; ++axis)
      put(std::bit_cast<uint64_t>(polytope.vertices[i][axis]), 8);
  }
  // The sum covers all bytes before it and is computed before put appends it. Links made here thus
  // carry a matching sum even when their contents are wrong, which lets the bad rows below reach
  // the check of the field they name.
  put(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())), 4);
  return "hc1." + Base64Url(bytes);
}

TEST(StateLink, IsTheFormatsBytes) {
  Session session;
  session.Apply(tooltest::RandomStream(7, 300));
  const Viewer& viewer = session.viewer();
  std::array<int32_t, 7> positions{};
  for (int row = 0; row < kBarCount; ++row)
    positions[row] = PositionInView(viewer.view, kBars[row]);
  // The shift binds tighter than the |, so bit 0 is the projection and bit 1 the section; both
  // shown gives 3.
  const uint8_t switches =
      static_cast<uint8_t>(viewer.view.showProjection | viewer.view.showSection << 1);
  EXPECT_EQ(EncodeStateLink(CaptureState(viewer)), MadeLink(switches, positions, viewer.polytope));
  // The prefix takes 4 characters. The 545 bytes are 181 full groups and 2 bytes over: 181 * 4 + 3
  // = 727.
  EXPECT_EQ(EncodeStateLink(CaptureState(viewer)).size(), 4u + 727u);
}

struct BadLink {
  const char* name;
  std::string fragment;
  std::string fault;    // "field: message"
  std::string spanish;  // the same, as the tools print it under a Spanish locale

  // Found by GoogleTest through the argument's type, so a failing row is shown by its name and not
  // as a dump of its members.
  friend void PrintTo(const BadLink& row, std::ostream* os) { *os << row.name; }
};

// Both TEST_P bodies below run for each row, so a new row needs its English and its Spanish text.
class BadLinkTest : public ::testing::TestWithParam<BadLink> {};

TEST_P(BadLinkTest, IsRefusedAndLeavesTheStateAlone) {
  SavedState state;
  // A marker value: a decoder that wrote into the state before finding the fault would overwrite
  // it.
  state.cutOffset = 12345;
  const std::optional<StateFault> fault = DecodeStateLink(GetParam().fragment, state);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->ToString(), GetParam().fault);
  EXPECT_EQ(state.cutOffset, 12345);
}

// How the tools print the fault under the locale settings LANGUAGE and
// LC_ALL; the process is in the C locale again afterwards.
std::string DescribedUnder(const char* language, const char* locale, const StateFault& fault) {
  // Copies the value, since a later setenv may invalidate the pointer from getenv. It also keeps
  // unset apart from set but empty, so that each is put back as it was.
  const auto kept = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> keptLanguage = kept("LANGUAGE");
  const std::optional<std::string> keptLocale = kept("LC_ALL");
  ::setenv("LANGUAGE", language, 1);
  ::setenv("LC_ALL", locale, 1);
  // Comes after both setenv calls, so that the wanted settings are in place when translation
  // starts.
  replay::StartTranslation();
  const std::string said = replay::DescribeFault(fault);
  // The first element has to spell out std::pair: it gives the list its type, to which the plain
  // braces of the second then convert.
  for (const auto& [name, value] : {std::pair{"LANGUAGE", keptLanguage}, {"LC_ALL", keptLocale}}) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Putting the environment back does not change the locale already in force, so that is reset
  // separately.
  std::setlocale(LC_ALL, "C");
  return said;
}

// The viewer gives its message in English with the values apart; the tools
// translate it where they print it, and the field keeps its name.
TEST_P(BadLinkTest, IsSaidInTheUsersLanguageWhereTheToolsPrintIt) {
  SavedState state;
  const std::optional<StateFault> fault = DecodeStateLink(GetParam().fragment, state);
  ASSERT_TRUE(fault);
  EXPECT_EQ(DescribedUnder("es", "es_ES.UTF-8", *fault), GetParam().spanish);
  EXPECT_EQ(DescribedUnder("", "C", *fault), GetParam().fault);
}

// The temporary Session lives until the end of the full expression, long enough for the link to be
// encoded from it.
std::string OpeningLink() { return EncodeStateLink(CaptureState(Session().viewer())); }

// `at` must lie inside the text. The text is taken by value, so the caller's link stays as it is.
std::string WithCharacter(std::string text, size_t at, char c) {
  text[at] = c;
  return text;
}

Polytope OpeningPolytope() { return Session().viewer().polytope; }

// Adding NAN or INFINITY to a finite coordinate makes it NaN or infinite, so the same helper
// serves the rows for numbers that are not finite.
Polytope Moved(Polytope polytope, int vertex, int axis, double by) {
  polytope.vertices[vertex][axis] += by;
  return polytope;
}

// Negating one axis keeps all lengths and angles but flips the handedness, so checks of size and
// shape alone would let it through.
Polytope Mirrored(Polytope polytope) {
  for (int i = 0; i < kSavedVertexCount; ++i) polytope.vertices[i][kT] = -polytope.vertices[i][kT];
  return polytope;
}

Polytope Scaled(Polytope polytope, double factor) {
  for (int i = 0; i < kSavedVertexCount; ++i) {
    for (int axis = 0; axis < 4; ++axis) polytope.vertices[i][axis] *= factor;
  }
  return polytope;
}

// In the order in which MadeLink writes them. The rows with wrong switches or vertices use these,
// so that the positions are not what gets refused.
constexpr std::array<int32_t, 7> kOpeningPositions = {0, 346, 68, 32, 0, 0, 0};
// 1 byte of switches, 7 * 4 of positions, 16 * 4 * 8 of vertices and 4 of check sum make 545.
const std::string kDamagedLength = "link: damaged: not 545 bytes of base64url";
const std::string kDamagedLengthEs = "link: dañado: no son 545 bytes en base64url";

// LeftoverBits works because the last character carries 4 bits of data and 2 spare ones, and '_'
// sets all six. OneCharacterChanged picks a letter that differs from the present one, so the text
// stays valid and only the sum is off. AVertexMoved shifts by 2.0 but expects 1.5, so the place it
// is measured from is not the opening vertex.
INSTANTIATE_TEST_SUITE_P(
    Links, BadLinkTest,
    ::testing::Values(
        BadLink{"Empty", "", "link: not a pose of this viewer (it does not start with \"hc1.\")",
                "link: no es una postura de este visor (no empieza por \"hc1.\")"},
        BadLink{"AnotherPagesAnchor", "section-2",
                "link: not a pose of this viewer (it does not start with \"hc1.\")",
                "link: no es una postura de este visor (no empieza por \"hc1.\")"},
        BadLink{"AnotherVersion", "hc2." + OpeningLink().substr(4),
                "link: not a pose of this viewer (it does not start with \"hc1.\")",
                "link: no es una postura de este visor (no empieza por \"hc1.\")"},
        BadLink{"PrefixOnly", "hc1.", kDamagedLength, kDamagedLengthEs},
        BadLink{"CutShort", OpeningLink().substr(0, 700), kDamagedLength, kDamagedLengthEs},
        BadLink{"OneCharacterMore", OpeningLink() + "A", kDamagedLength, kDamagedLengthEs},
        BadLink{"PercentEncoded", WithCharacter(OpeningLink(), 10, '%'), kDamagedLength,
                kDamagedLengthEs},
        BadLink{"Padding", WithCharacter(OpeningLink(), 10, '='), kDamagedLength, kDamagedLengthEs},
        BadLink{"NulInside", WithCharacter(OpeningLink(), 10, '\0'), kDamagedLength,
                kDamagedLengthEs},
        BadLink{"LeftoverBits", WithCharacter(OpeningLink(), OpeningLink().size() - 1, '_'),
                kDamagedLength, kDamagedLengthEs},
        BadLink{"OneCharacterChanged",
                WithCharacter(OpeningLink(), 40, OpeningLink()[40] == 'A' ? 'B' : 'A'),
                "link: damaged: its check sum does not match",
                "link: dañado: su suma de comprobación no coincide"},
        BadLink{"UnknownSwitch", MadeLink(4, kOpeningPositions, OpeningPolytope()),
                "switches: unknown switches are set",
                "switches: hay interruptores desconocidos activados"},
        BadLink{"AVertexMoved",
                MadeLink(1, kOpeningPositions, Moved(OpeningPolytope(), 5, kY, 2.0)),
                "vertices[5]: lies 1.5 units from where a turn of the hypercube puts it",
                "vertices[5]: está a 1.5 unidades de donde lo pone un giro del hipercubo"},
        BadLink{"AVertexNotANumber",
                MadeLink(1, kOpeningPositions, Moved(OpeningPolytope(), 3, kZ, NAN)),
                "vertices[3]: a coordinate is not a finite number",
                "vertices[3]: una coordenada no es un número finito"},
        BadLink{"AVertexInfinite",
                MadeLink(1, kOpeningPositions, Moved(OpeningPolytope(), 9, kT, INFINITY)),
                "vertices[9]: a coordinate is not a finite number",
                "vertices[9]: una coordenada no es un número finito"},
        BadLink{"Mirrored", MadeLink(1, kOpeningPositions, Mirrored(OpeningPolytope())),
                "vertices: the hypercube is mirrored, which no turn does",
                "vertices: el hipercubo está reflejado, y ningún giro hace eso"},
        BadLink{"Enlarged", MadeLink(1, kOpeningPositions, Scaled(OpeningPolytope(), 1.5)),
                "vertices: the hypercube is stretched or sheared, which no turn does",
                "vertices: el hipercubo está estirado o deformado, y ningún giro hace eso"}),
    [](const auto& info) { return std::string(info.param.name); });

// Far more turns than anyone makes leave the vertices well inside the check:
// a million steps of the six planes, as the handlers turn them.
constexpr int kTurns = 1000000;
TEST(StateLink, AMillionTurnsStayAStateOfTheViewer) {
  Session session;
  // A copy, so the turns below leave the session's own viewer alone.
  Viewer viewer = session.viewer();
  for (int i = 0; i < kTurns; ++i) {
    const RotationPlane plane = kAllPlanes[i % kPlaneCount];
    // Angles run from -360 to 360: step 1 gives 7919 % 721 - 360 = 349. As 7919 and 721 share no
    // factor, 721 steps in a row meet each angle once. The product passes 32 bits well before the
    // last step, hence int64_t.
    SetPlaneAngle(viewer.rotations, plane, static_cast<int32_t>(int64_t{i} * 7919 % 721) - 360);
    RotatePolytope(viewer.rotations, plane, viewer.polytope);
  }
  SavedState state;
  // Rounding errors add up over the turns, and the decoder's vertex checks must still accept the
  // result.
  const std::optional<StateFault> fault =
      DecodeStateLink(EncodeStateLink(CaptureState(viewer)), state);
  EXPECT_FALSE(fault) << fault->ToString();
}

}  // namespace
