// What the tests of the effects around the extra model read besides effect_log's run:
// the extra model's events by frame, its height after each frame, the indexed hits, and
// the packets drawn (among each frame's lines).
#pragma once

#include <vector>

#include "effect_log.h"

namespace extra_log {

struct run {
    effect_log::run_log log;
    std::vector<std::pair<int, uint32_t>> events; // (frame, code) of extra model events
    std::vector<int> hits;                        // frames of the hits
    std::vector<std::array<int, 3>> indexed;      // (frame, actor, hit index) of indexed hits
    std::vector<int> extra_y;                     // actor 3's y after each frame
};

// n frames as effect_log::run runs them, one at a time, taking the extra model's events
// out of the ring before it reads the hits.
inline void frames(int n, run *r) {
    for (int f = 0; f < n; f++) {
        const int frame = int(r->log.quads.size());
        effect_log::g_frame = frame;
        fx_harness::frame();
        effect_log::g_ran++;
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e)) {
            if (code == FX_EVENT_EXTRA_ENTER || code == FX_EVENT_EXTRA_LEAVE)
                r->events.push_back({frame, code});
            if (code == FX_EVENT_HIT_INDEXED) r->indexed.push_back({frame, e->word[0], e->word[8]});
            if (code == FX_EVENT_HIT || code == FX_EVENT_BARRIER_HIT) {
                r->log.hits.push_back({frame, e->word[0]});
                r->hits.push_back(frame);
            }
        }
        int quads = 0, models = 0;
        std::vector<std::string> drawn;
        for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
            if (line.rfind("quad", 0) == 0) quads++;
            if (line.rfind("model", 0) == 0) models++;
            if (line.rfind("quad", 0) == 0 || line.rfind("model", 0) == 0 ||
                line.rfind("packet", 0) == 0)
                drawn.push_back(line);
        }
        r->log.quads.push_back(quads);
        r->log.models.push_back(models);
        r->log.lines.push_back(drawn);
        r->log.stage.push_back(stage_fade_level);
        r->log.colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
        if (r->log.end < 0 && effect_tasks.live == 0) r->log.end = frame;
        r->extra_y.push_back(fx_actors[3].y);
    }
}

} // namespace extra_log
