// What every backend reads the same way in a dialog template: the style bits
// and class atoms of its controls, and dialog units in pixels with the base
// units of the 8-point dialog font at 96 dpi.
#pragma once

#include <cstdint>

namespace resources {

inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsDisabled = 0x08000000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kWsGroup = 0x00020000;
inline constexpr std::uint32_t kBsTypeMask = 0x0000000F;
inline constexpr std::uint32_t kBsDefPushButton = 0x00000001;
inline constexpr std::uint32_t kBsGroupBox = 0x00000007;
inline constexpr std::uint32_t kSsTypeMask = 0x0000001F;
inline constexpr std::uint32_t kSsCenter = 0x00000001;
inline constexpr std::uint32_t kSsRight = 0x00000002;
inline constexpr std::uint32_t kSsIcon = 0x00000003;
inline constexpr std::uint32_t kSsBitmap = 0x0000000E;
inline constexpr std::uint32_t kSsNoPrefix = 0x00000080;
inline constexpr std::uint32_t kSbsVert = 0x00000001;

inline constexpr std::uint16_t kAtomButton = 0x80;
inline constexpr std::uint16_t kAtomStatic = 0x82;
inline constexpr std::uint16_t kAtomScrollBar = 0x84;

inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;

// number * numerator / denominator rounded half away from zero, as Win32's
// MulDiv rounds.
constexpr int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = denominator / 2;
  const long long rounded =
      product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

constexpr PixelRect MapDialogRect(int x, int y, int cx, int cy) {
  return {MulDiv(x, kBaseUnitX, 4), MulDiv(y, kBaseUnitY, 8), MulDiv(cx, kBaseUnitX, 4),
          MulDiv(cy, kBaseUnitY, 8)};
}

}  // namespace resources
