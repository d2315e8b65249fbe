// The animated GIF with giflib (Debian's libgif-dev): a frame is kept until
// the next one differs from it, so that a run of equal frames becomes one
// frame with their delays added.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/replay/i18n.h"
#include "tools/replay/pictures.h"

namespace replay {

namespace {

// Why giflib refused, for the errors its encoder gives; GifErrorString's
// own English for any other.
std::string Reason(int code) {
  switch (code) {
    case E_GIF_ERR_OPEN_FAILED: return Tr("the encoder could not be opened");
    case E_GIF_ERR_WRITE_FAILED: return Tr("the bytes could not be written");
    case E_GIF_ERR_HAS_SCRN_DSCR: return Tr("the screen is described twice");
    case E_GIF_ERR_HAS_IMAG_DSCR: return Tr("an image is still open");
    case E_GIF_ERR_NO_COLOR_MAP: return Tr("there is no colour table");
    case E_GIF_ERR_DATA_TOO_BIG: return Tr("more pixels than the image holds");
    case E_GIF_ERR_NOT_ENOUGH_MEM: return Tr("out of memory");
    case E_GIF_ERR_DISK_IS_FULL: return Tr("the disk is full");
    case E_GIF_ERR_CLOSE_FAILED: return Tr("the encoder could not be closed");
    case E_GIF_ERR_NOT_WRITEABLE: return Tr("the encoder is not open for writing");
    default: break;
  }
  // GifErrorString returns null for a code it does not know, and a std::string must not be built
  // from null, so the bare number is shown then.
  const char* reason = GifErrorString(code);
  return reason != nullptr ? reason : Say("giflib error {1}", {std::to_string(code)});
}

}  // namespace

// What lasts between calls of Add: one frame held back with its summed time, and the bytes written
// so far. Once `error` is set, no further frame is taken and Finish reports it. giflib keeps a
// pointer to this object, so it must not move while `gif` is open.
struct GifAnimation::Encoder {
  explicit Encoder(int frameDelay) : delay(frameDelay) {}

  int delay;
  Image pending;
  uint64_t pendingDelay = 0;  // hundredths of a second the pending frame lasts
  bool started = false;
  std::vector<unsigned char> bytes;
  GifFileType* gif = nullptr;
  std::string error;

  // giflib's output callback; UserData is the `this` given to EGifOpen. Returning `size` says
  // every byte was taken; a smaller count would be a write error to giflib.
  static int Write(GifFileType* file, const GifByteType* data, int size) {
    auto* self = static_cast<Encoder*>(file->UserData);
    self->bytes.insert(self->bytes.end(), data, data + size);
    return size;
  }

  // `stage` is marked with N_ and translated here.
  bool Fail(const char* stage, int code) {
    // TRANSLATORS: {1} what was being written ("the loop"), {2} why it failed.
    if (error.empty()) error = Say("GIF encoding failed: {1}: {2}", {Tr(stage), Reason(code)});
    // Always false, so that a caller can return the call itself; the first error is the one kept.
    return false;
  }

  bool Start(int width, int height) {
    int code = 0;
    gif = EGifOpen(this, &Encoder::Write, &code);
    if (gif == nullptr) return Fail(N_("the start of the file"), code);
    // The version goes out with the screen description, so it is set before it; the loop and delay
    // extensions need GIF89a.
    EGifSetGifVersion(gif, true);
    // No global colour table: Put gives each image its own.
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) {
      return Fail(N_("the screen"), gif->Error);
    }
    // NETSCAPE2.0, loop count 0: the animation runs forever.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                               'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR) {
      return Fail(N_("the loop"), gif->Error);
    }
    return true;
  }

  // One image of the file: the frame with its own colours, lasting `hundredths`.
  bool Put(const Image& frame, int hundredths) {
    std::vector<uint32_t> colours;
    std::vector<GifPixelType> indices(frame.pixels.size());
    for (size_t i = 0; i < frame.pixels.size(); ++i) {
      const uint32_t pixel = frame.pixels[i] & 0xFFFFFFu;
      auto at = std::find(colours.begin(), colours.end(), pixel);
      if (at == colours.end()) {
        // Tested before the insertion, so 256 colours pass and the 257th is refused; every index
        // then fits in a byte.
        if (colours.size() == 256) {
          error = Tr("GIF encoding failed: a frame has more than 256 colours");
          return false;
        }
        at = colours.insert(colours.end(), pixel);
      }
      indices[i] = static_cast<GifPixelType>(at - colours.begin());
    }
    // giflib makes no map whose size is not a power of two: 5 colours take a table of 8, the last
    // three entries black.
    int tableSize = 2;  // the smallest table GIF allows, then powers of two
    while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
    std::vector<GifColorType> table(tableSize, GifColorType{0, 0, 0});
    for (size_t k = 0; k < colours.size(); ++k) {
      table[k] = GifColorType{static_cast<GifByteType>(colours[k] >> 16),
                              static_cast<GifByteType>(colours[k] >> 8),
                              static_cast<GifByteType>(colours[k])};
    }
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    if (map == nullptr) {
      error = Say("GIF encoding failed: {1}: {2}", {Tr("a frame"), Tr("out of memory")});
      return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = hundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
                  GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map) != GIF_ERROR;
    // Rows lie one after another in `indices`: with a width of 4, row 2 starts at index 8. The
    // first failure ends the loop.
    for (int y = 0; ok && y < frame.height; ++y) {
      ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * frame.width, frame.width) !=
           GIF_ERROR;
    }
    // Freed on success and failure alike; giflib keeps its own copy of the map for the image.
    GifFreeMapObject(map);
    return ok || Fail(N_("a frame"), gif->Error);
  }

  // The pending frame, split where its time passes what one GIF frame holds.
  bool Flush() {
    // Were the limit 100, a pending time of 250 would give the same image three times, for 100,
    // 100 and 50.
    while (pendingDelay > 0) {
      const int part = static_cast<int>(std::min<uint64_t>(pendingDelay, kMaxGifDelay));
      if (!Put(pending, part)) return false;
      pendingDelay -= part;
    }
    return true;
  }
};

bool GifAnimation::Available() { return true; }

GifAnimation::GifAnimation(int delay) : encoder_(std::make_unique<Encoder>(delay)) {}

// Still open only when Finish was not called. Closing may call Write, which needs the encoder
// alive, as it is in this body.
GifAnimation::~GifAnimation() {
  if (encoder_->gif != nullptr) {
    int code = 0;
    EGifCloseFile(encoder_->gif, &code);
  }
}

// With a delay of 4, frames A, A, B leave A pending for 8; B then writes A out and waits with 4 of
// its own. Errors stay silent here until Finish.
void GifAnimation::Add(const Image& frame) {
  Encoder& e = *encoder_;
  if (!e.error.empty()) return;
  if (!e.started) {
    e.started = true;
    if (!e.Start(frame.width, frame.height)) return;
  } else if (frame == e.pending) {
    e.pendingDelay += static_cast<uint64_t>(e.delay);
    return;
  } else if (!e.Flush()) {
    return;
  }
  e.pending = frame;
  e.pendingDelay = static_cast<uint64_t>(e.delay);
}

bool GifAnimation::Finish(std::vector<unsigned char>& bytes, std::string& error) {
  Encoder& e = *encoder_;
  if (e.error.empty() && !e.started) e.error = Tr("GIF encoding failed: no frame");
  // The result can be dropped, since a failed Flush has set `error`.
  if (e.error.empty()) e.Flush();
  if (e.gif != nullptr) {
    int code = 0;
    // Closing writes the GIF's last byte, so `bytes` is whole only after it; it is done after an
    // error too, to release the handle.
    const int closed = EGifCloseFile(e.gif, &code);
    // Keeps the destructor from closing the handle a second time.
    e.gif = nullptr;
    if (closed == GIF_ERROR && e.error.empty()) e.Fail(N_("the end of the file"), code);
  }
  if (!e.error.empty()) {
    error = e.error;
    return false;
  }
  bytes = std::move(e.bytes);
  return true;
}

}  // namespace replay
