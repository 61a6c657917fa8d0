#pragma once
// The fuzz targets' reading of their input: bytes and texts taken in order, missing bytes read as
// zero, so every input, however short, is a whole case.
#include <cstddef>
#include <cstdint>
#include <string>

namespace daljice::fuzzing {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Two bytes, the first the high one, as a signed number: -32768..32767.
  int Signed16() {
    const int high = Byte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | Byte()));
  }
  std::string Text(std::size_t length) {
    std::string text;
    while (length-- > 0 && !Empty()) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace daljice::fuzzing
