// The model data the driver cannot do without.
#pragma once
#include "qmd/qmd_file.h"

// The lists every module needs of a model (paper sizes, output paper sizes,
// paper sources, media types, output trays, resolutions), checked in the
// selected block of `file`: null when each list is there with every record
// whole; else what is damaged or missing ("paper sizes", ...).  Every module
// refuses to load a model that fails it, and the tools that judge a model
// database ask the same.
const char* DevCap_DamagedList(QmdFile* file);
