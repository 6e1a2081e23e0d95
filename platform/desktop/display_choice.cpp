// The display order.
#include "platform/desktop/display_choice.h"

namespace {

bool Named(const std::function<const char*(const char*)>& environment, const char* variable) {
  const char* value = environment(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

DisplayChoice ChooseDisplay(bool forHostWindow,
                            const std::function<const char*(const char*)>& environment) {
  if (Named(environment, "DISPLAY")) return {DesktopDisplay::kX11, ""};
  if (forHostWindow) return {std::nullopt, "DISPLAY is not set"};
  if (Named(environment, "WAYLAND_DISPLAY")) return {DesktopDisplay::kWayland, ""};
  return {std::nullopt, "neither DISPLAY nor WAYLAND_DISPLAY is set"};
}
