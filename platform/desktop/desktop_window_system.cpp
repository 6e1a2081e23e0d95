// Choosing the display for the session.
#include "platform/desktop/desktop_window_system.h"

#include <cstdlib>

#include "platform/desktop/display_choice.h"
#include "platform/wayland/wayland_window_system.h"
#include "platform/x11/x11_window_system.h"

std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(const WindowIcon& icon,
                                                        const std::optional<HostWindow>& host,
                                                        std::optional<ScreenLayer> layer) {
  if (layer) return CreateWaylandWindowSystem(layer);
  const DesktopDisplay display = ChooseDisplay(
      host.has_value(), [](const char* name) -> const char* { return std::getenv(name); });
  if (display == DesktopDisplay::kX11) return CreateX11WindowSystem(icon, host);
  // Wayland has no window icon of its own: the desktop entry named by the
  // window's app id carries it.
  return CreateWaylandWindowSystem(std::nullopt);
}
