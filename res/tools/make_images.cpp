// Writes the two pictures of the resource script: icon.ico (the application
// icon, three 32 x 32 images at 1, 8 and 4 bits per pixel, in that order) and
// ejes.bmp (the 75 x 72 axes legend shown under the scroll bars); and, for the
// desktop's icon theme, the icon's drawing at any size as a PNG.
//
// Both files are committed, so the build never needs this program. To remake
// them after a change here:
//   cmake --build <build-dir> --target make_res_images
//   <build-dir>/bin/make_res_images res
// The test res_images_up_to_date checks that the committed files match.
//
//   make_res_images --png SIZE FILE   the 256-colour icon drawn at SIZE pixels
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct Rgb {
  std::uint8_t r, g, b;
};

// The 16 colours of the standard VGA palette; index 7 is the light grey
// 192, 192, 192 of dialog faces.
// clang-format off
constexpr std::array<Rgb, 16> kVga = {{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};
// clang-format on

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kRed = 9;
constexpr std::uint8_t kWhite = 15;

// 256 entries: the VGA colours, a 6 x 6 x 6 colour cube, then 24 greys.
std::vector<Rgb> Palette256() {
  std::vector<Rgb> p(kVga.begin(), kVga.end());
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                     static_cast<std::uint8_t>(b * 51)});
  for (int i = 0; i < 24; ++i) {
    auto v = static_cast<std::uint8_t>(8 + i * 10);
    p.push_back({v, v, v});
  }
  return p;
}

// Index of the colour cube entry nearest to (r, g, b) in steps of 51.
std::uint8_t CubeIndex(int r, int g, int b) {
  auto step = [](int v) { return (v + 25) / 51; };
  return static_cast<std::uint8_t>(16 + step(r) * 36 + step(g) * 6 + step(b));
}

// A picture of palette indices, row 0 at the top.
struct Canvas {
  int width, height;
  std::vector<std::uint8_t> px;
  Canvas(int w, int h, std::uint8_t fill)
      : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}
  void Set(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      px[static_cast<std::size_t>(y) * width + x] = c;
  }
  std::uint8_t Get(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
  // Both end points included; each point of the line is a pen x pen square
  // whose top-left corner is on the line.
  void Line(int x0, int y0, int x1, int y1, std::uint8_t c, int pen = 1) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      for (int py = 0; py < pen; ++py)
        for (int px = 0; px < pen; ++px) Set(x0 + px, y0 + py, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // A glyph given as rows of '#' (ink) and '.' (background), top-left at (x, y).
  void Glyph(int x, int y, const std::vector<std::string>& rows, std::uint8_t c) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t k = 0; k < rows[r].size(); ++k)
        if (rows[r][k] == '#') Set(x + static_cast<int>(k), y + static_cast<int>(r), c);
  }
};

// Packs rows bottom-up at the given depth, each row padded to 4 bytes.
Bytes PackBottomUp(const Canvas& c, int bits) {
  Bytes out;
  int stride = ((c.width * bits + 31) / 32) * 4;
  for (int y = c.height - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < c.width; ++x) {
      int bit = x * bits;
      int shift = 8 - bits - (bit % 8);
      row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(c.Get(x, y) << shift);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void PutInfoHeader(Bytes& out, int width, int height, int bits, std::uint32_t imageSize) {
  Put32(out, 40);  // biSize
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 0);  // pixels per metre, x and y
  Put32(out, 0);
  Put32(out, 0);  // colours used: all 2^bits
  Put32(out, 0);  // colours important: all
}

void PutPalette(Bytes& out, const std::vector<Rgb>& palette) {
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
}

// ---- The axes legend -------------------------------------------------------

// clang-format off
Canvas AxesLegend() {
  Canvas c(75, 72, kLightGrey);
  c.Line(31, 45, 31, 8, kBlack);   // Z, up the screen
  c.Line(31, 45, 70, 45, kBlack);  // Y, to the right
  c.Line(30, 46, 7, 69, kBlack);   // X, towards the viewer
  c.Glyph(34, 5,
          {"#####",
           "#..#.",
           "..#..",
           ".#...",
           "#...#",
           "#####"},
          kBlack);
  c.Glyph(66, 48,
          {"###.###",
           ".#...#.",
           ".#...#.",
           "..#.#..",
           "..#.#..",
           "...#...",
           "...#...",
           "..#....",
           "##....."},
          kBlack);
  c.Glyph(3, 57,
          {"##.##",
           ".#.#.",
           "..#..",
           "..#..",
           ".#.#.",
           "##.##"},
          kBlack);
  return c;
}
// clang-format on

Bytes BitmapFile(const Canvas& c) {
  Bytes bits = PackBottomUp(c, 8);
  std::vector<Rgb> palette = Palette256();
  std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + static_cast<std::uint32_t>(bits.size()));
  Put32(out, 0);
  Put32(out, offset);
  PutInfoHeader(out, c.width, c.height, 8, static_cast<std::uint32_t>(bits.size()));
  PutPalette(out, palette);
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

// ---- The icon --------------------------------------------------------------

// The tesseract's 16 vertices in a fixed oblique view: two cubes, one inside
// the other, with their corresponding corners joined.
struct Point {
  int x, y;
};

std::array<Point, 16> TesseractVertices() {
  std::array<Point, 16> v{};
  for (int i = 0; i < 16; ++i) {
    bool a = i & 1, b = i & 2, c = i & 4, inner = i & 8;
    int left = inner ? 9 : 2, top = inner ? 13 : 10;  // front face's top-left corner
    int size = inner ? 10 : 20, depth = inner ? 4 : 8;
    v[static_cast<std::size_t>(i)] = {left + (a ? size : 0) + (c ? depth : 0),
                                      top + (b ? size : 0) - (c ? depth : 0)};
  }
  return v;
}

// Draws the 32 edges: vertex pairs that differ in one bit. Edges along the
// fourth direction (bit 3) get the second colour. On a canvas of another size
// than 32 the drawing is the same, its points and pen scaled.
void DrawTesseract(Canvas& c, std::uint8_t ink, std::uint8_t fourth) {
  auto v = TesseractVertices();
  const int size = c.width;
  const int pen = std::max(1, size / 32);
  auto scaled = [size](int coordinate) { return (coordinate * size * 2 + 32) / 64; };  // rounded
  for (int i = 0; i < 16; ++i)
    for (int bit = 1; bit < 16; bit <<= 1)
      if ((i & bit) == 0) {
        Point p = v[static_cast<std::size_t>(i)], q = v[static_cast<std::size_t>(i | bit)];
        c.Line(scaled(p.x), scaled(p.y), scaled(q.x), scaled(q.y), bit == 8 ? fourth : ink, pen);
      }
}

// Transparent corners: the AND mask is set there and the colour bits are 0.
bool IsCorner(int x, int y) {
  int cx = x < 16 ? x : 31 - x, cy = y < 16 ? y : 31 - y;
  return cx + cy < 2;
}

struct IconImageData {
  int bits;
  int colourCount;  // 0 for 256
  Bytes dib;
};

IconImageData IconImage(int bits) {
  std::vector<Rgb> palette;
  Canvas c(32, 32, 0);
  if (bits == 1) {
    palette = {{0, 0, 0}, {255, 255, 255}};
    DrawTesseract(c, 1, 1);
  } else if (bits == 4) {
    palette.assign(kVga.begin(), kVga.end());
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) c.Set(x, y, 4);  // navy
    DrawTesseract(c, kWhite, kRed);
  } else {
    palette = Palette256();
    for (int y = 0; y < 32; ++y)  // a blue ramp from top to bottom
      for (int x = 0; x < 32; ++x) c.Set(x, y, CubeIndex(0, 0, 51 + y * 4));
    DrawTesseract(c, kWhite, kRed);
  }
  Canvas mask(32, 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (IsCorner(x, y)) {
        c.Set(x, y, 0);
        mask.Set(x, y, 1);
      }
  Bytes xorBits = PackBottomUp(c, bits);
  Bytes andBits = PackBottomUp(mask, 1);
  Bytes dib;
  PutInfoHeader(dib, 32, 64, bits, static_cast<std::uint32_t>(xorBits.size() + andBits.size()));
  PutPalette(dib, palette);
  dib.insert(dib.end(), xorBits.begin(), xorBits.end());
  dib.insert(dib.end(), andBits.begin(), andBits.end());
  return {bits, bits == 8 ? 0 : 1 << bits, dib};
}

Bytes IconFile() {
  std::vector<IconImageData> images = {IconImage(1), IconImage(8), IconImage(4)};
  Bytes out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const auto& im : images) {
    out.push_back(32);
    out.push_back(32);
    out.push_back(static_cast<std::uint8_t>(im.colourCount));
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(im.bits));
    Put32(out, static_cast<std::uint32_t>(im.dib.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(im.dib.size());
  }
  for (const auto& im : images) out.insert(out.end(), im.dib.begin(), im.dib.end());
  return out;
}

// The 256-colour image of the icon drawn at size x size pixels, as RGBA: the
// blue ramp of 32 rows spread over the size, the edges, the corners clear.
Bytes IconRgba(int size) {
  Canvas c(size, size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.Set(x, y, CubeIndex(0, 0, 51 + (y * 32 / size) * 4));
  DrawTesseract(c, kWhite, kRed);
  const std::vector<Rgb> palette = Palette256();
  Bytes rgba;
  rgba.reserve(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool clear = IsCorner(x * 32 / size, y * 32 / size);
      const Rgb colour = clear ? Rgb{0, 0, 0} : palette[c.Get(x, y)];
      rgba.insert(rgba.end(),
                  {colour.r, colour.g, colour.b, static_cast<std::uint8_t>(clear ? 0 : 255)});
    }
  return rgba;
}

// Puts a finished temporary file in the target's place, so a failed run
// leaves the old file as it was.
bool Publish(const std::string& tmp, const std::string& path) {
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << "make_res_images: cannot rename " << tmp << " to " << path << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, int size) {
  const Bytes rgba = IconRgba(size);
  const std::string tmp = path + ".tmp";
  if (stbi_write_png(tmp.c_str(), size, size, 4, rgba.data(), size * 4) == 0) {
    std::cerr << "make_res_images: cannot write " << tmp << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return Publish(tmp, path);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
      std::cerr << "make_res_images: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  return Publish(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--png") {
    const std::string sizeText = argv[2];
    const bool digits =
        !sizeText.empty() && sizeText.size() <= 4 &&
        std::all_of(sizeText.begin(), sizeText.end(), [](char d) { return d >= '0' && d <= '9'; });
    const int size = digits ? std::stoi(sizeText) : 0;
    if (size < 16 || size > 1024) {
      std::cerr << "make_res_images: the size must be a number from 16 to 1024, not \"" << sizeText
                << "\"\n";
      return 2;
    }
    return WritePng(argv[3], size) ? 0 : 1;
  }
  if (argc != 2) {
    std::cerr << "usage: make_res_images <output-directory>\n"
                 "         writes icon.ico and ejes.bmp into the directory\n"
                 "       make_res_images --png SIZE FILE\n"
                 "         writes the icon drawn at SIZE x SIZE pixels (16 to 1024) as a PNG\n";
    return 2;
  }
  std::string dir = argv[1];
  bool ok = WriteFile(dir + "/icon.ico", IconFile()) &&
            WriteFile(dir + "/ejes.bmp", BitmapFile(AxesLegend()));
  return ok ? 0 : 1;
}
