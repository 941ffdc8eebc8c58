// The settings that choose a surface's vertex layout.
#include "nurbs/driver/NurbsVertex.h"

bool VekSwpNurbsSurfOutput::light_on = false;
bool VekSwpNurbsSurfOutput::texture_on = false;
const Vek_surf_color_spline* VekSwpNurbsSurfOutput::color_spline = nullptr;
