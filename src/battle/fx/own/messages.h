// The battle message queue: short battle texts shown one at a time in the battle menu's
// message bar, each after its wait and for its show time, optionally with a chime.
#pragma once

#include <cstdint>

constexpr int32_t BATTLE_MESSAGE_COUNT = 64;
constexpr int32_t BATTLE_CHIME_SOUND = 727;

struct battle_message {
    int16_t text_id; // -1 free
    int16_t chime;
    uint8_t wait;
    uint8_t show;
};
extern battle_message battle_messages[BATTLE_MESSAGE_COUNT];

// The bit of the rules' scene_busy word set while a message is shown or waited for.
constexpr uint32_t SCENE_BUSY_MESSAGE = 0x2;

void clear_battle_messages(void);
// Dropped when the queue is full. wait counts the first frame; show 0 takes the default.
void queue_battle_message(int16_t text_id, int32_t wait, int32_t show, int16_t chime);
void update_battle_messages(void);
// An empty routine that one summon effect calls.
void effect_stub(void);
