// The PNG codec of the host builds: libpng's simplified API.
#include <png.h>

#include <string>
#include <vector>

#include "tools/replay/replay.h"

namespace replay {

// Packs the pixels into a plain RGB buffer, then runs libpng twice: once for the size, once for
// the bytes. The pixel count has to equal width times height, since libpng reads that many pixels
// from the buffer whatever its real length; the product is taken in size_t so that it doesn't
// overflow int.
bool EncodePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    error = "cannot encode an empty or inconsistent image";
    return false;
  }
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t pixel = image.pixels[i];
    // The narrowing casts keep the low byte of each shift, so 0xFF102030 becomes 10 20 30 and the
    // alpha is lost.
    rgb[3 * i] = static_cast<unsigned char>(pixel >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixel);
  }

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call only measures.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  // Now `size` goes in as the room available and comes back as the bytes written, which the last
  // resize applies.
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
    error = std::string("PNG encoding failed: ") + png.message;
    png_image_free(&png);
    return false;
  }
  bytes.resize(size);
  return true;
}

// Reads the header first, for the dimensions, then the pixels. The result is built aside, so
// `image` keeps its old content on failure.
bool DecodePng(const std::vector<unsigned char>& bytes, Image& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("not a readable PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  // Replacing the format found in the header makes libpng convert grey, palette or alpha images to
  // three bytes per pixel; PNG_IMAGE_SIZE depends on it, so it has to be set before the buffer is
  // sized.
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    error = std::string("not a readable PNG: ") + png.message;
    png_image_free(&png);
    return false;
  }
  Image decoded(static_cast<int>(png.width), static_cast<int>(png.height));
  for (size_t i = 0; i < decoded.pixels.size(); ++i) {
    decoded.pixels[i] = 0xFF000000u | (uint32_t{rgb[3 * i]} << 16) |
                        (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  image = std::move(decoded);
  return true;
}

}  // namespace replay
