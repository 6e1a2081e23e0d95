// Putting an icon, given as XPM text, on a window.
#pragma once

#include <SDL_video.h>

// Sets the icon from XPM3 text, or says on stderr why it cannot.
void SetWindowIcon(SDL_Window* window, const char* const* iconXpm);
