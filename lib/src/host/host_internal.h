// Hooks between the host layer's own files; nothing outside lib/src/host includes this.
#pragma once

#include <SDL.h>

// Every SDL event that the window pump takes is offered to the input devices first.
void host_input_event(const SDL_Event *event);
// SDL video is started once for every user (window, display, input).
int host_sdl_video_init(void);
