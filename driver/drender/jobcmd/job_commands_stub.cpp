// Stand-in for the model's job commands until their reader lands: no command
// list is loaded, so a job has no header or trailer commands and BeginPage
// finds no model records (every page then takes the built-in defaults).
#include "job_commands.h"
#include "../page/page_ops.h"

namespace vx::render {

void Job_LoadCommandLists(PDEV*) {}
void Job_FreeCommandLists(PDEV*) {}
void Tpl_WriteJobHeader(PDEV*) {}
void Tpl_WriteJobTrailer(PDEV*) {}
const BeginPageOptionRecord* Tpl_FindJobEntry(const char*, PDEV*) { return nullptr; }

}  // namespace vx::render
