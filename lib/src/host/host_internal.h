// Hooks between the host layer's own files; nothing outside lib/src/host includes this.
#pragma once

#include <SDL.h>

// Every SDL event that the window pump takes is offered to the input devices first.
void host_input_event(const SDL_Event *event);
// SDL video is started once for every user (window, display, input).
int host_sdl_video_init(void);
// Null while windows can have OpenGL, else why they cannot (the GL library or an
// OpenGL window could not be had); windows are then made without it.
const char *host_gl_unavailable(void);
// Sets LP_NUM_THREADS by host_gl_raster_threads for a window of that size, unless the
// environment sets it already; before the GL library is loaded.
void hgl_choose_raster_threads(int width, int height);

// The window's event intake: the event becomes input-device state and messages, as
// an SDL event taken by the pump does.
void host_window_intake(const SDL_Event *event);
// DirectInput scan code of an SDL scancode, 0 for none; and the SDL scancode of a
// scan code, 0 for none.
int host_input_scan_code_of(int scancode);
int host_input_sdl_scancode_of(int scan_code);

// The replay's hooks in the pump. Before each pass at the queue: the replayed events
// of the frame that comes next go to the intake. For each live SDL event: 1 to take
// it, 0 to drop it (a replayed run ignores live input); recorded when it is input.
void host_replay_frame_due(void);
int host_replay_take_live(const SDL_Event *event);
