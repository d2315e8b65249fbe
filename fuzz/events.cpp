// Byte decoding of message runs. Layout of one event, from a kind byte k:
//   k & 0x0F  0..8   a scroll message: an id byte, a code byte, a position
//             9..13  "Proyección", "Sección", "Ambos", "Inicializar", a repaint
//             14, 15 a raw scroll message: id (or none), code and position
//                    each taken whole from the input
//   k & 0x80  the position is four raw bytes instead of a value in the range
// Missing bytes at the end of the input read as zero.
#include "fuzz/events.h"

#include <cstring>
#include <iterator>

#include "viewer/bars.h"
#include "viewer/buttons.h"
#include "viewer/controls.h"

BarRange RangeOfBar(int barId) {
  const int row = RowOfBar(barId);
  if (row < 0) return {0, kRotationMax};
  return {kBars[row].minimum, kBars[row].maximum};
}

namespace {

// Ids that are no scroll bar: the dialog's buttons, 0, -1 and a far one.
constexpr int kOtherIds[] = {
    IDC_PROYECCION, IDC_SECCION, IDC_AMBOS, IDC_INICIALIZAR, 1011, 1012, 0, -1, 999, 65535};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return offset_ >= size_; }

  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }

  uint16_t Short() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (uint16_t{Byte()} << 8));
  }

  uint32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{Byte()} << (8 * i);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

int32_t InRange(BarRange range, uint16_t raw) {
  const uint32_t span = static_cast<uint32_t>(range.maximum - range.minimum) + 1;
  return range.minimum + static_cast<int32_t>(raw % span);
}

int32_t AsSigned(uint32_t raw) {
  int32_t value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

ScrollEvent DecodeScroll(ByteReader& in, uint8_t kind) {
  ScrollEvent event;

  const uint8_t idByte = in.Byte();
  // One slot per bar by row, then "no control", then another id.
  constexpr int kSlots = kBarCount + 2;
  const int slot = idByte % kSlots;
  if (slot < kBarCount) {
    event.bar = kBars[slot].id;
  } else if (slot == kBarCount + 1) {
    event.bar = kOtherIds[(idByte / kSlots) % std::size(kOtherIds)];
  }  // slot kBarCount: the message names no control

  const uint8_t codeByte = in.Byte();
  event.code = codeByte % 10 < 9 ? codeByte % 10 : 9u + codeByte / 10;

  const bool thumb = event.code == kScrollThumbPosition || event.code == kScrollThumbTrack;
  if (kind & 0x80) {
    event.pos = AsSigned(in.Word());
  } else if (thumb) {
    event.pos = InRange(RangeOfBar(event.bar.value_or(0)), in.Short());
  }
  return event;
}

ScrollEvent DecodeRawScroll(ByteReader& in) {
  ScrollEvent event;
  if (in.Byte() & 1) event.bar = AsSigned(in.Word());
  event.code = in.Word();
  event.pos = AsSigned(in.Word());
  return event;
}

}  // namespace

std::vector<Event> DecodeEvents(const uint8_t* data, size_t size, size_t maxEvents) {
  std::vector<Event> events;
  ByteReader in(data, size);
  while (!in.empty() && events.size() < maxEvents) {
    const uint8_t kind = in.Byte();
    const int selector = kind & 0x0F;
    if (selector <= 8) {
      events.push_back(DecodeScroll(in, kind));
    } else if (selector >= 14) {
      events.push_back(DecodeRawScroll(in));
    } else if (selector == 13) {
      events.push_back(PaintEvent{});
    } else {
      events.push_back(ClickEvent{kButtons[(selector - 9) % kButtonCount].id});
    }
  }
  return events;
}
