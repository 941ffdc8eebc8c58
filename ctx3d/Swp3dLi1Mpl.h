// A debugging aid for the 3D roads.
#pragma once

#include "vek/PrimData.h"

// Prints the points of a level, with their colours, to the standard output.
void print_pts(const VekLevel* level);
