// The program's optimisations as switches read at run time, so that what each
// one buys can be measured on the one engine that is built: a drawing surface
// is handed a set when it is made, and the figure takes its one switch (the
// trigonometry memo) from the same set where the program starts. Every
// switch is on unless a benchmark turns it off; the pixels are the same
// either way, only the work done for them differs. The program reads a set
// from its environment (PELIMOR_PIECES_OFF, a comma-separated list of the
// names below) so that the running-program benchmark can measure it with a
// piece left out; nothing else reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct RasterSwitches {
  // "held-lines": lines held back and painted band by band (line_batch.h);
  // off, each line is painted as it comes, by the plain walk (TraceSpan).
  bool heldLines = true;
  // "merging": a line drawn again merged into the one held
  // (LineBatch::MergeRepeat); off, every line drawn is held and painted.
  bool merging = true;
  // "lanes": spans painted eight pixels at a time (span_lanes.h); off, a
  // band's share is painted a pixel at a time (span_steps.h).
  bool lanes = true;
  // "fetch-ahead": the next band's pixels fetched while one is painted
  // (region_fetch.h).
  bool fetchAhead = true;
  // "replay": a pass that repeats the last one painted from what that one
  // learned (pass_replay.h); off, a surface told of passes draws their
  // lines as it draws any others.
  bool replay = true;
  // "memo": the figure's trigonometry memo (figure/sequence_memo.h); the
  // surface does not read it.
  bool trigonometryMemo = true;

  friend bool operator==(const RasterSwitches&, const RasterSwitches&) = default;
};

// The switches with those named in `off` turned off: names separated by
// commas, spaces allowed round them, an empty list turning nothing off;
// nothing for a name not above.
std::optional<RasterSwitches> SwitchesOff(std::string_view off);

// The name of every switch, in the order above, separated by commas.
std::string SwitchNames();

// The switches a window's drawing surface is made with: all on, unless the
// program was started with others (app/pelimor.cpp), which it sets before
// any window is made.
const RasterSwitches& WindowSwitches();
void SetWindowSwitches(const RasterSwitches& switches);
