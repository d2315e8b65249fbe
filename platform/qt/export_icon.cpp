// Writes the program's icon resource as a PNG, for the desktop entry: the one
// icon group of the embedded resources, its image of the most colours.
// Usage: hypercube_export_icon OUT.png
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <set>

#include "platform/qt/qt_backend.h"

// Loads the embedded resources, insists on exactly one distinct icon group id, picks one image of
// that group and saves it as a PNG at the path given in argv[1]. The checks run in that order, so
// nothing is written until a group and an image have been found. A wrong argument count returns 2;
// the other failures, including a ResourceError thrown inside the try block, print one line to
// stderr and return 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hypercube_export_icon OUT.png\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  try {
    const resources::ResourceFile& file = qtfw::Resources();
    constexpr std::uint16_t kGroupIcon = 14;  // RT_GROUP_ICON
    // A set, because the same group ordinal may be listed more than once, for instance for several
    // languages; repeats then count as one group in the size check below.
    std::set<std::uint16_t> groups;
    for (const resources::RawResource& entry : file.entries()) {
      if (!entry.type.isOrdinal || entry.type.ordinal != kGroupIcon) continue;
      if (!entry.name.isOrdinal) {
        std::fprintf(stderr, "hypercube_export_icon: an icon group is named by a string\n");
        return 1;
      }
      groups.insert(entry.name.ordinal);
    }
    if (groups.size() != 1) {
      std::fprintf(stderr, "hypercube_export_icon: the resources hold %zu icon groups, not one\n",
                   groups.size());
      return 1;
    }
    const std::uint16_t groupId = *groups.begin();
    const resources::IconGroup group = file.iconGroup(groupId);
    const resources::IconImage* best = nullptr;
    for (const auto& image : group.images) {
      // The comparison is strict, so the first of equal images wins: bit counts 4, 8, 8 pick the
      // second image. Size plays no part.
      if (best == nullptr || image.bitCount > best->bitCount) best = &image;
    }
    if (best == nullptr) {
      std::fprintf(stderr, "hypercube_export_icon: icon group %d has no image\n", groupId);
      return 1;
    }
    QImage image(best->pixels.width, best->pixels.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, best->pixels.at(x, y));
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
      std::fprintf(stderr, "hypercube_export_icon: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const resources::ResourceError& error) {
    std::fprintf(stderr, "hypercube_export_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
