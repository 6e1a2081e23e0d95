// Choosing the display for the session.
#include "platform/desktop/desktop_window_system.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/desktop/display_choice.h"
#include "platform/sdl/sdl_window_system_factory.h"
#include "platform/x11/x11_window_system.h"

std::unique_ptr<WindowSystem> CreateDesktopWindowSystem(const WindowIcon& icon,
                                                        const std::optional<HostWindow>& host) {
  const DisplayChoice choice =
      ChooseDisplay(host.has_value(), [](const char* name) -> const char* { return std::getenv(name); });
  if (!choice.display) throw std::runtime_error("cannot open the display: " + choice.problem);
  if (*choice.display == DesktopDisplay::kX11) return CreateX11WindowSystem(icon, host);
  return CreateSdlWindowSystem(icon);
}
