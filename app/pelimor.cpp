// The program block: the application object takes the desktop window system,
// with the program's icon, builds the one window from its class and
// description, and runs until the window closes.
#include <exception>

#include "app/Unit1.h"
#include "app/pelimor.xpm"
#include "platform/components/application.h"
#include "platform/sdl/desktop_window_system.h"

int main() {
  try {
    Application->Initialize(CreateDesktopWindowSystem(pelimor_xpm));
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const std::exception& error) {
    Application->ShowException(error);
    return 1;
  }
  Application->Reset();
  return 0;
}
