// Test fixture: the program's own window class built headless from its
// stored description, with a recorder in place of the pixels so that tests
// can read every line the figure draws.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"
#include "tests/unit/raster/raster_printing.h"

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

class FigureTest : public ::testing::Test {
 protected:
  // Builds Form1 maximized to `outer` with `frame`; FormCreate has run.
  void BuildWindow(TSize outer, TFrameExtents frame = {}) {
    Application->Initialize(std::make_unique<HeadlessWindowSystem>(outer, frame));
    Application->CreateForm(Form1);
  }

  // Builds Form1 and sends its lines to `recorder` instead of its pixels.
  void BuildRecordedWindow(TSize outer) {
    BuildWindow(outer);
    recorder.lines.clear();
    Form1->Canvas->SetTarget(&recorder);
  }

  HeadlessWindowHost& Host() { return static_cast<HeadlessWindowHost&>(*Form1->Host()); }

  void TearDown() override {
    Application->Reset();
    Form1 = nullptr;
  }

  LineRecorder recorder;
};
