// The headless application fixture's set-up and reset.
#include "tests/unit/support/headless_application.h"

#include <memory>

// Puts an application on a headless window system, which the application then owns, and takes it
// down again. Every start resets first, so a test may start another screen midway.
void StartHeadless(TApplication& application, TSize screen, TFrameExtents frame) {
  application.Initialize(std::make_unique<HeadlessWindowSystem>(screen, frame));
}

HeadlessWindowHost& HeadlessHost(const TForm& form) {
  // The cast is unchecked, so the form must already have a host, and one made by the headless
  // window system.
  return static_cast<HeadlessWindowHost&>(*form.Host());
}

void HeadlessApplicationTest::StartApplication(TSize screen, TFrameExtents frame) {
  ResetApplication();
  StartHeadless(*Application, screen, frame);
}

void HeadlessApplicationTest::ResetApplication() {
  Application->Reset();
  // The list is emptied once run, so a later reset cannot write through references to variables
  // that have gone.
  for (const auto& clear : clearReferences_) clear();
  clearReferences_.clear();
}
