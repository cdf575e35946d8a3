// The world map's message window: window 0 shows a text of "mes" whole, until the
// confirm button closes it; the menu's layer draws it.
#pragma once

#include <cstdint>

struct app_record;

// Opens text t when no window is open; 0 when it cannot.
int wm_message_open(int32_t text);
void wm_message_close(void);
int wm_message_open_now(void);
// Per frame: the confirm button closes an open window.
void wm_message_frame(uint32_t pressed);
void wm_message_draw(app_record *app);
void wm_message_reset(void);
