// The headless window system: sizes and the surface, no display.
#include "platform/headless/headless_window_system.h"

#include <algorithm>

#include "platform/components/application.h"
#include "platform/components/form.h"

namespace {
PixelSize ClientSize(PixelSize outer, TFrameExtents frame) {
  // The subtraction is done in 64 bits so that extreme sizes cannot overflow before the clamp. An
  // outer width of 100 with 60 on each side gives -20, which becomes 0.
  const std::int64_t width = std::int64_t{outer.width} - frame.left - frame.right;
  const std::int64_t height = std::int64_t{outer.height} - frame.top - frame.bottom;
  return {static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 0, INT32_MAX)),
          static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 0, INT32_MAX))};
}
}  // namespace

HeadlessWindowSystem::HeadlessWindowSystem(PixelSize maximizedOuterSize, TFrameExtents frame)
    : maximized_(maximizedOuterSize), frame_(frame) {}

// Defined here because destroying hosts_ needs HeadlessWindowHost complete, and the header only
// declares it ahead of this class.
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

WindowHost& HeadlessWindowSystem::CreateHost(TForm& form) {
  // The vector holds pointers, so the returned reference stays valid when later hosts make it
  // grow.
  return *hosts_.emplace_back(std::make_unique<HeadlessWindowHost>(form, maximized_, frame_));
}

void HeadlessWindowSystem::Run(TApplication& application) {
  // Nothing to wait for without a display: the loop ends at once.
  application.Terminate();
}

HeadlessWindowHost::HeadlessWindowHost(TForm& form, PixelSize maximized, TFrameExtents frame)
    : form_(form),
      maximized_(maximized),
      frame_(frame),
      surface_(ClientSize(form.RestoredSize(), frame).width,
               ClientSize(form.RestoredSize(), frame).height) {
  // The size and surface are set from the restored size already here, so both can be used before
  // Show().
  UpdateOuterSize(form.RestoredSize());
}

void HeadlessWindowHost::Show() {
  shown_ = true;
  // Each call sets the size afresh from the form's state, replacing one given earlier through
  // SetOuterSize().
  SetOuterSize(form_.WindowState == TWindowState::wsMaximized ? maximized_ : form_.RestoredSize());
}

void HeadlessWindowHost::SetOuterSize(PixelSize outer) {
  UpdateOuterSize(outer);
  const PixelSize client = ClientSize(outer, frame_);
  surface_.Resize(client.width, client.height);
}
