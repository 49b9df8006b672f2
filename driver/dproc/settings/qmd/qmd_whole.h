// Whether a model database file can be read whole: its directory of models
// and the selected model's block, down to every offset the block's nodes
// give.  A reader that stops at the first thing it cannot read would load a
// damaged file as a model with features missing; a file that fails here is
// damaged instead.  A node that is not there is no damage: that is how a
// model leaves a feature out.
#pragma once
#include "file_damage/file_damage.h"
#include "qmd/qmd_file.h"

// The three shapes of model database: blocks of 52-byte nodes (VORDEX_D,
// VORDEX__), of the older 40-byte nodes (VORDEX_M), and constraint blocks
// (VORDEX_C).
enum class QmdShape { kNodes, kOldNodes, kConstraints };

// Whether the selected block cannot be read whole.  A file cut short behind
// a model's whole block still serves that model.
bool Qmd_BlockDamaged(QmdFile* file, QmdShape shape);

// How a model database file beside the driver was found.
enum class QmdFound { kWhole, kMissing, kDamaged };

// Opens `path` for `modelKey` and checks it whole: the open file, or null
// with `found` kMissing (no such file) or kDamaged (a file that cannot be
// opened, or whose block is not whole), which is noted as damage of the
// driver's files: as `kind`, or as damaged rules for constraint blocks.
QmdFile* Qmd_OpenWhole(LPCWSTR path, LPCWSTR modelKey, QmdShape shape, QmdFound* found,
                       DamageKind kind = DamageKind::kModelData);
