// The job's byte sink.
#include "job_sink.h"

#include "gfx/state/gfx_state.h"

namespace vx::render {

// The graphics-state cache no longer knows the printer's state after PopGS.
void JobSink::ResetStateCache() { Job_GfxResetStateCache(pdev_); }

void JobSink::Write(const void* bytes, size_t length) { XL_WriteAll(pdev_, bytes, length); }

}  // namespace vx::render
