// The raster engine's optimisations as switches, so that what each one buys
// can be measured. The program, its tests and the fuzzer have every piece;
// the benchmark (bench/) also builds the engine with one piece left out, by
// defining PELIMOR_WITHOUT_HELD_LINES, PELIMOR_WITHOUT_MERGING,
// PELIMOR_WITHOUT_LANES, PELIMOR_WITHOUT_FETCH_AHEAD or
// PELIMOR_WITHOUT_REPLAY. A piece left out is left out at compile time, so
// the whole engine compiles to exactly the code it would have without the
// switches.
//
// The classes whose code the switches change (DrawingSurface and LineBatch)
// sit in a namespace named for the build, inline so that everyone names them
// plainly: a reduced engine can then be linked beside the whole one, as the
// benchmark does. Their files, drawing_surface.cpp and line_batch.cpp, are
// the ones compiled again for each reduced engine.
#pragma once

struct RasterPieces {
  // Lines held back and painted band by band (line_batch.h); without it
  // each line is painted as it comes, by the plain walk (TraceSpan).
  bool heldLines = true;
  // A line drawn again merged into the one held (LineBatch::Again); without
  // it every line drawn is held and painted. Needs heldLines.
  bool merging = true;
  // Spans painted eight pixels at a time (span_lanes.h); without it a band's
  // share is painted a pixel at a time (span_steps.h).
  bool lanes = true;
  // The next band's pixels fetched while one is painted (region_fetch.h).
  bool fetchAhead = true;
  // A pass that repeats the last one painted from what that one learned
  // (pass_replay.h); without it a surface told of passes draws their lines
  // as it draws any others.
  bool replay = true;
};

#if defined(PELIMOR_WITHOUT_HELD_LINES)
#define PELIMOR_RASTER_BUILD without_held_lines
#elif defined(PELIMOR_WITHOUT_MERGING)
#define PELIMOR_RASTER_BUILD without_merging
#elif defined(PELIMOR_WITHOUT_LANES)
#define PELIMOR_RASTER_BUILD without_lanes
#elif defined(PELIMOR_WITHOUT_FETCH_AHEAD)
#define PELIMOR_RASTER_BUILD without_fetch_ahead
#elif defined(PELIMOR_WITHOUT_REPLAY)
#define PELIMOR_RASTER_BUILD without_replay
#else
#define PELIMOR_RASTER_BUILD whole_engine
#endif

inline namespace PELIMOR_RASTER_BUILD {

inline constexpr RasterPieces kRasterPieces {
#if defined(PELIMOR_WITHOUT_HELD_LINES)
  .heldLines = false, .merging = false,
#elif defined(PELIMOR_WITHOUT_MERGING)
  .merging = false,
#elif defined(PELIMOR_WITHOUT_LANES)
  .lanes = false,
#elif defined(PELIMOR_WITHOUT_FETCH_AHEAD)
  .fetchAhead = false,
#elif defined(PELIMOR_WITHOUT_REPLAY)
  .replay = false,
#endif
};

}  // namespace PELIMOR_RASTER_BUILD
