// The rendering core's stream as a printer gets it: after the job header
// the driver writes ahead of it.  Of that header only the custom paper size
// matters to the reader: the fixtures' pages, made without the model's
// BeginPage records, take MediaSize 50, which a printer takes only with a
// custom size (A4 here).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> AfterJobHeader(const std::vector<uint8_t>& stream) {
  constexpr std::string_view kHeader = "\x1B%-12345X@PJL SET CUSTOMPAPER0=2100,2970,M\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
  std::vector<uint8_t> job(kHeader.begin(), kHeader.end());
  job.insert(job.end(), stream.begin(), stream.end());
  return job;
}
