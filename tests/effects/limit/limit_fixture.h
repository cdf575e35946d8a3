// The limit modules over the frame-log harness: actors in their battle places, the acting
// actor's root frame (where its blade swings), file sets of small sprite tables, and a run
// that records per frame the hits, the sounds, the stage and the draws, and the frame the
// last task ended.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "shp_writer.h"

namespace limit_test {

struct at {
    int frame, value;
    bool operator==(const at &o) const { return frame == o.frame && value == o.value; }
};
inline std::ostream &operator<<(std::ostream &os, const at &a) {
    return os << "{" << a.frame << ", " << a.value << "}";
}

struct run_log {
    std::vector<at> hits;                        // frame, actor
    std::vector<at> sounds;                      // frame, id
    std::vector<std::vector<std::string>> draws; // per frame: the harness's draw lines
    std::vector<int> flash;                      // per frame: 1 while a flash task runs
    std::vector<int> stage;                      // per frame: stage_fade_level after it
    int end = -1;                                // the frame the last task ended
    // Per frame, the draws whose line starts with the prefix ("packet 3a", "quad batch 10").
    std::vector<int> per_frame(const std::string &prefix) const {
        std::vector<int> out;
        for (const std::vector<std::string> &frame : draws) {
            int n = 0;
            for (const std::string &line : frame)
                n += line.rfind(prefix, 0) == 0;
            out.push_back(n);
        }
        return out;
    }
    int total(const std::vector<int> &per_frame) const {
        int n = 0;
        for (int v : per_frame)
            n += v;
        return n;
    }
    int first(const std::vector<int> &per_frame) const {
        for (size_t i = 0; i < per_frame.size(); i++)
            if (per_frame[i]) return int(i);
        return -1;
    }
    int last(const std::vector<int> &per_frame) const {
        for (size_t i = per_frame.size(); i > 0; i--)
            if (per_frame[i - 1]) return int(i - 1);
        return -1;
    }
};

inline std::vector<at> &sound_sink() {
    static std::vector<at> s;
    return s;
}
inline void (*&harness_sound())(int32_t, int32_t) {
    static void (*hook)(int32_t, int32_t);
    return hook;
}
inline int &sound_frame() {
    static int f;
    return f;
}

inline int frames_run;

// The camera stands 6000 behind the world's origin, so that every actor is in front of it.
constexpr int CAMERA_Z = 6000;

class limit_fixture : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        clear_effect_events();
        host_srand(1);
        sound_sink().clear();
        frames_run = 0;
        sound_frame() = 0;
        fx_harness::camera().t[2] = CAMERA_Z;
        effect_sound_out = [](int32_t, int32_t id, int32_t, int32_t, int32_t) {
            if (id) sound_sink().push_back({sound_frame(), id});
        };
        // The sounds panned by an actor count too; the harness still logs them with their pan.
        harness_sound() = fx_world.play_sound;
        fx_world.play_sound = [](int32_t id, int32_t pan) {
            if (id) sound_sink().push_back({sound_frame(), id});
            if (harness_sound()) harness_sound()(id, pan);
        };
        // The party at z -2000 facing the enemies at z 2000, actors 4-9 one apart.
        for (int a = 0; a < 10; a++) {
            fx_harness::fake_actor &f = fx_harness::actor(a);
            const bool enemy = a >= 4;
            f.position = {int16_t(enemy ? -2500 + 1000 * (a - 4) : -1000 + 1000 * a), 0,
                          int16_t(enemy ? 2000 : -2000), 0};
            f.size = 300;
            for (int j = 0; j < 8; j++)
                f.joint_positions[j] = {f.position.x, int16_t(-100 * (j + 1)), f.position.z, 0};
        }
    }
    void TearDown() override {
        effect_sound_out = nullptr;
        fx_harness::end();
    }
    // The acting actor's root frame (camera included), turned by angle about y at its
    // position and 800 up.
    void place_root(int actor, int angle) {
        psx_matrix m{};
        const psx_svector turn = {0, int16_t(angle), 0, 0};
        psx_rot_matrix_yxz(&turn, &m);
        const fx_harness::fake_actor &f = fx_harness::actor(actor);
        m.t[0] = f.position.x;
        m.t[1] = -800;
        m.t[2] = f.position.z + CAMERA_Z;
        fx_harness::place_bone(actor, -1, m);
    }
    // A sprite table of `frames` frames of one 16x16 cell.
    static spt_record *table(int frames) {
        std::vector<shp_writer_frame> f(static_cast<size_t>(frames));
        for (shp_writer_frame &x : f) {
            shp_writer_item cell;
            cell.x = cell.y = -8;
            cell.width = cell.height = 16;
            x.items = {cell};
        }
        return fx_harness::sprite_table(shp_table_bytes(f));
    }
    // A file set of the rows: models first, then tables (a null table: a texture row);
    // every sprite row gets a batch of its own.
    static render_object *set(const std::vector<spt_record *> &tables,
                              const std::vector<rsd_resource *> &models = {}) {
        render_object *o = fx_harness::file_set(tables, models);
        for (size_t i = 0; i < tables.size(); i++)
            o->items[models.size() + i].primary = fx_harness::batch(int32_t(10 + i));
        return o;
    }
    // Fills the effect pool (or the sequence pool) but for `free_slots` slots.
    static void crowd_pool(int free_slots) {
        while (effect_tasks.live < EFFECT_TASK_SLOTS - free_slots)
            add_effect_task([](int32_t) {});
    }
    static void crowd_sequence_pool(int free_slots) {
        while (sequence_tasks.live < SEQUENCE_TASK_SLOTS - free_slots)
            add_sequence_task([](int32_t) {});
    }
    // Runs the pools n times (frame 0 the first run).
    // `before(f)` runs ahead of frame f when given (an actor that moves, a pause).
    run_log run(int n, const std::function<void(int)> &before = nullptr) {
        run_log r;
        // Frames count on across runs; a run's frame 0 is the first after what ran before
        // (sounds an entry plays between runs fall on it).
        const int base = frames_run;
        for (int f = 0; f < n; f++) {
            sound_frame() = base + f;
            if (before) before(f);
            fx_harness::frame();
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT || code == FX_EVENT_BARRIER_HIT)
                    r.hits.push_back({f, e->word[0]});
            r.draws.push_back(fx_harness::frame_lines(base + f + 1));
            r.flash.push_back(flash_task_slot >= 0 ? 1 : 0);
            r.stage.push_back(stage_fade_level);
            if (r.end < 0 && effect_tasks.live == 0 && sequence_tasks.live == 0) r.end = f;
        }
        frames_run = base + n;
        sound_frame() = frames_run;
        for (const at &s : sound_sink())
            if (s.frame >= base) r.sounds.push_back({s.frame - base, s.value});
        return r;
    }
};

// The hits of a mask all on one frame, lowest actor first.
inline std::vector<at> hits_at(int frame, uint16_t mask) {
    std::vector<at> out;
    for (int a = 0; a < 10; a++)
        if (mask >> a & 1) out.push_back({frame, a});
    return out;
}

} // namespace limit_test
