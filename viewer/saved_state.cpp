// The saved state's checks, its restore and its address-fragment form.
#include "viewer/saved_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "viewer/bars.h"
#include "viewer/messages.h"

namespace {

// How far a vertex may lie from the turned hypercube, in model units. One
// turn moves a vertex by a few units in the last place of its coordinates
// (about 1e-13 units), so a billion turns stay far inside this, and so does
// a tenth of a pixel.
constexpr double kVertexTolerance = 1e-3;
// How far the turn fitted to the vertices may be from a rotation, per entry of
// its product with its transpose.
constexpr double kRotationTolerance = 1e-6;

// Three significant digits for a message: 0.0123456 becomes "0.0123".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string VertexField(int i) { return "vertices[" + std::to_string(i) + "]"; }

// Gaussian elimination on its own copy of the matrix: the result is the product of the pivots,
// with the sign flipped for each exchange of rows. Taking the largest entry of the column as pivot
// keeps the factors f at most 1 in size.
double Determinant(std::array<std::array<double, 4>, 4> m) {
  double det = 1.0;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r) {
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    }
    if (m[pivot][c] == 0.0) return 0.0;
    if (pivot != c) {
      std::swap(m[pivot], m[c]);
      det = -det;
    }
    det *= m[c][c];
    for (int r = c + 1; r < 4; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  }
  return det;
}

std::optional<StateFault> CheckVertices(const Point4 (&vertices)[kSavedVertexCount]) {
  // Must come first: std::fmax below ignores a NaN operand, so a NaN coordinate would not show up
  // in the distance.
  for (int i = 0; i < kSavedVertexCount; ++i) {
    for (int axis = 0; axis < 4; ++axis) {
      if (!std::isfinite(vertices[i][axis])) {
        return StateFault{VertexField(i), N_("a coordinate is not a finite number")};
      }
    }
  }
  // The hypercube as the reset builds it: vertex i has the corner signs of i.
  const auto base = std::make_unique<Polytope>();
  BuildHypercube(*base);
  // The linear map that fits the vertices best: column a is the sum of the
  // vertices weighted by the sign of their corner on axis a, over 16 * 200.
  std::array<std::array<double, 4>, 4> turn{};
  for (int row = 0; row < 4; ++row) {
    for (int a = 0; a < 4; ++a) {
      double sum = 0.0;
      for (int i = 0; i < kSavedVertexCount; ++i) {
        // The weight is +1 or -1. Over the 16 corners the signs of two different axes cancel out,
        // so each column picks up its own axis alone. For the unturned hypercube the diagonal is
        // 16 * 200 / 3200 = 1 and the rest is 0.
        sum += vertices[i][row] * (base->vertices[i][a] / kHalfSize);
      }
      turn[row][a] = sum / (kSavedVertexCount * kHalfSize);
    }
  }
  // The vertex farthest from the fit is the one to name.
  int worst = 0;
  double worstDistance = 0.0;
  for (int i = 0; i < kSavedVertexCount; ++i) {
    double distance = 0.0;
    for (int row = 0; row < 4; ++row) {
      double fitted = 0.0;
      for (int a = 0; a < 4; ++a) fitted += turn[row][a] * base->vertices[i][a];
      // The distance is the largest difference on a single axis, not the Euclidean length.
      distance = std::fmax(distance, std::fabs(vertices[i][row] - fitted));
    }
    if (distance > worstDistance) {
      worst = i;
      worstDistance = distance;
    }
  }
  // A shift of the whole hypercube is caught here: it cancels out of the signed sums, so the fit
  // stays centred and each vertex is off by the shift.
  if (!(worstDistance <= kVertexTolerance)) {
    return StateFault{VertexField(worst),
                      N_("lies {1} units from where a turn of the hypercube puts it"),
                      {Number(worstDistance)}};
  }
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      double dot = 0.0;
      for (int row = 0; row < 4; ++row) dot += turn[row][a] * turn[row][b];
      // The columns must have length 1 and be at right angles. The distance test cannot see this,
      // since a stretched hypercube fits its own linear map exactly: a scale of 1.001 gives
      // 1.002001 on the diagonal and fails. The negated comparison also refuses a NaN from sums
      // that overflowed.
      if (!(std::fabs(dot - (a == b ? 1.0 : 0.0)) <= kRotationTolerance)) {
        return StateFault{"vertices",
                          N_("the hypercube is stretched or sheared, which no turn does")};
      }
    }
  }
  // After the test above the determinant is close to 1 or -1, so its sign is enough. Negating one
  // axis of all vertices passes the earlier tests and gives -1.
  if (!(Determinant(turn) > 0.0)) {
    return StateFault{"vertices", N_("the hypercube is mirrored, which no turn does")};
  }
  return std::nullopt;
}

// ---- The fragment's bytes --------------------------------------------------

constexpr std::string_view kLinkPrefix = "hc1.";
// One byte of switches, seven positions of 4 bytes and 16 vertices of four doubles: 1 + 28 + 512 =
// 541 bytes, or 545 with the check sum.
constexpr size_t kPayloadSize = 1 + 4 * kBarCount + 8 * 4 * kSavedVertexCount;
constexpr size_t kLinkBytes = kPayloadSize + 4;  // and the CRC-32

uint32_t Crc32(const unsigned char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The bracket 0u - (crc & 1u) is all ones when the bit shifted out is 1 and zero otherwise, so
    // the polynomial is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Least significant byte first, whatever the machine's own order: 346 in 4 bytes is 5A 01 00 00.
void PutLittle(std::vector<unsigned char>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t GetLittle(const unsigned char* in, int bytes) {
  uint64_t value = 0;
  // The byte is widened before the shift, which for the upper bytes of a double goes past 32 bits.
  for (int i = 0; i < bytes; ++i) value |= uint64_t{in[i]} << (8 * i);
  return value;
}

// A character's index is its six-bit value, for writing and reading alike, so changing the order
// would make existing links unreadable.
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Writes no padding: a last group of n bytes gives n + 1 characters. The 545 bytes of a link are
// 181 full groups and 2 bytes, so 724 + 3 = 727 characters.
std::string Base64Url(const std::vector<unsigned char>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    for (size_t k = 0; k < n + 1; ++k) text += kBase64Url[(group >> (18 - 6 * k)) & 0x3F];
  }
  return text;
}

// False for a character outside the alphabet, a length no byte count has, or
// bits left over in the last character.
bool FromBase64Url(std::string_view text, std::vector<unsigned char>& bytes) {
  if (text.size() % 4 == 1) return false;
  bytes.clear();
  uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    const char* at = std::strchr(kBase64Url, c);
    // strchr also finds the terminating zero, so a NUL in the text has to be refused separately.
    if (c == '\0' || at == nullptr) return false;
    group = (group << 6) | static_cast<uint32_t>(at - kBase64Url);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>(group >> bits));
      // Keeps just the bits not yet written out: two characters bring 12 bits, of which 8 leave as
      // a byte and 4 wait here.
      group &= (1u << bits) - 1;
    }
  }
  // Requiring zero here gives each byte sequence a single accepted spelling.
  return group == 0;
}

StateFault LinkFault(const char* message, std::vector<std::string> values = {}) {
  return StateFault{"link", message, std::move(values)};
}

}  // namespace

std::string StateFault::Message() const { return FillMessage(message, values); }

SavedState CaptureState(const Viewer& viewer) {
  SavedState state;
  state.showProjection = viewer.view.showProjection;
  state.showSection = viewer.view.showSection;
  for (int p = 0; p < kPlaneCount; ++p) state.rotationPos[p] = viewer.view.rotationPos[p];
  state.cutOffset = viewer.view.cutOffset;
  for (int i = 0; i < kSavedVertexCount; ++i) state.vertices[i] = viewer.polytope.vertices[i];
  return state;
}

// The positions and the cut offset are not tested, since a thumb message can leave any 32-bit
// value in them.
std::optional<StateFault> CheckState(const SavedState& state) {
  if (state.showProjection > 1) return StateFault{"showProjection", N_("must be 0 or 1")};
  if (state.showSection > 1) return StateFault{"showSection", N_("must be 0 or 1")};
  return CheckVertices(state.vertices);
}

// Checks nothing itself, so the state should have passed CheckState. It replaces the vertices and
// leaves the rest of the polytope and the rotations as they are, and it draws no frame.
void RestoreState(Viewer& viewer, ScrollBars& bars, const SavedState& state) {
  ViewState& view = viewer.view;
  view.showProjection = state.showProjection;
  view.showSection = state.showSection;
  for (int p = 0; p < kPlaneCount; ++p) view.rotationPos[p] = state.rotationPos[p];
  view.cutOffset = state.cutOffset;
  for (int i = 0; i < kSavedVertexCount; ++i) viewer.polytope.vertices[i] = state.vertices[i];
  // Comes after the view is filled in, because PositionInView reads the positions from there.
  for (const BarRow& bar : kBars) bars.SetScrollPos(bar.id, PositionInView(view, bar));
}

std::string EncodeStateLink(const SavedState& state) {
  std::vector<unsigned char> bytes;
  bytes.push_back(
      static_cast<unsigned char>((state.showProjection ? 1 : 0) | (state.showSection ? 2 : 0)));
  // The order of the rows in kBars is the order of the bytes, TRS first, and DecodeStateLink walks
  // the same table; moving a row changes the format.
  for (const BarRow& bar : kBars) {
    const int32_t position = bar.plane ? state.rotationPos[IndexOf(*bar.plane)] : state.cutOffset;
    PutLittle(bytes, static_cast<uint32_t>(position), 4);
  }
  for (const Point4& vertex : state.vertices) {
    for (int axis = 0; axis < 4; ++axis) {
      uint64_t bits = 0;
      // Copies the bits and not the value, so each double comes back exactly, the sign of a zero
      // included.
      std::memcpy(&bits, &vertex.c[axis], sizeof bits);
      PutLittle(bytes, bits, 8);
    }
  }
  PutLittle(bytes, Crc32(bytes.data(), bytes.size()), 4);
  return std::string(kLinkPrefix) + Base64Url(bytes);
}

std::optional<StateFault> DecodeStateLink(std::string_view fragment, SavedState& state) {
  if (fragment.substr(0, kLinkPrefix.size()) != kLinkPrefix) {
    return LinkFault(N_("not a pose of this viewer (it does not start with \"hc1.\")"));
  }
  std::vector<unsigned char> bytes;
  // The prefix has matched, so the fragment is long enough for this substr. The exact size is
  // tested before the check sum and the fields are read at fixed places.
  if (!FromBase64Url(fragment.substr(kLinkPrefix.size()), bytes) || bytes.size() != kLinkBytes) {
    return LinkFault(N_("damaged: not {1} bytes of base64url"), {std::to_string(kLinkBytes)});
  }
  if (Crc32(bytes.data(), kPayloadSize) != GetLittle(bytes.data() + kPayloadSize, 4)) {
    return LinkFault(N_("damaged: its check sum does not match"));
  }
  SavedState read;
  const unsigned char* at = bytes.data();
  const unsigned flags = *at++;
  if (flags > 3) return StateFault{"switches", N_("unknown switches are set")};
  read.showProjection = flags & 1;
  read.showSection = (flags >> 1) & 1;
  for (const BarRow& bar : kBars) {
    // Undoes the writer's cast to unsigned: FF FF FF FF comes back as -1.
    const auto position = static_cast<int32_t>(static_cast<uint32_t>(GetLittle(at, 4)));
    at += 4;
    if (bar.plane) {
      read.rotationPos[IndexOf(*bar.plane)] = position;
    } else {
      read.cutOffset = position;
    }
  }
  for (Point4& vertex : read.vertices) {
    for (int axis = 0; axis < 4; ++axis) {
      const uint64_t bits = GetLittle(at, 8);
      at += 8;
      std::memcpy(&vertex.c[axis], &bits, sizeof bits);
    }
  }
  // A matching check sum does not make the values valid: the eight bytes of a coordinate can spell
  // a NaN, which is refused here before `state` is written.
  if (std::optional<StateFault> fault = CheckState(read)) return fault;
  state = read;
  return std::nullopt;
}
