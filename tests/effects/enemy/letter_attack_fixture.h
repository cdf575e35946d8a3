// What the letter, atom, light triangle and missile attacks' tests share over the
// crust fixture: the entry's opening sound, a frame's model lines, pools filled for good
// or for two frames, and the two runs every module must survive: a full pool and no data.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "crust_fixture.h"

namespace letter_attack {

using effect_log::frame_actor;
using effect_log::run_log;
using attack_entry = int32_t (*)(uint16_t targets, int32_t actor);

inline void idle(int32_t) {}
// A task that holds its slot for two frames.
inline void brief(int32_t slot) {
    task_slot &s = effect_tasks.slot[slot];
    if (++s.word1 >= 2) s.word0 = -1;
}

class fixture : public crust_fixture::fixture {
  protected:
    // The module's handle, cleared after each case.
    render_object **handle = nullptr;
    void TearDown() override {
        if (handle) *handle = nullptr;
        crust_fixture::fixture::TearDown();
    }
    // The entry's sound, played before the pools first run.
    static void expect_opening(int id) {
        const std::vector<std::string> opening = fx_harness::pending();
        ASSERT_EQ(opening.size(), 1u);
        EXPECT_EQ(opening[0].rfind("sound " + std::to_string(id) + " ", 0), 0u) << opening[0];
    }
    static std::vector<std::string> models_of(const run_log &r, int f) {
        std::vector<std::string> out;
        for (const std::string &l : r.lines[size_t(f)])
            if (l.rfind("model", 0) == 0) out.push_back(l);
        return out;
    }
    // Every effect slot taken for the next two frames.
    static void fill_pool_briefly() {
        while (effect_tasks.live < EFFECT_TASK_SLOTS)
            add_effect_task(brief);
    }
    // One target, held for ten frames from frame `at` of a run of `frames`: nothing is
    // drawn meanwhile. The run, for its hits and end ten frames later.
    static run_log expect_paused_run(attack_entry start, int at, int frames) {
        start(0x10, 0);
        run_log r;
        effect_log::run(at, &r);
        fx_harness::set_paused(1);
        effect_log::run(10, &r);
        fx_harness::set_paused(0);
        effect_log::run(frames - at - 10, &r);
        for (int f = at; f < at + 10; f++)
            EXPECT_EQ(r.models[size_t(f)] + r.quads[size_t(f)], 0) << "frame " << f;
        return r;
    }
    // Room for the spawner alone: the target's timeline cannot be added, and the target
    // is struck at once rather than never.
    static void expect_full_pool_strikes(attack_entry start) {
        while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
            add_effect_task(idle);
        start(0x10, 0);
        run_log r;
        effect_log::run(2, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
    }
    // Nothing loaded, three targets: sprite tasks end at once rather than wait for a table,
    // and the timelines still strike and end on their frames. The run, for more checks.
    static run_log expect_bare_run(attack_entry start, int frames,
                                   const std::vector<frame_actor> &hits, int end) {
        start(0x70, 0);
        run_log r;
        effect_log::run(frames, &r);
        EXPECT_EQ(r.hits, hits);
        EXPECT_EQ(r.end, end);
        EXPECT_EQ(sequence_tasks.live, 0);
        return r;
    }
};

} // namespace letter_attack
