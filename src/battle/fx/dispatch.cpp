// Each kind reads its own window of the start table and of the preload index; an id past
// its window's length belongs to another kind's rows, so it starts and preloads nothing.
#include "battle/fx/dispatch.h"

#include <cstring>

#include "battle/fx/effect_thread.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/scratch_cells.h"
#include "battle/rules/action_queue.h"
#include "dbg/dbg.h"
#include "sound/sound.h"

effect_start effect_start_table[EFFECT_START_ROWS];
effect_start extra_effect_start_table[EXTRA_EFFECT_START_ROWS];
effect_loader effect_preload_table[EFFECT_PRELOAD_ROWS];
int16_t effect_preload_index[EFFECT_PRELOAD_INDEX];
const char *limit_model_table[LIMIT_MODELS];
effect_start start_fx_durma3, start_fx_klomet2, start_fx_thunder4, start_fx_bio4, start_fx_grav5;
effect_start start_fx_lastboss;
effect_start start_fx_rova1_hit[LIMIT_HIT_STARTS];
uint8_t limit_variant_byte;
int32_t summon_result;
int32_t preload_enabled = 1;

namespace {

// A base plus the id gives the place in the table, valid while the id is below the length. A
// start_base of -1 means that the kind has no rows in effect_start_table.
struct kind_window {
    uint8_t kind;
    int32_t start_base, start_length;     // effect_start_table rows
    int32_t preload_base, preload_length; // effect_preload_index entries
};

// The windows follow one another without gaps or overlaps and end exactly at the table sizes: 282
// + 154 = 436 start rows and 412 + 128 = 540 preload entries. Changing one length means moving the
// later bases and the size constants.
constexpr kind_window WINDOWS[] = {
    {ITEM_TYPE, 0, 70, 0, 72},
    {MAGIC_TYPE, 70, 54, 72, 56},
    {BLUE_TYPE, -1, 0, 128, 24},
    {SUMMON_TYPE, -1, 0, 152, 20},
    {MONSTERMAG_TYPE, 124, 158, 172, 160},
    {LIMIT_TYPE, 282, 154, 332, 80},
    {WEAPON_THROW_TYPE, -1, 0, 412, 128},
};

const kind_window *window_of(uint8_t kind) {
    for (const kind_window &w : WINDOWS)
        if (w.kind == kind) return &w;
    return nullptr;
}

struct all_target_form {
    uint8_t id;
    int16_t loader_row;
    // The address of the start variable, not its value, so that an entry assigned after this table
    // is built is still found.
    effect_start *start;
};
const all_target_form ALL_TARGET_FORMS[] = {{29, 77, &start_fx_durma3},
                                            {32, 255, &start_fx_klomet2},
                                            {35, 6, &start_fx_thunder4},
                                            {41, 32, &start_fx_bio4},
                                            {44, 26, &start_fx_grav5}};

const all_target_form *all_target_form_of(uint8_t id) {
    for (const all_target_form &f : ALL_TARGET_FORMS)
        if (f.id == id) return &f;
    return nullptr;
}

constexpr int32_t BLUE_ROWS = 24;
// The extra start table is shared: rows 0-23 belong to BLUE_TYPE and the weapon throws take the
// 128 rows from 24 on.
constexpr int32_t WEAPON_THROW_BASE = 24;
constexpr uint8_t LIMIT_WITH_SIDE = 2;
constexpr int32_t BOSS_DEATH_SOUND_ARG = 300;
constexpr int16_t BOSS_DEATH_SOUND_DELAY = 2;

constexpr int32_t FX_TARGETS = 10;

// Strikes at once made during the start under way (the entry's own or the guard's).
int32_t g_strikes_at_once;
// Kept apart from the running count, which gets the outer start's strikes added back when a start
// ends.
int32_t g_last_strikes;

bool is_hit_code(uint32_t code) {
    return code == FX_EVENT_HIT || code == FX_EVENT_HIT_ALT || code == FX_EVENT_BARRIER_HIT ||
           code == FX_EVENT_HIT_QUIET || code == FX_EVENT_HIT_INDEXED;
}

// The actors of bits 0-9 that the ring's events from `from` on strike.
uint16_t struck_since(uint32_t from) {
    // Walks the ring from the noted position to the write position, wrapping at the end. Nothing
    // written since then gives an empty mask.
    uint16_t struck = 0;
    const effect_event_ring_record &r = effect_event_ring;
    for (uint32_t i = from; i != r.write; i = (i + 1) % EFFECT_EVENT_SLOTS) {
        const int16_t a = r.records[i].word[0];
        // The range check on the actor keeps the shift within bits 0-9 and leaves out events that
        // carry some other number there.
        if (is_hit_code(r.codes[i]) && a >= 0 && a < FX_TARGETS) struck |= uint16_t(1u << a);
    }
    return struck;
}

// Prints and counts but queues no hit. It is used alone for a target that already has its hit
// event; fx_strike_now adds the event.
void name_struck_at_once(int32_t target) {
    debug_printf("EFFECT: TASK OF ACTOR %d NOT STARTED, STRUCK AT ONCE \n", int(target));
    g_strikes_at_once++;
}

int32_t start_entry(effect_start entry) {
    return start_effect_entry(entry, played_target_mask(), played_acting_actor());
}

// A row of -1 does nothing, so the result of effect_start_row can be passed in unchecked.
void start_row(int32_t row) {
    if (row >= 0 && row < EFFECT_START_ROWS) start_entry(effect_start_table[row]);
}

void start_extra_row(int32_t row) {
    if (row >= 0 && row < EXTRA_EFFECT_START_ROWS) start_entry(extra_effect_start_table[row]);
}

// The limit ids for which start_action_effect stores 0 in the scratch cell instead of the entry's
// own result.
bool limit_keeps_no_result(uint8_t id) {
    return (id >= 45 && id <= 48) || (id >= 56 && id <= 77) || id == 79;
}

// What the summon sequence and the extra-model starts read of the action: whose it is,
// which kind and id, and on whom.
void note_played_action(int32_t actor, uint8_t kind, uint8_t id) {
    extra_scene.acting_actor = actor;
    extra_scene.action_kind = kind;
    extra_scene.action_id = id;
    extra_scene.target_mask = played_target_mask();
}

void effect_start_prologue(void) {
    if (!preload_enabled && fx_played.flush_packages) fx_played.flush_packages();
    set_hit_damage_hidden(0);
}

void boss_death_sound_task(int32_t slot) {
    task_slot &s = sequence_tasks.slot[slot];
    // With a delay of 2 the first call returns here, and the second makes the sound call and ends
    // the task. The count lives in word1, which must be 0 when the task begins.
    if (++s.word1 < BOSS_DEATH_SOUND_DELAY) return;
    SoundAccessSection(SOUND_MUSIC_VOLUME_FADE, BOSS_DEATH_SOUND_ARG, 0, 0, 0, 0);
    end_sequence_task(slot);
}

} // namespace

void fx_strike_now(int32_t target) {
    name_struck_at_once(target);
    queue_hit_event(int16_t(target));
}

void fx_strike_mask_now(uint16_t mask) {
    for (int32_t i = 0; i < FX_TARGETS; i++)
        if (mask >> i & 1) fx_strike_now(i);
}

// Runs the entry with a fresh task watch and strike count, then uses both to decide whether the
// targets must be struck here. Afterwards it restores the outer start's watch and adds the two
// counts together, so that starts can be nested.
int32_t start_effect_entry(effect_start entry, uint16_t targets, int32_t actor) {
    g_last_strikes = 0;
    // A null entry gives 0, and because the last count was cleared just before, it also reports no
    // strikes.
    if (!entry) return 0;
    // A start inside a start (an entry that starts another) keeps the outer one's count.
    const task_add_watch outer = effect_add_watch;
    const int32_t outer_strikes = g_strikes_at_once;
    effect_add_watch = {};
    g_strikes_at_once = 0;
    // Noted before the entry runs, so that struck_since sees just the events this start has
    // queued.
    const uint32_t ring_from = effect_event_ring.write;
    const int32_t result = entry(targets, actor);
    if (effect_add_watch.first_refused && g_strikes_at_once == 0) {
        // A target the start struck already (a fallback of its own that names no one) is
        // named and not struck again.
        const uint16_t struck = struck_since(ring_from);
        // With targets 0x30 and a hit already queued for actor 4, struck is 0x10: actor 4 is only
        // named, while actor 5 is named and gets a hit event.
        for (int32_t i = 0; i < FX_TARGETS; i++) {
            if (!(targets >> i & 1)) continue;
            if (struck >> i & 1)
                name_struck_at_once(i);
            else
                fx_strike_now(i);
        }
    }
    const task_add_watch inner = effect_add_watch;
    effect_add_watch = outer;
    // If the outer start had not yet asked for a task, the inner start's first request counts as
    // its first, along with whether that was refused.
    if (effect_add_watch.asked == 0 && inner.asked) {
        effect_add_watch.asked = inner.asked;
        effect_add_watch.first_refused = inner.first_refused;
    }
    g_last_strikes = g_strikes_at_once;
    // The outer start must see the strikes made inside it, or its own check for zero strikes could
    // strike the same targets again.
    g_strikes_at_once += outer_strikes;
    return result;
}

int32_t effect_entry_struck_at_once(void) {
    return g_last_strikes;
}

void clear_effect_tables(void) {
    memset(effect_start_table, 0, sizeof effect_start_table);
    memset(extra_effect_start_table, 0, sizeof extra_effect_start_table);
    memset(effect_preload_table, 0, sizeof effect_preload_table);
    memset(effect_preload_index, 0, sizeof effect_preload_index);
    memset(limit_model_table, 0, sizeof limit_model_table);
    start_fx_durma3 = start_fx_klomet2 = start_fx_thunder4 = start_fx_bio4 = start_fx_grav5 =
        nullptr;
    start_fx_lastboss = nullptr;
    memset(start_fx_rova1_hit, 0, sizeof start_fx_rova1_hit);
}

// MONSTERMAG_TYPE with id 3 gives row 124 + 3 = 127. Id 158 is past the window and gives -1, as it
// would otherwise land in the rows of LIMIT_TYPE.
int32_t effect_start_row(uint8_t kind, uint8_t id) {
    const kind_window *w = window_of(kind);
    if (!w || w->start_base < 0 || id >= w->start_length) return -1;
    return w->start_base + id;
}

int32_t effect_preload_entry(uint8_t kind, uint8_t id) {
    const kind_window *w = window_of(kind);
    if (!w || id >= w->preload_length) return -1;
    return w->preload_base + id;
}

// The all-target form is looked up first because its loader differs from the one the index gives
// for the same id. Row 0 means no loader, so an index value of 0 or one outside the table ends up
// as 0 too.
int32_t action_loader_row(uint8_t kind, uint8_t id, int32_t multi_target) {
    if (kind == MAGIC_TYPE && multi_target) {
        if (const all_target_form *f = all_target_form_of(id)) return f->loader_row;
    }
    if (kind == FIXED_THROW_TYPE) return FIXED_THROW_LOADER_ROW;
    const int32_t entry = effect_preload_entry(kind, id);
    if (entry < 0) return 0;
    const int32_t row = effect_preload_index[entry];
    return row > 0 && row < EFFECT_PRELOAD_ROWS ? row : 0;
}

void preload_action_effect(int32_t actor) {
    // With preloading off nothing is loaded here; effect_start_prologue flushes the packages
    // before the start instead.
    if (!preload_enabled) return;
    uint8_t kind = 0, id = 0;
    fx_played.actor_action(actor, &kind, &id);
    const int32_t row = action_loader_row(kind, id, played_multi_target());
    if (row > 0) preload_in_magic_thread(effect_preload_table[row]);
}

void start_item_effect(int32_t actor) {
    effect_start_prologue();
    uint8_t kind = 0, id = 0;
    fx_played.actor_action(actor, &kind, &id);
    note_played_action(actor, kind, id);
    // Kinds other than these two start nothing here. The id limit for throws, 152 - 24 = 128,
    // keeps the sum inside the extra table.
    if (kind == ITEM_TYPE)
        start_row(effect_start_row(kind, id));
    else if (kind == WEAPON_THROW_TYPE && id < EXTRA_EFFECT_START_ROWS - WEAPON_THROW_BASE)
        start_extra_row(WEAPON_THROW_BASE + id);
}

void start_action_effect(int32_t actor) {
    effect_start_prologue();
    uint8_t kind = 0, id = 0;
    fx_played.actor_action(actor, &kind, &id);
    // Must come before the switch, because the summon sequence reads the action from extra_scene.
    note_played_action(actor, kind, id);
    switch (kind) {
    case MAGIC_TYPE: {
        const all_target_form *f = played_multi_target() ? all_target_form_of(id) : nullptr;
        if (f) {
            // Once a form is found, the ordinary row is not tried, even if the form's entry is
            // null.
            start_entry(*f->start);
            break;
        }
        if (!played_multi_target() && id == 25) fx_played.party_action_done();
        start_row(effect_start_row(kind, id));
        break;
    }
    case SUMMON_TYPE:
        start_summon_sequence();
        break;
    case BLUE_TYPE:
        if (id < BLUE_ROWS) start_extra_row(id);
        break;
    case LIMIT_TYPE: {
        if (id == LIMIT_WITH_SIDE)
            limit_variant_byte = result_records[2].target == played_acting_actor() ? 0 : 1;
        // The animations are loaded before the entry runs, and also when the id turns out to have
        // no start entry.
        if (id < LIMIT_MODELS && limit_model_table[id])
            fx_played.load_limit_anims(actor, limit_model_table[id]);
        const int32_t row = effect_start_row(kind, id);
        // Leaves before the store below, so an id without an entry keeps the scratch cell's
        // earlier value instead of overwriting it with 0.
        if (row < 0 || !effect_start_table[row]) break;
        const int32_t result = start_entry(effect_start_table[row]);
        *scene_scratch_slots[0] = limit_keeps_no_result(id) ? 0 : result;
        break;
    }
    case MONSTERMAG_TYPE:
        start_row(effect_start_row(kind, id));
        break;
    default:
        break;
    }
}

// The last boss's death start; nothing in the battle's own code calls it.
void start_boss_death_effect(uint16_t targets) {
    fx_played.party_no_marker();
    start_effect_entry(start_fx_lastboss, targets, played_acting_actor());
    const int16_t slot = add_sequence_task(boss_death_sound_task);
    // The task counts its calls in word1, so the count is reset before its first run. A negative
    // slot means the task was refused, and the sound call is then left out.
    if (slot >= 0) sequence_tasks.slot[slot].word1 = 0;
}
