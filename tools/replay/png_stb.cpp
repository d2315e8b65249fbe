// The PNG codec of every build: stb's image writer and reader (Debian's
// libstb-dev), which bring their own deflate, so the bytes of a frame's PNG
// are the same on Linux, under Windows and under Node.js.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/replay/replay.h"

namespace replay {

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + size);
}

}  // namespace

bool EncodePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    error = "cannot encode an empty or inconsistent image";
    return false;
  }
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t pixel = image.pixels[i];
    rgb[3 * i] = static_cast<unsigned char>(pixel >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixel);
  }
  bytes.clear();
  if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 3, rgb.data(),
                             image.width * 3) == 0) {
    error = "PNG encoding failed";
    bytes.clear();
    return false;
  }
  return true;
}

bool DecodePng(const std::vector<unsigned char>& bytes, Image& image, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* rgb = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                             &height, &channels, 3);
  if (rgb == nullptr) {
    error = std::string("not a readable PNG: ") + stbi_failure_reason();
    return false;
  }
  Image decoded(width, height);
  for (size_t i = 0; i < decoded.pixels.size(); ++i) {
    decoded.pixels[i] = 0xFF000000u | (uint32_t{rgb[3 * i]} << 16) |
                        (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  image = std::move(decoded);
  return true;
}

}  // namespace replay
