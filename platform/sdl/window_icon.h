// Putting the program's icon (compiled in as XPM) on a window.
#pragma once

#include <SDL_video.h>

// Sets the icon, or says on stderr why it cannot.
void SetProgramIcon(SDL_Window* window);
