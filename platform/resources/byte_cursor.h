// Little-endian reads within one resource's bytes, each checked against its
// end: the building block of every decoder of a resource format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/resources/resource_file.h"

namespace resources {

// Throws the ResourceError "<resource>: <what>".
[[noreturn]] inline void FailResource(const std::string& resource, const std::string& what) {
  throw ResourceError(resource + ": " + what);
}

// Knows which resource and which part of it it reads ("control 5", "the
// header"), so that a short or damaged resource gives an error naming both.
class ByteCursor {
 public:
  ByteCursor(std::span<const std::uint8_t> bytes, std::string resource)
      : bytes_(bytes), resource_(std::move(resource)) {}

  void SetPart(std::string part) { part_ = std::move(part); }
  std::size_t offset() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  const std::string& resource() const { return resource_; }

  [[noreturn]] void Fail(const std::string& what) const {
    FailResource(resource_, part_.empty() ? what : part_ + " " + what);
  }

  void Need(std::size_t count) const {
    if (count > remaining()) {
      Fail("runs past the end of the resource data (needs " + std::to_string(count) +
           " bytes at offset " + std::to_string(pos_) + ", the resource holds " +
           std::to_string(bytes_.size()) + ")");
    }
  }

  std::uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  std::uint16_t U16() {
    Need(2);
    const auto value = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    const std::uint32_t high = U16();
    return low | (high << 16);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }

  std::span<const std::uint8_t> Bytes(std::size_t count) {
    Need(count);
    const auto out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }

  // A zero-terminated UTF-16 string; never longer than the bytes that are left.
  std::u16string String() {
    std::u16string text;
    for (;;) {
      if (remaining() < 2) {
        Fail("has a text without its terminating zero before the end of the resource data");
      }
      const auto unit = static_cast<char16_t>(U16());
      if (unit == 0) return text;
      text.push_back(unit);
    }
  }

  // 0xFFFF and an ordinal, or a zero-terminated string (empty: none).
  ResourceName NameOrOrdinal() {
    Need(2);
    if (bytes_[pos_] == 0xFF && bytes_[pos_ + 1] == 0xFF) {
      pos_ += 2;
      return ResourceName::Id(U16());
    }
    return ResourceName::Text(String());
  }

  void Align4() { Seek((pos_ + 3) & ~std::size_t{3}); }

  // Moves to `pos`, or to the end when `pos` lies past it.
  void Seek(std::size_t pos) { pos_ = pos < bytes_.size() ? pos : bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::string resource_;
  std::string part_;
  std::size_t pos_ = 0;
};

}  // namespace resources
