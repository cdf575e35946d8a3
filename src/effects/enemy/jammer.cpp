// JAMMER2's notes, sparks and flash with JAMMER's rows; each target's timeline carries its
// hit, one that cannot be added striking its target at once.
#include "effects/enemy/jammer.h"

#include "battle/fx/event_ring.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/kona.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"

namespace {

// Streams notes from the attacker to each target, then plays a flash and sparks there. Starting
// loads the module and launches one timeline per target; each timeline adds its pieces through the
// shared jammer_ functions, which find the handle, rows and task functions in the jammer record.
// That record points at the small task functions below, and they hand the same record back to the
// shared drawing code.
constexpr int32_t LAUNCH_JOINT_SLOT = 9, OPEN_SOUND = 286, FLASH_SOUND = 393;
constexpr int16_t MAIN_FRAMES = 50, NOTES_LAST = 19, FLASH_AT = 24;
constexpr int16_t SPARKS_FIRST = 25, SPARKS_LAST = 35, HIT_AT = 30;

// A task function is given only a number, so this one names the module whose rows and cursor the
// shared code is to use.
void fx_jammer_note(int32_t) {
    jammer_note(jammer);
}
void fx_jammer_spark(int32_t) {
    jammer_spark(jammer);
}
void fx_jammer_flash(int32_t) {
    jammer_flash(jammer);
}

void fx_jammer_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const blast_timeline &d = slot_data<blast_timeline>(s);
    const int32_t n = s.word1;
    // One note a frame, 20 in all. A note covers the distance in 15 steps, so they arrive from
    // about frame 15 to about frame 34, on both sides of the flash and the hit.
    if (n <= NOTES_LAST) jammer_note_toward(jammer, d.start, d.point, 60);
    if (n == FLASH_AT) {
        jammer_flash_at(jammer, d.point);
        fx_actor_sound(FLASH_SOUND, d.target, 0);
    }
    if (n >= SPARKS_FIRST && n <= SPARKS_LAST) jammer_sparks(jammer, d.point);
    if (n == HIT_AT) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_FRAMES) fx_end(s);
}

void fx_jammer_launch(int16_t target, int16_t actor) {
    stream_timeline(fx_jammer_main, target, actor, LAUNCH_JOINT_SLOT);
    fx_actor_sound(OPEN_SOUND, actor, 0);
}

void begin_fx_jammer(uint16_t targets, int32_t actor) {
    load_fx_jammer();
    limit_for_each_target(targets, int16_t(actor), 4, fx_jammer_launch);
}

} // namespace

// The three numbers are the first note row, the first spark row and the count of spark kinds:
// notes take rows 1-7 and sparks 8-10.
jammer_module jammer = {nullptr,
                        nullptr,
                        1,
                        8,
                        3,
                        fx_jammer_note,
                        fx_jammer_spark,
                        fx_jammer_flash,
                        {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                        {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr},
                        {nullptr, 0, 0, 0, 0, 0}};

void load_fx_jammer(void) {
    fx_load_module(&jammer.handle, "SPECIAL/JAMMER");
}

int32_t start_fx_jammer(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) return 0;
    begin_fx_jammer(targets, actor);
    return 0;
}
