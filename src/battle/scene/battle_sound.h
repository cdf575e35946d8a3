// The battle's sounds: effects placed at an actor's screen position, interface sounds,
// the victory and defeat music and the silencing at the battle's end.
#pragma once

#include <cstdint>

// The width of the battle view in pixels (640 or 320), across which pans are spread.
extern int32_t scene_view_width;
// The music id for change_battle_music.
extern int32_t battle_music_request;

// Pan 0-127 of a screen x across the view: the left edge 0, the right edge 127.
int32_t screen_pan(int32_t x);
// actor -1: the pan given; otherwise the pan of the actor's screen position (kept with
// the battle menu's target anchors).
void play_battle_sound(uint16_t id, int16_t actor, uint8_t pan);
void play_sound_centre(uint16_t id);
void play_battle_ui_sound(uint16_t id);
void play_battle_interface_sound(uint16_t id);
void change_battle_music(void);
void play_victory_music(void);
void play_defeat_music(void);
void stop_battle_sound(void);
void battle_channel1_full(void);
void battle_music_volume_command(void);
