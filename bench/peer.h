// The peer the print benchmarks measure against: ghostscript's PCL XL
// colour device, found on PATH.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vx::bench {

// The ghostscript found on PATH, or empty.
inline std::string Ghostscript() {
  const char* path = std::getenv("PATH");
  const std::string all = path ? path : "";
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find(':', at);
    if (end == std::string::npos) end = all.size();
    const std::string candidate = all.substr(at, end - at) + "/gs";
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

}  // namespace vx::bench
