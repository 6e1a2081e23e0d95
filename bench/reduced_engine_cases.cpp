// The surface cases (pass_cases.h) on a reduced raster engine: this file is
// compiled once for each piece that can be left out, with that piece's
// PELIMOR_WITHOUT_... defined (platform/raster/raster_pieces.h), so that
// DrawingSurface here is that build's. Its cases are named after the build,
// c_lines_without_lanes and so on, and run interleaved with the rest.
#include "bench/pass_cases.h"
#include "platform/raster/drawing_surface.h"

namespace {

#define PELIMOR_NAME_OF(build) #build
#define PELIMOR_BUILD_NAME(build) PELIMOR_NAME_OF(build)

const bool registered = [] {
  const std::string build = PELIMOR_BUILD_NAME(PELIMOR_RASTER_BUILD);
  pass_cases::RegisterSurfaceCases<DrawingSurface>("_" + build);
  pass_cases::AddIdentityCheck(build, &pass_cases::PaintsAsTheWholeEngine<DrawingSurface>);
  return true;
}();

}  // namespace
