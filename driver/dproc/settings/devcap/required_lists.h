// The model data the driver cannot do without.
#pragma once
#include "qmd/qmd_file.h"

// The lists of a model (paper sizes, output paper sizes, paper sources,
// media types, weights, colours and pre-punched states, output trays,
// resolutions), checked in the selected block of `file`: null when each list
// that is there has every record whole and the paper sizes, output paper
// sizes (one at least) and media types are there; else what is damaged or missing ("paper
// sizes", ...).  A list a model leaves out is no damage.  Every module refuses to
// load a model that fails it, and the tools that judge a model database ask
// the same.
const char* DevCap_DamagedList(QmdFile* file);
