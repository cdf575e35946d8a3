// The world map's message windows: the field's four window records, attached to the world
// map's "mes" texts and run by the field's states and typing under the world map's own rules
// (its codes, names, fillers and closing). Scripts drive window 0; the menu's layer draws
// it.
#pragma once

#include <cstdint>

struct app_record;

// Points the field's windows at the "mes" texts and resets all four.
void wm_message_reset(void);
// Opens text t in window 0 when it is closed; 0 when it was not.
int wm_message_open(int32_t text);
// Opens text t offering lines first..last to choose from; the answer is the chosen line.
int wm_open_choice(int32_t text, int32_t first_line, int32_t last_line);
// -1 while window 0 is open, else the line chosen last.
int32_t wm_message_result(void);
// Asks window 0 to close; 1 while it is still open.
int wm_message_close(void);
int wm_message_open_now(void);
// Per update with the pad's held buttons: window 0's machine runs once.
void wm_message_frame(uint32_t held);
// Window 0 takes the layout and style the scripts set.
void wm_message_apply_layout(void);
void wm_message_draw(app_record *app);

// Nothing in the module calls these five: no script command reaches them.
// All four windows reset, closed and free, the texts left as they are.
void wm_reset_windows(void);
// Window a moved by (dx, dy), without limits.
void wm_move_window(int32_t a, int16_t dx, int16_t dy);
void wm_set_window_width(int32_t a, int16_t width);
// Text t into the saved location name (23 bytes and the end byte), names cut at six.
void wm_set_location_name(int32_t text);
// Text t as character c's name: at most six bytes, ended with 0xFF when shorter.
void wm_set_name_from_text(int32_t character, int32_t text);
