// Writes the program's icon resource as a PNG, for the desktop entry.
// Usage: hypercube_export_icon OUT.png
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

#include "platform/qt/qt_backend.h"
#include "res/resource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hypercube_export_icon OUT.png\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  try {
    const resources::IconGroup group = qtfw::Resources().iconGroup(IDR_MAINFRAME);
    const resources::IconImage* best = nullptr;
    for (const auto& image : group.images) {
      if (best == nullptr || image.bitCount > best->bitCount) best = &image;
    }
    if (best == nullptr) {
      std::fprintf(stderr, "hypercube_export_icon: icon group %d has no image\n", IDR_MAINFRAME);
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
