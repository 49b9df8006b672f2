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
