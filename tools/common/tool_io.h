// File input and output for the command-line tools.  Inputs are regular
// files of bounded size (a directory, a FIFO or a device is refused at once
// rather than read without end or waited on); outputs are written, flushed
// and closed with every step checked, so a full disk is an error and not a
// silently short file.
#pragma once
#include <cstddef>
#include <string>

namespace vx::tool {

// Reads the whole of `path` into `out` when it is a regular file of at most
// `max_bytes`; otherwise answers false with a message for the user in `error`
// ("is a directory", "is larger than ... bytes", the system's reason).
bool ReadInputFile(const std::string& path, size_t max_bytes, std::string* out, std::string* error);

// A file's bytes in memory of their own whose pages are put in place in one
// go rather than one at a time as they are first written (a large input
// costs no fault per page).
class InputBytes {
 public:
  InputBytes() = default;
  ~InputBytes();
  InputBytes(InputBytes&& o) noexcept;
  InputBytes& operator=(InputBytes&& o) noexcept;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  const char* data() const { return map_; }
  char* data() { return map_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();
  // Grows keeping the bytes (the new ones are zero) or shrinks.
  void resize(size_t n);

 private:
  char* map_ = nullptr;
  size_t capacity_ = 0, size_ = 0;
};

// ReadInputFile into such bytes.
bool ReadInputFile(const std::string& path, size_t max_bytes, InputBytes* out, std::string* error);

// Writes `size` bytes to `path` (created or replaced).  On failure answers
// false with the reason in `error` and removes the partial file when it is a
// regular file.
bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string* error);
inline bool WriteOutputFile(const std::string& path, const std::string& text, std::string* error) {
  return WriteOutputFile(path, text.data(), text.size(), error);
}

// Flushes standard output; false with the reason when what was printed could
// not all be written.
bool FlushStdout(std::string* error);

}  // namespace vx::tool
