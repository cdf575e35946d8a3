// The world map's message window: window 0 shows a text of "mes" whole, until the
// confirm button closes it; the menu's layer draws it.
#pragma once

#include <cstdint>

struct app_record;

// Opens text t when no window is open; 0 when it cannot.
int wm_message_open(int32_t text);
// Opens text t offering lines first..last to choose from; the answer is the chosen line.
int wm_open_choice(int32_t text, int32_t first_line, int32_t last_line);
// -1 while the window is open, else the line chosen last.
int32_t wm_message_result(void);
void wm_message_close(void);
int wm_message_open_now(void);
// Per frame: the confirm button closes an open window.
void wm_message_frame(uint32_t pressed);
void wm_message_draw(app_record *app);
void wm_message_reset(void);
