// Putting the program's icon on a window.
#pragma once

#include <SDL_video.h>

#include "platform/desktop/window_icon.h"

// Sets the icon, or says on stderr why it cannot.
void SetWindowIcon(SDL_Window* window, const WindowIcon& icon);
