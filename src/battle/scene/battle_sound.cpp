// The battle's sound routines over the engine's sound layer.
#include "battle/scene/battle_sound.h"

#include "battle/fx/effect_thread.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/logic.h"
#include "dbg/dbg.h"
#include "battle/scene/stage_draw.h" // actor_screen_pos
#include "sound/sound.h"

int32_t scene_view_width = 640;
int32_t battle_music_request;

namespace {
constexpr int32_t MUSIC_VICTORY = 46;
constexpr int32_t MUSIC_DEFEAT = 58;
} // namespace

int32_t screen_pan(int32_t x) {
    // Spread over the view's own width: masking x / 5 x 2 to seven bits would send
    // everything right of x 320 in the wide layout back to the left.
    const int32_t width = scene_view_width > 0 ? scene_view_width : 640;
    const int32_t pan = x * 128 / width;
    return pan < 0 ? 0 : pan > 127 ? 127 : pan;
}

void play_battle_sound(uint16_t id, int16_t actor, uint8_t pan) {
    int32_t p = pan;
    if (actor != -1) p = actor >= 0 && actor < 10 ? screen_pan(actor_screen_pos[actor][0]) : 64;
    sound_play_multi(p, id, 0, 0, 0);
}

void play_sound_centre(uint16_t id) {
    sound_play_multi(64, id, 0, 0, 0);
}

void play_battle_ui_sound(uint16_t id) {
    sound_play(64, id, 4);
}

// Nothing in the battle plays a sound on channel 5.
void play_battle_interface_sound(uint16_t id) {
    sound_play(64, id, 5);
}

void change_battle_music(void) {
    victory_music_request = 0;
    defeat_music_request = 0;
    debug_printf("Call SoundAccessSection(SOUND_CHANGE, %d)\n", int(battle_music_request));
    SoundAccessSection(SOUND_CHANGE, battle_music_request, 0, 0, 0, 0);
    debug_printf("Returned from SoundAccessSection\n");
}

void play_victory_music(void) {
    if (battle_flags & 0x20) {
        victory_music_request = 0;
        defeat_music_request = 0;
        return;
    }
    poll_magic_thread();
    battle_music_request = MUSIC_VICTORY;
    change_battle_music();
}

void play_defeat_music(void) {
    poll_magic_thread();
    battle_music_request = MUSIC_DEFEAT;
    change_battle_music();
}

void battle_channel1_full(void) {
    sound_set_volume(127, 1);
}

void stop_battle_sound(void) {
    battle_channel1_full();
    sound_stop_effects();
}

// The effect dispatch sends the same command itself, from below the scene.
void battle_music_volume_command(void) {
    SoundAccessSection(SOUND_MUSIC_VOLUME_FADE, 300, 0, 0, 0, 0);
}
