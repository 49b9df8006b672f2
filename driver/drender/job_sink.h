// The byte sink every operator of a job passes through.
#pragma once
#include <cstdint>

#include "output/job_bytes.h"
#include "pdev.h"
#include "output/xl_encoder.h"

namespace vx::render {

// Every byte of a job, as XL_Write places it; a PopGS written through it
// makes the drawing-state cache forget what it knew.
class JobSink : public XlSink {
 public:
  explicit JobSink(PDEV* pdev) : pdev_(pdev) {}
  void Write(const void* bytes, size_t length) override;
  void ResetStateCache() override;

 private:
  PDEV* pdev_;
};

}  // namespace vx::render
