// Builds without giflib (Windows, Node.js): no GIF encoder; the command line
// refuses --gif before anything is replayed.
#include "tools/replay/i18n.h"
#include "tools/replay/pictures.h"

namespace replay {

struct GifAnimation::Encoder {};

bool GifAnimation::Available() { return false; }

GifAnimation::GifAnimation(int) : encoder_(std::make_unique<Encoder>()) {}

GifAnimation::~GifAnimation() = default;

void GifAnimation::Add(const Image&) {}

bool GifAnimation::Finish(std::vector<unsigned char>& bytes, std::string& error) {
  bytes.clear();
  error = Tr("this build of hypercube-render has no GIF encoder");
  return false;
}

}  // namespace replay
