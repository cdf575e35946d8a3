// What the summon modules' tests read of a run besides the effect log: the creature's
// enter and leave events, the camera the players write, and every draw line of a frame;
// the camera is still (the identity), so a drawn point is the effect's battle point.
#pragma once

#include <string>
#include <vector>

#include "../magic/effect_log.h"
#include "effects/frame/camera_player.h"

namespace summon_log {

struct creature_event {
    int frame;
    uint32_t code;
    int x, y, z, facing;
    bool operator==(const creature_event &) const = default;
};

inline const psx_matrix IDENTITY = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};

class fixture : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    std::vector<creature_event> creature;
    std::vector<psx_svector> eyes, focuses;
    void SetUp() override {
        effect_log::fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        fx_harness::camera() = IDENTITY;
        stage_hide_flags = 0;
        fx_actors[3] = {};
        creature.clear();
        eyes.clear();
        focuses.clear();
    }
    void TearDown() override {
        camera_script_out = {};
        stage_hide_flags = 0;
        effect_log::fixture::TearDown();
    }
    // What a test keeps of each frame besides the log (whose last frame is this one).
    virtual void after_frame(const effect_log::run_log &) {}
    // Runs n frames: hits and creature events by frame, quads, every draw line, the stage.
    void play(int n, effect_log::run_log *r) {
        for (int f = 0; f < n; f++) {
            const int frame = int(r->quads.size());
            effect_log::g_frame = frame;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e)) {
                if (code == FX_EVENT_HIT) r->hits.push_back({frame, e->word[0]});
                if (code == FX_EVENT_EXTRA_ENTER || code == FX_EVENT_EXTRA_LEAVE)
                    creature.push_back(
                        {frame, code, e->word[2], e->word[3], e->word[4], e->word[8]});
            }
            int quads = 0;
            std::vector<std::string> drawn;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                quads += line.rfind("quad", 0) == 0;
                drawn.push_back(line);
            }
            r->quads.push_back(quads);
            r->lines.push_back(drawn);
            r->stage.push_back(stage_fade_level);
            r->colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            eyes.push_back(eye);
            focuses.push_back(focus);
            after_frame(*r);
            if (r->end < 0 && effect_tasks.live == 0) r->end = frame;
        }
    }
    // The frame's draw lines that begin with head.
    static int count(const effect_log::run_log &r, int frame, const std::string &head) {
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += l.rfind(head, 0) == 0;
        return n;
    }
    // The frame's model lines drawn at the point.
    static int models_at(const effect_log::run_log &r, int frame, int x, int y, int z) {
        char want[64];
        snprintf(want, sizeof want, " at (%d,%d,%d)", x, y, z);
        int n = 0;
        for (const std::string &l : r.lines[size_t(frame)])
            n += l.rfind("model", 0) == 0 && l.find(want) != std::string::npos;
        return n;
    }
    // The first script for script_a, else the second: a seed whose first draw picks it.
    static void seed_for(bool script_a) {
        for (uint32_t seed = 1;; seed++) {
            host_srand(seed);
            if (((host_rand() & 0x100) != 0) == script_a) {
                host_srand(seed);
                return;
            }
        }
    }
};

} // namespace summon_log
