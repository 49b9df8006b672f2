// The binding rules that follow a duplex request of an application's
// DEVMODE: the device-dependent module applies them when it merges a
// DEVMODE, the rendering core when it takes the job's settings.
#pragma once
#include <wingdi.h>

#include "records/oemdev.h"

// Turns an automatic-edge binding (left/right against top) to suit the
// orientation `o` (1 portrait, 2 landscape) of the sheet the pages land on.
// Nothing changes for the automatic binding or a poster layout.
void Binding_FlipForOrientation(OEMDEV* priv, int o);
// Two-sided printing in the direction of `src` (dmDuplex 2 long edge, 3
// short edge): nDuplex becomes 2 and an automatic binding takes the edge
// that suits the request and the page's orientation.
void Binding_FromDuplexDirection(OEMDEV* priv, const DEVMODEW& src);
// Models that name the binding by edge and side: the binding position for
// the direction `d` (2 long edge, 3 short edge; others change nothing).
void Binding_FromDuplexKind(OEMDEV* priv, int d);

// The public dmDuplex of the private settings: with `mapping` every value
// maps (booklets and long-edge bindings to DMDUP_VERTICAL, short-edge to
// DMDUP_HORIZONTAL, the rest to DMDUP_SIMPLEX); without it a perfect binding
// counts as two-sided and an unknown nDuplex leaves `current` as it is.
short DMode_PublicDuplex(const OEMDEV* priv, bool mapping, short current);
