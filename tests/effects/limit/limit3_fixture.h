// The results-driven limit modules over the frame-log harness: a damage list of the test's
// own, every event the run pushes with its code and list index, the effect sounds and the
// channel sounds by frame, the stage level and colour and the full-screen fills.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "battle/fx/fx_played.h"
#include "effects/magic/effect_log.h"
#include "sound/sound.h"

namespace limit3 {

struct event {
    int frame, code, actor, index;
    bool operator==(const event &o) const {
        return frame == o.frame && code == o.code && actor == o.actor && index == o.index;
    }
};
inline std::ostream &operator<<(std::ostream &os, const event &e) {
    return os << "{" << e.frame << ", " << e.code << ", " << e.actor << ", " << e.index << "}";
}

struct run_log {
    std::vector<event> events;
    std::vector<int> models, quads, packets, fills; // per frame; fills: full-screen quads
    std::vector<int> stage;
    std::vector<std::array<int, 3>> colour;
    std::vector<std::vector<std::string>> lines;
    int end = -1;
    int count(const std::string &part) const {
        int n = 0;
        for (const auto &f : lines)
            for (const std::string &l : f)
                n += l.find(part) != std::string::npos;
        return n;
    }
    int sum(const std::vector<int> &v) const {
        int n = 0;
        for (int x : v)
            n += x;
        return n;
    }
};

inline std::vector<effect_log::frame_actor> *g_channel_sounds;

class fixture : public effect_log::fixture {
  protected:
    uint8_t list[DAMAGE_LIST_ENTRIES];
    const uint8_t *saved_list = nullptr;
    void SetUp() override {
        effect_log::fixture::SetUp();
        saved_list = fx_played.damage_list;
        std::memset(list, 255, sizeof list);
        fx_played.damage_list = list;
        g_channel_sounds = &sounds;
        // The channel sounds the modules send straight to the sound commands.
        sound_play_observer = [](int32_t id) {
            if (g_channel_sounds) g_channel_sounds->push_back({effect_log::g_frame, id});
        };
        for (fx_actor &a : fx_actors)
            a = fx_actor{};
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        g_channel_sounds = nullptr;
        fx_played.damage_list = saved_list;
        effect_log::fixture::TearDown();
    }
    // The damage list: one entry an actor, in order.
    void results(const std::vector<int> &actors) {
        std::memset(list, 255, sizeof list);
        for (size_t i = 0; i < actors.size(); i++)
            list[i] = uint8_t(actors[i]);
    }
    void run(int n, run_log *r, const std::function<void(int)> &before = nullptr) {
        for (int f = 0; f < n; f++) {
            effect_log::g_frame = int(r->models.size());
            if (before) before(effect_log::g_frame);
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                r->events.push_back({effect_log::g_frame, int(code), e->word[0],
                                     code == FX_EVENT_HIT_INDEXED ? e->word[8] : -1});
            int models = 0, quads = 0, packets = 0, fills = 0;
            std::vector<std::string> kept;
            for (const std::string &l : fx_harness::frame_lines(effect_log::g_ran)) {
                models += l.rfind("model", 0) == 0;
                quads += l.rfind("quad", 0) == 0;
                packets += l.rfind("packet", 0) == 0;
                fills += l.rfind("packet 2a", 0) == 0;
                kept.push_back(l);
            }
            r->models.push_back(models);
            r->quads.push_back(quads);
            r->packets.push_back(packets);
            r->fills.push_back(fills);
            r->lines.push_back(kept);
            r->stage.push_back(stage_fade_level);
            r->colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            if (r->end < 0 && effect_tasks.live == 0) r->end = effect_log::g_frame;
        }
        effect_log::g_frame = int(r->models.size());
    }
};

// Hits of FX_EVENT_HIT at one frame for the actors of a mask, lowest first.
inline std::vector<event> hits_at(int frame, uint16_t mask) {
    std::vector<event> out;
    for (int a = 0; a < 10; a++)
        if (mask >> a & 1) out.push_back({frame, 4, a, -1});
    return out;
}

} // namespace limit3
