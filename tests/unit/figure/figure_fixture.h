// Test fixture: the program's own window class built headless from its
// stored description, with a recorder in place of the pixels so that tests
// can read every line the figure draws.
#pragma once

#include <vector>

#include "app/Unit1.h"
#include "tests/unit/raster/raster_printing.h"
#include "tests/unit/support/headless_application.h"

struct RecordedLine {
  TPoint from;
  TPoint to;
  TColor colour = 0;
  friend bool operator==(const RecordedLine&, const RecordedLine&) = default;
};

class LineRecorder : public LineTarget {
 public:
  void DrawLine(TPoint from, TPoint to, TColor colour) override {
    lines.push_back({from, to, colour});
  }
  std::vector<RecordedLine> lines;
};

class FigureTest : public HeadlessApplicationTest {
 protected:
  // Builds Form1 maximized to `outer` with `frame`; FormCreate has run.
  void BuildWindow(TSize outer, TFrameExtents frame = {}) {
    StartApplication(outer, frame);
    CreateForm(Form1);
  }

  // Builds Form1 and sends its lines to `recorder` instead of its pixels.
  void BuildRecordedWindow(TSize outer) {
    BuildWindow(outer);
    recorder.lines.clear();
    Form1->Canvas->SetTarget(&recorder);
  }

  HeadlessWindowHost& Host() { return HeadlessHost(*Form1); }

  LineRecorder recorder;
};
