// The enemy attacks' tests over the limit fixture: the battle sounds (panned by actors) in
// the run's sounds, the channel sounds in a list of their own, and the world point of a
// model draw line.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "effects/limit/limit_fixture.h"
#include "sound/sound.h"

namespace attack_test {

using limit_test::at;

inline std::vector<at> *g_channel;

// One run of an entry: the mask, whether the set is given, the hits, the sounds heard (the
// run's or the channel's) and the frame the last task ends in.
struct timing_case {
    uint16_t mask;
    bool data;
    std::vector<at> hits, sounds;
    int end;
};

class attack_fixture : public limit_test::limit_fixture {
  protected:
    std::vector<at> channel; // frame, id of each sound played on a channel
    void SetUp() override {
        limit_fixture::SetUp();
        channel.clear();
        g_channel = &channel;
        fx_world.play_sound = [](int32_t id, int32_t) {
            limit_test::sound_sink().push_back({limit_test::sound_frame(), id});
        };
        sound_play_observer = [](int32_t id) {
            g_channel->push_back({limit_test::sound_frame(), id});
        };
    }
    void TearDown() override {
        sound_play_observer = nullptr;
        g_channel = nullptr;
        limit_fixture::TearDown();
    }
    // The case from a fresh start (the set given by give when the case has data), the
    // attacker actor 0, n frames: its hits, sounds (the channel's when asked) and end
    // checked; the run for the case's own checks.
    limit_test::run_log run_case(const timing_case &c, int32_t (*start)(uint16_t, int32_t),
                                 const std::function<void()> &give, bool channel_sounds = false,
                                 int n = 70) {
        TearDown();
        SetUp();
        if (c.data) give();
        start(c.mask, 0);
        limit_test::run_log r = run(n);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(channel_sounds ? channel : r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        return r;
    }
    // "model ... at (x,y,z)": the draw's translation (the camera's view in it).
    static std::array<float, 3> model_point(const std::string &line) {
        std::array<float, 3> p{};
        const size_t from = line.rfind(" at (");
        if (from != std::string::npos)
            sscanf(line.c_str() + from + 5, "%g,%g,%g", &p[0], &p[1], &p[2]);
        return p;
    }
    // The points of a frame's model draws.
    static std::vector<std::array<float, 3>> model_points(const std::vector<std::string> &lines) {
        std::vector<std::array<float, 3>> out;
        for (const std::string &l : lines)
            if (l.rfind("model", 0) == 0) out.push_back(model_point(l));
        return out;
    }
};

} // namespace attack_test
