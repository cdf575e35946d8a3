// The limit breaks with the effect pool full: no task of their own can start, yet each
// target is struck at once, and the debug output names every one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/fx/event_ring.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/registry.h"
#include "support/capture.h"

namespace {

// Finds each listed entry by name in the registry, fills the effect pool with idle tasks, then
// calls the entry's start directly and drains the event ring. Start and drain both run inside the
// debug capture, so one pass gives the struck actors and the printed text to compare.
void idle(int32_t) {}

// Returns the first exact match in module order, or null, which the caller asserts against before
// using the entry.
const fx_entry *entry_named(const char *name) {
    for (int32_t i = 0; i < fx_module_total(); i++) {
        const fx_module *m = fx_module_at(i);
        for (int32_t e = 0; e < m->entry_count; e++)
            if (std::string(m->entries[e].name) == name) return &m->entries[e];
    }
    return nullptr;
}

TEST(FullPool, EachTargetIsStruckAtOnceAndNamed) {
    const struct {
        const char *entry;
        std::set<int> struck; // of targets 4 and 5
    } cases[] =
        {
            {"start_fx_eva", {4, 5}},      {"start_fx_velshot", {4, 5}},
            {"start_fx_orsk", {4, 5}},     {"start_fx_teskade", {4, 5}},
            {"start_fx_c_m", {4, 5}},      {"start_fx_s_guard", {4, 5}},
            {"start_fx_pirsk", {4, 5}},    {"start_fx_brolek", {4, 5}},
            {"start_fx_dravune", {4, 5}},  {"start_fx_tarniv", {4, 5}},
            {"start_fx_rova1_hit_1", {4}}, // a hit strikes its first target only
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const fx_entry *entry = entry_named(c.entry);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->start, nullptr);
        fx_harness::begin();
        clear_effect_events();
        // A negative result means the add was refused, so the loop stops once the pool is full.
        while (add_effect_task(idle) >= 0) {
        }
        // A set records which actors were hit, not how often.
        std::set<int> struck;
        const std::string said = capture_debug([&] {
            // Mask 0x30 is bits 4 and 5 (16 + 32), hence actors 4 and 5.
            entry->start(0x30, 0);
            effect_event *ev = nullptr;
            // A zero code ends the drain; events other than the two hit codes are dropped.
            while (uint32_t code = pop_effect_event(&ev))
                if (code == FX_EVENT_HIT || code == FX_EVENT_BARRIER_HIT)
                    struck.insert(ev->word[0]);
        });
        fx_harness::end();
        EXPECT_EQ(struck, c.struck);
        for (int a : c.struck)
            EXPECT_NE(
                said.find("TASK OF ACTOR " + std::to_string(a) + " NOT STARTED, STRUCK AT ONCE"),
                std::string::npos)
                << said;
    }
}

} // namespace
