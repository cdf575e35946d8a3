// The enemy attacks' tests over the effect log: the battle's streamed sounds recorded by
// frame, an attacker whose joint slots name the like-numbered joints, and the quads drawn
// on one batch in a frame.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "battle/fx/fx_world.h"
#include "effects/magic/effect_log.h"

namespace attack_log {

using effect_log::frame_actor;
using effect_log::run_log;

inline std::vector<frame_actor> &streamed() {
    static std::vector<frame_actor> s;
    return s;
}

class fixture : public effect_log::fixture {
  protected:
    static constexpr int ATTACKER = 0;
    void SetUp() override {
        effect_log::fixture::SetUp();
        streamed().clear();
        fx_world.play_sound = [](int32_t id, int32_t) {
            streamed().push_back({effect_log::g_frame, id});
        };
    }
    // The attacker across from the targets, at z -3000.
    static void place_attacker(std::initializer_list<int> slots) {
        effect_log::place_target(ATTACKER, 0, -3000);
        for (int slot : slots)
            fx_harness::actor(ATTACKER).joints[slot] = uint8_t(slot);
    }
    static std::vector<std::string> batch_quads(const run_log &r, int frame, int batch) {
        std::vector<std::string> out;
        for (const std::string &l : r.lines[size_t(frame)])
            if (l.rfind("quad", 0) == 0 && effect_log::field(l, "batch") == std::to_string(batch))
                out.push_back(l);
        return out;
    }
    static int on_batch(const run_log &r, int frame, int batch) {
        return int(batch_quads(r, frame, batch).size());
    }
};

} // namespace attack_log
