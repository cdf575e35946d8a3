// The limit modules that strike damage-list entries: a run over the frame-log harness
// that notes each indexed hit as (frame, entry) and its actor, with the effect log's draws,
// stage and end, over a damage list the test fills.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "battle/fx/fx_played.h"
#include "effects/magic/effect_log.h"

namespace indexed_hits {

using effect_log::frame_actor;

struct result {
    effect_log::run_log log;
    std::vector<frame_actor> indexed, actors, plain; // plain: hits without an index
};

class fixture : public effect_log::fixture {
  protected:
    uint8_t list[DAMAGE_LIST_ENTRIES];
    const uint8_t *saved_list = nullptr;
    void SetUp() override {
        effect_log::fixture::SetUp();
        saved_list = fx_played.damage_list;
        fx_played.damage_list = list;
        std::fill(std::begin(list), std::end(list), 255);
    }
    void TearDown() override {
        fx_played.damage_list = saved_list;
        effect_log::fixture::TearDown();
    }
    void give_list(const std::vector<uint8_t> &entries) {
        std::fill(std::begin(list), std::end(list), 255);
        std::copy(entries.begin(), entries.end(), list);
    }
    // Frames counted from the first run after the entry; `before(f)` runs ahead of frame f.
    result play(int frames, void (*before)(int) = nullptr) {
        result r;
        for (int f = 0; f < frames; f++) {
            effect_log::g_frame = f;
            if (before) before(f);
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e)) {
                if (code == FX_EVENT_HIT_INDEXED) {
                    r.indexed.push_back({f, e->word[8]});
                    r.actors.push_back({f, e->word[0]});
                } else if (code == FX_EVENT_HIT || code == FX_EVENT_BARRIER_HIT) {
                    r.plain.push_back({f, e->word[0]});
                }
            }
            int quads = 0, models = 0;
            std::vector<std::string> drawn;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                quads += line.rfind("quad", 0) == 0;
                models += line.rfind("model", 0) == 0;
                drawn.push_back(line);
            }
            r.log.quads.push_back(quads);
            r.log.models.push_back(models);
            r.log.lines.push_back(drawn);
            r.log.stage.push_back(stage_fade_level);
            r.log.colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            if (r.log.end < 0 && effect_tasks.live == 0) r.log.end = f;
        }
        return r;
    }
};

} // namespace indexed_hits
