// Test fixture: the program's Application on a headless window system, a
// screen of a given size whose windows have given frames, started afresh by
// each test and reset after it, so that no window, timer or terminated flag
// passes from one test to the next. Windows made through CreateForm have
// their references cleared at the reset too.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/components/application.h"
#include "platform/headless/headless_window_system.h"

// Starts `application` on a headless screen that maximizes windows to
// `screen`, their frames `frame` wide.
void StartHeadless(TApplication& application, TSize screen, TFrameExtents frame = {});

// The headless host a window of a headless application lives in.
HeadlessWindowHost& HeadlessHost(const TForm& form);

class HeadlessApplicationTest : public ::testing::Test {
 protected:
  // An 800 x 600 screen whose windows have no frame, unless a test starts
  // another.
  void SetUp() override { StartApplication({800, 600}); }
  void TearDown() override { ResetApplication(); }

  // Frees every window made so far and starts Application on a new screen.
  void StartApplication(TSize screen, TFrameExtents frame = {});

  // Application->CreateForm, the reference cleared when the run is reset.
  template <class Form>
  void CreateForm(Form*& reference) {
    clearReferences_.push_back([&reference] { reference = nullptr; });
    Application->CreateForm(reference);
  }

  // Frees every window and the window system: the state of a fresh run.
  void ResetApplication();

 private:
  std::vector<std::function<void()>> clearReferences_;
};
