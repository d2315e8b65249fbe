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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/replay/i18n.h"
#include "tools/replay/replay.h"

namespace replay {

namespace {

// The callback that stb hands encoded bytes to. `context` is the vector whose address EncodePng
// passes; bytes go after whatever it already holds, so EncodePng clears it first.
void AppendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + size);
}

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

// `what` is a message with {1} for the file and {2} for the system's reason.
std::string SystemError(const char* what, const std::string& path, int code) {
  return Say(what, {Quoted(path), std::strerror(code)});
}

}  // namespace

bool EncodePng(const Image& image, std::vector<unsigned char>& bytes, std::string& error) {
  // The width is widened to size_t before the multiplication, so the product is not formed in int.
  // The loop and stb both rely on exactly width * height pixels being there.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    error = Tr("cannot encode an empty or inconsistent image");
    return false;
  }
  std::vector<unsigned char> rgb(image.pixels.size() * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t pixel = image.pixels[i];
    // The narrowing casts keep the low eight bits of each shift: 0xFF102030 gives the bytes 10,
    // 20, 30 in hex, and the alpha is lost.
    rgb[3 * i] = static_cast<unsigned char>(pixel >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(pixel);
  }
  bytes.clear();
  // The last argument is the stride, the bytes from one row to the next: three per pixel, as the
  // rows have no padding.
  if (stbi_write_png_to_func(AppendBytes, &bytes, image.width, image.height, 3, rgb.data(),
                             image.width * 3) == 0) {
    error = Tr("PNG encoding failed");
    bytes.clear();
    return false;
  }
  return true;
}

bool DecodePng(const std::vector<unsigned char>& bytes, Image& image, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 3 makes stb deliver RGB whatever the file stores; `channels` receives the file's own
  // count and is not used.
  unsigned char* rgb = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                             &height, &channels, 3);
  if (rgb == nullptr) {
    error = Say("not a readable PNG: {1}", {stbi_failure_reason()});
    return false;
  }
  Image decoded(width, height);
  for (size_t i = 0; i < decoded.pixels.size(); ++i) {
    // The reverse of EncodePng's split, with the alpha always set to FF, so opaque pixels survive
    // a round trip unchanged.
    decoded.pixels[i] = 0xFF000000u | (uint32_t{rgb[3 * i]} << 16) |
                        (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  // `image` is assigned only here, so a failed decode leaves the caller's picture as it was.
  image = std::move(decoded);
  return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!EncodePng(image, bytes, error)) return false;
  // The view borrows `bytes`, which lives until WriteOutput has returned.
  return WriteOutput(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool ReadPng(const std::string& path, Image& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = SystemError(N_("cannot open {1}: {2}"), path, errno);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int code = errno;
  std::fclose(file);
  if (failed) {
    error = SystemError(N_("cannot read {1}: {2}"), path, code);
    return false;
  }
  if (!DecodePng(bytes, image, error)) {
    error = Quoted(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace replay
