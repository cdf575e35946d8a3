// Every effect entry started with its pools full strikes each target at once, exactly once,
// and names each in one debug line; the guarded start leaves alone a start whose tasks run.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/registry.h"
#include "support/capture.h"

namespace {

void idle(int32_t) {}

constexpr uint16_t TARGETS = 0x30; // actors 4 and 5

struct start_outcome {
    int hits[16] = {};
    int lines[16] = {};
    std::string said;
};

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Starts the entry through the guarded start, with the effect and sequence pools full
// when `full`, and counts the hits the start pushed and the strike lines it printed.
start_outcome start_with_pools(effect_start entry, uint16_t targets, bool full) {
    fx_harness::begin();
    clear_effect_events();
    if (full) {
        while (add_effect_task(idle) >= 0) {
        }
        while (add_sequence_task(idle) >= 0) {
        }
    }
    // Some entries read the played action's mask rather than the one they are given.
    fx_played.target_mask = &targets;
    // The openings play into nothing (another test may have left no sound output).
    const auto sound_out = effect_sound_out;
    effect_sound_out = [](int32_t, int32_t, int32_t, int32_t, int32_t) {};
    start_outcome out;
    out.said = capture_debug([&] {
        start_effect_entry(entry, targets, 0);
        effect_event *ev = nullptr;
        while (uint32_t code = pop_effect_event(&ev)) {
            const bool hit = code == FX_EVENT_HIT || code == FX_EVENT_HIT_ALT ||
                             code == FX_EVENT_BARRIER_HIT || code == FX_EVENT_HIT_QUIET ||
                             code == FX_EVENT_HIT_INDEXED;
            if (hit && ev->word[0] >= 0 && ev->word[0] < 16) out.hits[ev->word[0]]++;
        }
    });
    fx_played.target_mask = nullptr;
    effect_sound_out = sound_out;
    fx_harness::end();
    for (int a = 0; a < 16; a++)
        out.lines[a] = count_of(out.said, "TASK OF ACTOR " + std::to_string(a) +
                                              " NOT STARTED, STRUCK AT ONCE");
    return out;
}

std::string name_of(const char *text) {
    return text ? text : "";
}

// What an entry strikes at once of targets 4 and 5 where it is not both.
const char *struck_of(const std::string &name) {
    // The drum-roll limit's hits are started one by one by the actor script, each for the
    // first target of its mask; its own start only readies them and strikes no one.
    if (name.rfind("start_fx_rova1_hit_", 0) == 0) return "4";
    if (name == "start_fx_rova1") return "";
    // Modules whose one blow falls on their first target, and whose own fallback says so.
    static const char *const FIRST_ONLY[] = {"start_fx_queld", "start_fx_dise", "start_fx_night",
                                             "start_fx_korosi", "start_fx_timedmg"};
    for (const char *n : FIRST_ONLY)
        if (name == n) return "4";
    return "4 5";
}

// "actor x count" for each actor counted, so that a failure shows the whole picture.
std::string summary(const int (&counts)[16]) {
    std::string out;
    for (int a = 0; a < 16; a++)
        if (counts[a]) out += std::to_string(a) + "x" + std::to_string(counts[a]) + " ";
    return out;
}
// The same for actors struck once each, given as "4 5".
std::string summary(const std::string &once) {
    int counts[16] = {};
    for (char c : once)
        if (c >= '0' && c <= '9') counts[c - '0'] = 1;
    return summary(counts);
}

// Calls fn(entry name) with the trace set for every built entry of the registry; the count.
template <class Fn> int for_each_entry(Fn fn) {
    int entries = 0;
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        for (int32_t e = 0; e < m->entry_count; e++) {
            const fx_entry &entry = m->entries[e];
            if (!entry.start) continue;
            SCOPED_TRACE(name_of(m->folder) + " " + name_of(entry.name));
            entries++;
            fn(entry);
        }
    }
    return entries;
}

TEST(StrikeAtOnce, EveryEntryStrikesEachTargetOnceWhenItsPoolsAreFull) {
    const int entries = for_each_entry([](const fx_entry &entry) {
        const start_outcome out = start_with_pools(entry.start, TARGETS, true);
        const char *struck = struck_of(name_of(entry.name));
        EXPECT_EQ(summary(out.hits), summary(struck)) << out.said;
        EXPECT_EQ(summary(out.lines), summary(struck)) << out.said;
    });
    EXPECT_GT(entries, 0);
}

TEST(StrikeAtOnce, EveryEntryGivenNoTargetStrikesNoOne) {
    for_each_entry([](const fx_entry &entry) {
        const start_outcome out = start_with_pools(entry.start, 0, true);
        EXPECT_EQ(summary(out.hits), "") << out.said;
        EXPECT_EQ(summary(out.lines), "") << out.said;
    });
}

// Fixtures of what an entry may do, each judged by what the guarded start adds.
int32_t adds_one_task(uint16_t, int32_t) {
    add_effect_task(idle);
    add_effect_task(idle);
    return 7;
}
int32_t strikes_first_then_adds(uint16_t, int32_t) {
    queue_hit_event(4);
    add_effect_task(idle);
    return 0;
}
int32_t strikes_its_first_at_once(uint16_t, int32_t) {
    if (add_effect_task(idle) < 0) fx_strike_now(4);
    return 0;
}
int32_t adds_in_sequence_pool(uint16_t, int32_t) {
    add_sequence_task(idle);
    return 0;
}

TEST(StrikeAtOnce, TheGuardStrikesOnlyWhatTheStartLeftUnstruck) {
    const struct {
        const char *name;
        effect_start entry;
        bool full;
        int hits4, hits5, lines;
    } cases[] = {
        {"tasks run: their hits are the entry's own", adds_one_task, false, 0, 0, 0},
        {"first task refused: both struck", adds_one_task, true, 1, 1, 2},
        {"hit given before the refused task: named, not doubled", strikes_first_then_adds, true, 1,
         1, 2},
        {"entry strikes at once itself: the guard adds none", strikes_its_first_at_once, true, 1, 0,
         1},
        {"sequence pool refused first", adds_in_sequence_pool, true, 1, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const start_outcome out = start_with_pools(c.entry, TARGETS, c.full);
        EXPECT_EQ(out.hits[4], c.hits4);
        EXPECT_EQ(out.hits[5], c.hits5);
        EXPECT_EQ(out.lines[4] + out.lines[5], c.lines) << out.said;
    }
}

TEST(StrikeAtOnce, ALaterTaskRefusedStrikesNoOne) {
    // The effect pool keeps one slot: the entry's first task takes it, its second is
    // refused, and the first task carries the hits.
    fx_harness::begin();
    clear_effect_events();
    while (add_effect_task(idle) >= 0) {
    }
    effect_tasks.routine[EFFECT_TASK_SLOTS - 1] = nullptr;
    effect_tasks.live--;
    const std::string said = capture_debug([] { start_effect_entry(adds_one_task, TARGETS, 0); });
    EXPECT_EQ(effect_events_pending(), 0);
    EXPECT_EQ(said.find("STRUCK AT ONCE"), std::string::npos) << said;
    fx_harness::end();
}

TEST(StrikeAtOnce, AStartKeepsTheEntrysResult) {
    fx_harness::begin();
    EXPECT_EQ(start_effect_entry(adds_one_task, TARGETS, 0), 7);
    EXPECT_EQ(start_effect_entry(nullptr, TARGETS, 0), 0);
    fx_harness::end();
}

} // namespace
