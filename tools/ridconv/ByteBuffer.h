#ifndef RIDCONV_BYTE_BUFFER_H_
#define RIDCONV_BYTE_BUFFER_H_

// Bytes in one block of memory that grows without being zeroed: what a
// batch reads and what it converts that into. A read or a conversion fills
// the room at once, and zeroing it first (as growing a std::vector or a
// std::string does, a loop over every byte added) would cost the reading
// thread, which sets the pace, a pass over all of the input and the output.
// A result of a few bytes is written in place, where appending it to a
// std::string costs a call and a copy.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace ridconv {

class ByteBuffer {
 public:
  [[nodiscard]] char* data() { return bytes_.get(); }
  [[nodiscard]] const char* data() const { return bytes_.get(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::string_view view() const { return {bytes_.get(), size_}; }

  // Room for `count` more bytes after the contents, uninitialised, which
  // become a part of them with commit(). May move the contents.
  [[nodiscard]] char* room(std::size_t count) {
    if (capacity_ - size_ < count) grow(size_ + count);
    return bytes_.get() + size_;
  }

  // Makes the bytes written from the last room() up to `end` a part of the
  // contents.
  void commit(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }

  void append(std::string_view text) {
    if (text.empty()) return;  // its data() may be null, which memcpy may not be given
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }

  void push_back(char c) {
    *room(1) = c;
    ++size_;
  }

  void assign(std::string_view text) {
    size_ = 0;
    append(text);
  }

  // Keeps the first `size` bytes. REQUIRES: size <= size().
  void truncate(std::size_t size) { size_ = size; }

  // Removes the first `count` bytes. REQUIRES: count <= size().
  void eraseFront(std::size_t count) {
    size_ -= count;
    if (size_ > 0) std::memmove(bytes_.get(), bytes_.get() + count, size_);
  }

  // Empties the contents and keeps the room, so that as much again
  // allocates nothing.
  void clear() { size_ = 0; }

 private:
  void grow(std::size_t needed) {
    const std::size_t capacity = std::max(needed, capacity_ * 2);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace ridconv

#endif  // RIDCONV_BYTE_BUFFER_H_
