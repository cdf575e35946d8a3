// What the magic modules' tests read of a run over the frame-log harness: the hits and
// sounds by frame, the quads and models drawn each frame, the stage level and colour each
// frame, and the frame in which the last effect task ended. Frame 0 is the first run of
// the pools; an entry's opening sound counts in frame 0.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "sound/sound.h"
#include "battle/fx/task_pool.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "shp_writer.h"

namespace effect_log {

using frame_actor = std::pair<int, int>; // (frame, actor or sound id)

struct run_log {
    std::vector<frame_actor> hits;
    std::vector<frame_actor> sounds;
    std::vector<int> quads, models;              // per frame
    std::vector<int> stage;                      // stage_fade_level after each frame
    std::vector<std::array<int, 3>> colour;      // stage_colour after each frame
    std::vector<std::vector<std::string>> lines; // the draw lines of each frame
    int end = -1;                                // the frame the last task ended in
    int sum_quads() const {
        int n = 0;
        for (int q : quads)
            n += q;
        return n;
    }
};

inline int g_frame;
inline int g_ran; // harness frames since begin
inline std::vector<frame_actor> *g_sounds;
inline void (*g_actor_sound)(int32_t id, int32_t pan); // the harness's own logger

// Fresh pools and actors, seed 1, sounds recorded by frame.
inline void begin(std::vector<frame_actor> *sounds) {
    fx_harness::begin();
    clear_effect_events();
    host_srand(1);
    g_frame = 0;
    g_ran = 0;
    g_sounds = sounds;
    effect_sound_out = [](int32_t, int32_t id, int32_t, int32_t, int32_t) {
        if (g_sounds) g_sounds->push_back({g_frame, id});
    };
    // The sounds panned by an actor count too; the harness still logs them with their pan.
    g_actor_sound = fx_world.play_sound;
    fx_world.play_sound = [](int32_t id, int32_t pan) {
        if (g_sounds) g_sounds->push_back({g_frame, id});
        if (g_actor_sound) g_actor_sound(id, pan);
    };
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
}

inline void end() {
    effect_sound_out = sound_play_multi; // the player's own, as the next case expects
    fx_world.play_sound = g_actor_sound;
    g_sounds = nullptr;
    fx_harness::end();
}

// A target at x, z whose joints j stand 100 units apart in height; hit joint 0.
inline void place_target(int a, int x, int z, int joints = 8, int size = 300) {
    fx_harness::fake_actor &f = fx_harness::actor(a);
    f.position = {int16_t(x), 0, int16_t(z), 0};
    f.size = size;
    for (int j = 0; j < 64; j++)
        f.joint_positions[j] = {int16_t(x + 10 * j), int16_t(-100 * j - 500), int16_t(z), 0};
    fx_actors[a].joint_count = int16_t(joints);
}

// Runs the pools n times; the sounds of log.sounds are those of the entry and its tasks.
inline void run(int n, run_log *r) {
    for (int f = 0; f < n; f++) {
        g_frame = int(r->quads.size());
        fx_harness::frame();
        g_ran++;
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e))
            if (code == FX_EVENT_HIT || code == FX_EVENT_BARRIER_HIT)
                r->hits.push_back({g_frame, e->word[0]});
        int quads = 0, models = 0;
        std::vector<std::string> drawn;
        for (const std::string &line : fx_harness::frame_lines(g_ran)) {
            if (line.rfind("quad", 0) == 0) quads++;
            if (line.rfind("model", 0) == 0) models++;
            if (line.rfind("quad", 0) == 0 || line.rfind("model", 0) == 0) drawn.push_back(line);
        }
        r->quads.push_back(quads);
        r->models.push_back(models);
        r->lines.push_back(drawn);
        r->stage.push_back(stage_fade_level);
        r->colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
        if (r->end < 0 && effect_tasks.live == 0) r->end = g_frame;
    }
    g_frame = int(r->quads.size());
}

// The field of a draw line after `key` up to the next space ("page 480 ..." -> 480).
inline std::string field(const std::string &line, const std::string &key) {
    const size_t at = line.find(key + " ");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 1;
    return line.substr(from, line.find(' ', from) - from);
}

// A sprite table of `frames` frames, one 16 x 16 cell each.
inline spt_record *sprite_table(int frames) {
    std::vector<shp_writer_frame> out;
    out.resize(size_t(frames));
    for (shp_writer_frame &f : out) {
        shp_writer_item cell;
        cell.x = cell.y = -8;
        cell.width = cell.height = 16;
        f.items = {cell};
    }
    return fx_harness::sprite_table(shp_table_bytes(out));
}

// The colour of a draw line: the quad's argb or the model's intensity.
inline std::string colour_of(const std::string &line) {
    return line.rfind("quad", 0) == 0 ? field(line, "argb") : field(line, "intensity");
}

// A loaded file set of the module's rows in row order: model rows and sprite rows.
struct file_set {
    std::vector<render_item> items;
    render_object object{};
    // A model row's model, a sprite row's batch and table.
    file_set &model(rsd_resource *m) {
        items.push_back({RENDER_ITEM_MODEL, m, nullptr});
        return *this;
    }
    file_set &sprite(prim_batch *batch, spt_record *table) {
        items.push_back({RENDER_ITEM_BATCH + RENDER_ITEM_BLENDED, batch, table});
        return *this;
    }
    render_object *done() {
        object.row_count = int32_t(items.size());
        object.items = items.data();
        object.key = 1;
        return &object;
    }
};

// The modules' tests: fresh pools, sounds recorded, three targets 4-6 side by side and a
// file set to fill; restart() between the cases of a table.
class fixture : public testing::Test {
  protected:
    std::vector<frame_actor> sounds;
    file_set set;
    void SetUp() override {
        sounds.clear();
        set = {};
        begin(&sounds);
        for (int a : {4, 5, 6})
            place_target(a, -1000 + 1000 * (a - 4), 3000);
    }
    void TearDown() override { end(); }
    void restart() {
        TearDown();
        SetUp();
    }
};

} // namespace effect_log
