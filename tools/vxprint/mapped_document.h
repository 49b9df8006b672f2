// A document read straight from the system's file cache: the file is mapped,
// so its pages are neither copied nor cleared first, and only the pages the
// PDF library reads are touched.
#pragma once
#include <cstddef>
#include <string>

namespace vx::pdf {

class MappedDocument {
 public:
  MappedDocument() = default;
  MappedDocument(const MappedDocument&) = delete;
  MappedDocument& operator=(const MappedDocument&) = delete;
  ~MappedDocument();

  // Maps `path` when it is a regular file of at most `maxBytes`; otherwise
  // false with a reason for people in `why` (as the tools' file reader
  // words them).  One document is mapped at a time.  Should the file be cut
  // short while it is mapped, a read past its new end finds zeros instead
  // of ending the program, Cut() turns true and `onCut` (when given) is
  // called from the signal handler: it must be safe there.
  bool Open(const std::string& path, size_t maxBytes, std::string* why, void (*onCut)() = nullptr);

  const void* data() const { return data_; }
  size_t size() const { return size_; }
  // Whether the file was cut short under the mapping.
  bool Cut() const;

 private:
  void Close();
  void* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
};

}  // namespace vx::pdf
