// The byte sink every operator of a job passes through.
#pragma once
#include <cstdint>

#include "pdev.h"
#include "xl_encoder.h"

namespace vx::render {

// Every byte of a job: into the memory spool buffer while the job is
// recorded, else into the output buffer.  Answers the sink's result.
int32_t XL_Write(PDEV* pdev, const void* bytes, uint32_t length);
class JobSink : public XlSink {
 public:
  explicit JobSink(PDEV* pdev) : pdev_(pdev) {}
  void Write(const void* bytes, size_t length) override;
  void ResetStateCache() override;

 private:
  PDEV* pdev_;
};

}  // namespace vx::render
