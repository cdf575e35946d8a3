/*
 * Queues battle texts and shows the one at the head. Each call of update_battle_messages counts
 * down the head's wait, then plays its chime, then counts down its show time, and finally frees it
 * and moves the rest up.
 */
#include "battle/fx/own/messages.h"

#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "battle/rules/gauges.h"
#include "menu/game_state.h"

battle_message battle_messages[BATTLE_MESSAGE_COUNT];

namespace {

constexpr int32_t CENTRE_PAN = 64;

bool counting(void) {
    return !fx_paused() && battle_running;
}

void free_head(void) {
    battle_messages[0].text_id = -1;
    // Repeats past free entries until a text reaches the head; the bound ends the loop when the
    // queue is empty.
    for (int32_t n = 0; n < BATTLE_MESSAGE_COUNT && battle_messages[0].text_id == -1; n++) {
        for (int32_t i = 1; i < BATTLE_MESSAGE_COUNT; i++)
            battle_messages[i - 1] = battle_messages[i];
        battle_messages[BATTLE_MESSAGE_COUNT - 1].text_id = -1;
    }
}

} // namespace

void clear_battle_messages(void) {
    for (battle_message &m : battle_messages)
        m.text_id = -1;
}

void queue_battle_message(int16_t text_id, int32_t wait, int32_t show, int16_t chime) {
    for (battle_message &m : battle_messages) {
        if (m.text_id != -1) continue;
        m.text_id = text_id;
        m.wait = uint8_t(wait - 1);
        m.chime = chime;
        // The default runs from 4 to 67, as the option byte runs from 0 to 255.
        m.show = uint8_t(show ? show : gs_get_u8(GS_OPTION_B) / 4 + 4);
        return;
    }
}

void update_battle_messages(void) {
    scene_busy |= SCENE_BUSY_MESSAGE;
    battle_message &head = battle_messages[0];
    if (head.text_id != -1) {
        if (head.wait != 0) {
            if (counting()) head.wait--;
        } else {
            if (head.chime) {
                fx_world.play_sound(BATTLE_CHIME_SOUND, CENTRE_PAN);
                // Cleared so that the chime sounds once, not on each update.
                head.chime = 0;
            }
            if (head.show != 0) {
                if (fx_drawing_on()) fx_world.set_help_text(head.text_id);
                if (counting()) head.show--;
                return;
            }
            free_head();
            return;
        }
    }
    // Reached with an empty queue and also while the head still waits, so the busy bit is clear
    // during a wait.
    fx_world.set_help_text(-1);
    scene_busy &= ~SCENE_BUSY_MESSAGE;
}

// An empty routine of the module; nothing calls it.
void effect_stub(void) {}
