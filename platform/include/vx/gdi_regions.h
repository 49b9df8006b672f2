// Regions beyond rectangles: the inside of a polygon by the alternate or
// the winding rule, as banded rectangles like every other region.
#pragma once
#include "../wingdi.h"

extern "C" HRGN WINAPI CreatePolygonRgn(const POINT *pts, int count, int fillMode);
