// LIMIT/ORLEK over the frame-log harness: fifteen strikes, each hit naming its damage entry
// on its frame, the channel sounds, the stage's colours, its hiding and return, the white
// fill; the acting actor's dash and its place beside each struck actor; a damage list
// shorter than the strikes, a run without data and targets of no size; the wall's band and
// the full particle pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "effects/limit/orlek.h"
#include "effects/magic/effect_log.h"
#include "graphics/psxgraph.h"
#include "sound/sound.h"

namespace {

using effect_log::frame_actor;

struct indexed_hit {
    int frame, actor, entry;
    bool operator==(const indexed_hit &o) const {
        return frame == o.frame && actor == o.actor && entry == o.entry;
    }
};
std::ostream &operator<<(std::ostream &os, const indexed_hit &h) {
    return os << "{" << h.frame << ", " << h.actor << ", " << h.entry << "}";
}

std::vector<frame_actor> *g_channel_sounds;

class Orlek : public effect_log::fixture {
  protected:
    uint8_t list[DAMAGE_LIST_ENTRIES];
    const uint8_t *saved_list = nullptr;
    fx_harness::fake_model models[12];
    std::vector<frame_actor> channel;
    void SetUp() override {
        fixture::SetUp();
        saved_list = fx_played.damage_list;
        fx_played.damage_list = list;
        std::fill(std::begin(list), std::end(list), 255);
        place_actor(0, 0, -2000);
        orlek_handle = nullptr;
        channel.clear();
        g_channel_sounds = &channel;
        sound_play_observer = [](int32_t id) {
            g_channel_sounds->push_back({effect_log::g_frame, id});
        };
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        fx_played.damage_list = saved_list;
        orlek_handle = nullptr;
        stage_hide_flags = 0;
        effect_busy = 0;
        fixture::TearDown();
    }
    // The acting actor as the scene hands it to the effects.
    static void place_actor(int a, int x, int z) {
        effect_log::place_target(a, x, z);
        fx_actors[a].x = int16_t(x), fx_actors[a].y = 0, fx_actors[a].z = int16_t(z);
    }
    void give_data(int frames) {
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int i = 0; i < 3; i++)
            set.sprite(fx_harness::batch(12 + i), effect_log::sprite_table(frames));
        set.sprite(fx_harness::batch(15), nullptr);
        orlek_handle = set.done();
    }
    // Fifteen entries over the three targets in turn.
    void full_list() {
        for (int k = 0; k < 15; k++)
            list[k] = uint8_t(4 + k % 3);
    }
    struct result {
        effect_log::run_log log;
        std::vector<indexed_hit> hits;
        std::vector<std::array<int, 3>> colour; // after each frame
        std::vector<int> hidden, busy;
        std::vector<int> fill; // the grey of the frame's full-screen fill, -1 none
    };
    result play(int frames, const std::function<void(int)> &after = nullptr) {
        result r;
        for (int f = 0; f < frames; f++) {
            effect_log::g_frame = f;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT_INDEXED) r.hits.push_back({f, e->word[0], e->word[8]});
            int grey = -1;
            int models_drawn = 0, quads = 0;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                // The fill's quad covers the battle view from (0,0).
                if (line.rfind("packet 2a (0,0 ", 0) == 0)
                    grey = std::stoi(line.substr(15, 2), 0, 16);
                models_drawn += line.rfind("model", 0) == 0;
                quads += line.rfind("quad", 0) == 0;
            }
            r.fill.push_back(grey);
            r.log.models.push_back(models_drawn);
            r.log.quads.push_back(quads);
            r.colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            r.hidden.push_back(stage_hide_flags & 7);
            r.busy.push_back(effect_busy);
            r.log.stage.push_back(stage_fade_level);
            if (r.log.end < 0 && effect_tasks.live == 0 && sequence_tasks.live == 0) r.log.end = f;
            if (after) after(f);
        }
        return r;
    }
};

constexpr int HIT_FRAMES[15] = {75,  80,  86,  95,  101, 107, 115, 121,
                                126, 132, 141, 147, 153, 161, 243};

TEST_F(Orlek, EachStrikeHitsItsDamageEntryOnItsFrameWithItsSoundsAndStageColour) {
    full_list();
    give_data(4);
    EXPECT_EQ(start_fx_orlek(0x70, 0), 0);
    const result r = play(300);
    std::vector<indexed_hit> want;
    for (int k = 0; k < 15; k++)
        want.push_back({HIT_FRAMES[k], 4 + k % 3, k});
    EXPECT_EQ(r.hits, want);
    std::vector<frame_actor> sounds = {{0, 654}, {20, 392}, {69, 26}};
    for (int k = 0; k < 14; k++) {
        sounds.push_back({HIT_FRAMES[k], 316});
        sounds.push_back({HIT_FRAMES[k], 27});
    }
    sounds.insert(sounds.end(), {{171, 48}, {185, 577}, {219, 393}, {243, 645}, {243, 554}});
    EXPECT_EQ(channel, sounds);
    // The main task's 280 runs; every other task is gone by then.
    EXPECT_EQ(r.log.end, 279);
    EXPECT_EQ(r.busy[278], 1);
    EXPECT_EQ(r.busy[279], 0);
    // Dark red over ten frames, a colour of each of the first thirteen hits, hidden from the
    // fourteenth to frame 265, then full brightness.
    EXPECT_EQ((r.colour[0]), (std::array<int, 3>{96, 0, 0}));
    // (The ramp's 16.16 steps stop one short of 4096.)
    EXPECT_EQ(r.log.stage[10], 4095);
    const std::array<int, 3> tints[13] = {{32, 96, 96}, {96, 96, 16}, {96, 16, 96}, {96, 64, 8},
                                          {32, 32, 96}, {32, 96, 32}, {64, 16, 32}, {32, 64, 16},
                                          {32, 16, 64}, {32, 16, 8},  {8, 32, 16},  {8, 16, 32},
                                          {16, 0, 8}};
    for (int k = 0; k < 13; k++)
        EXPECT_EQ(r.colour[HIT_FRAMES[k]], tints[k]) << k;
    EXPECT_EQ(r.colour[299], tints[12]);
    EXPECT_EQ(r.hidden[160], 0);
    EXPECT_EQ(r.hidden[161], 7);
    EXPECT_EQ(r.hidden[264], 7);
    EXPECT_EQ(r.hidden[265], 0);
    EXPECT_EQ(r.log.stage[264], 4095);
    EXPECT_EQ(r.log.stage[265], 0);
    // The white fill from frame 250: its twenty runs.
    const std::vector<int> fill(r.fill.begin() + 250, r.fill.begin() + 270);
    EXPECT_EQ(fill, (std::vector<int>{0,   0,   59,  118, 173, 224, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 228, 177, 122}));
    EXPECT_EQ(r.fill[249], -1);
    EXPECT_EQ(r.fill[270], -1);
    // The actor's animation holds from 18 to 60, from 185 to 235 and from 245 to 270.
    EXPECT_EQ(fx_actors[0].draw_flags & 3, 0u);
}

TEST_F(Orlek, TheActorDashesAtTheFirstEntryAndStrikesBesideEachOnItsSide) {
    struct {
        const char *name;
        int target_z;
        int facing;
        int side; // the actor's z minus the target's after a strike
    } cases[] = {
        {"target beyond the actor", 3000, 2048, -1800},
        {"target behind the actor", -5000, 0, 1800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        place_actor(0, 0, -2000);
        effect_log::place_target(4, -1000, c.target_z);
        list[0] = 4;
        give_data(4);
        start_fx_orlek(0x10, 0);
        std::vector<std::array<int, 3>> place;
        play(76, [&](int) {
            place.push_back({fx_actors[0].x, fx_actors[0].z, fx_actors[0].facing});
        });
        // Three steps of a quarter of the way to 1800 short of the target, on this side.
        const int end_z = c.target_z + (-2000 > c.target_z ? 1800 : -1800);
        EXPECT_EQ(place[68][0], 0);
        EXPECT_EQ(place[71][0], 3 * (-1000 / 4));
        EXPECT_EQ(place[71][1], -2000 + 3 * ((end_z + 2000) / 4));
        // Strike 0 at frame 74: beside the target, turned to face it.
        EXPECT_EQ((place[74]), (std::array<int, 3>{-1000, c.target_z + c.side, c.facing}));
        EXPECT_EQ(fx_actors[0].y, 0);
    }
}

TEST_F(Orlek, StrikesPastTheEndOfTheDamageListAreLeftOut) {
    struct {
        const char *name;
        int entries;
        bool data;
        int size;
    } cases[] = {
        {"three entries", 3, true, 300},
        {"an empty list", 0, true, 300},
        {"no data set, targets of no size", 15, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        place_actor(0, 0, -2000);
        for (int a : {4, 5, 6})
            effect_log::place_target(a, -1000 + 1000 * (a - 4), 3000, 8, c.size);
        for (int k = 0; k < c.entries; k++)
            list[k] = uint8_t(4 + k % 3);
        if (c.data) give_data(4);
        start_fx_orlek(0x70, 0);
        std::vector<std::array<int, 2>> place;
        const result r = play(300, [&](int) { place.push_back({fx_actors[0].x, fx_actors[0].z}); });
        std::vector<indexed_hit> want;
        for (int k = 0; k < c.entries; k++)
            want.push_back({HIT_FRAMES[k], 4 + k % 3, k});
        EXPECT_EQ(r.hits, want);
        // The sprites of a run without tables end at once: nothing outlives the timeline.
        EXPECT_EQ(r.log.end, 279);
        EXPECT_EQ(effect_tasks.live, 0);
        if (c.entries == 0) {
            EXPECT_EQ((place[299]), (std::array<int, 2>{0, -2000})); // no dash, no strike
        } else if (c.entries == 3) {
            EXPECT_EQ(place[299], place[HIT_FRAMES[2]]); // where strike 2 left it
            EXPECT_EQ(r.hidden[200], 0);                 // strike 13 never hides the stage
        }
        // Each of the first fourteen hits sounds 316 on channel 1.
        const long hit_sounds = std::count_if(channel.begin(), channel.end(),
                                              [](const frame_actor &s) { return s.second == 316; });
        EXPECT_EQ(hit_sounds, std::min(c.entries, 14));
    }
}

TEST_F(Orlek, TheWallsLastQuadClosesTheTextureAt255) {
    psx_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    m.t[2] = 5000;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    psx_update_transform();
    fx_harness::clear();
    orlek_draw_wall(100);
    const std::vector<std::string> lines = fx_harness::pending();
    ASSERT_EQ(lines.size(), 32u);
    for (const std::string &line : lines)
        EXPECT_EQ(line.rfind("packet 2e", 0), 0u) << line;
    EXPECT_NE(lines[0].find("646464 uv 0,128) ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" uv 8,128)"), std::string::npos) << lines[0];
    const std::string &last = lines[31];
    for (const char *uv : {" uv 248,128)", " uv 255,128)", " uv 248,255)", " uv 255,255)"})
        EXPECT_NE(last.find(uv), std::string::npos) << uv << " in " << last;
}

TEST_F(Orlek, AFullParticlePoolSoundsAndStartsRecordZeroAgain) {
    fx_harness::clear();
    orlek_particles_clear();
    for (int i = 0; i < ORLEK_PARTICLES; i++)
        ASSERT_EQ(orlek_particle_alloc(), i);
    orlek_particles[0].counter = 5;
    EXPECT_EQ(orlek_particle_alloc(), 0);
    EXPECT_EQ(orlek_particles[0].state, 1);
    EXPECT_EQ(orlek_particles[0].counter, 0);
    const std::vector<std::string> lines = fx_harness::pending();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("sound 6 pan 64")), 1);
}

} // namespace
