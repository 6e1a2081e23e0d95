// The cases that run the figure, a whole pass and its geometry alone, on the
// figure without its trigonometry memo: this file is compiled with
// PELIMOR_WITHOUT_MEMO defined (figure/figure_pieces.h), so that
// DrawFigurePass here computes every value where it is used. The cases are
// a_whole_pass_without_memo and b_geometry_without_memo, run interleaved with
// the rest.
#include "bench/pass_cases.h"
#include "figure/drawing_pass.h"
#include "platform/raster/drawing_surface.h"

namespace {

bool DrawsTheProgramsLines() {
  return pass_cases::RecordPasses(&DrawFigurePass, 2) ==
         pass_cases::RecordPasses(&pass_cases::Tick, 2);
}

const bool registered = [] {
  using namespace pass_cases;
  Timed(benchmark::RegisterBenchmark("a_whole_pass_without_memo",
                                     WholePass<DrawingSurface, &DrawFigurePass>));
  Timed(benchmark::RegisterBenchmark("b_geometry_without_memo", Geometry<&DrawFigurePass>));
  AddIdentityCheck("without_memo", &DrawsTheProgramsLines);
  return true;
}();

}  // namespace
