// Reads a block of a window's client area back from the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The block (left, top)-(left + width, top + height) as 0x00RRGGBB, row by
// row from the top.
inline std::vector<uint32_t> ReadWindowPixels(HWND window, int left, int top, int width,
                                              int height) {
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  HDC dc = GetDC(window);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ kept = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, dc, left, top, SRCCOPY);
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < out.size(); ++i) out[i] = px[i] & 0x00FFFFFFu;
  SelectObject(mem, kept);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(window, dc);
  return out;
}
