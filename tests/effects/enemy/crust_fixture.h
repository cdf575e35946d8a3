// What the tests of the gaze, avalanche and crystal attacks share: a file set of models
// and sprite rows, the sounds the harness logged and the packets of a frame.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "effects/magic/effect_log.h"

namespace crust_fixture {

using effect_log::frame_actor;

class fixture : public effect_log::fixture {
  protected:
    std::vector<std::unique_ptr<fx_harness::fake_model>> models;
    // `model_rows` models, then sprite rows with tables of `frames` up to `table_rows`,
    // then texture-only rows up to `rows`.
    render_object *give_rows(int model_rows, int table_rows, int rows, int frames) {
        for (int row = 0; row < model_rows; row++) {
            models.push_back(std::make_unique<fx_harness::fake_model>());
            set.model(&models.back()->model);
        }
        for (int row = model_rows; row < rows; row++)
            set.sprite(fx_harness::batch(row),
                       row < table_rows ? effect_log::sprite_table(frames) : nullptr);
        return set.done();
    }
    // (frame, id) of every sound the harness logged in the run's frames, in order.
    static std::vector<frame_actor> played(int frames) {
        std::vector<frame_actor> out;
        for (int f = 0; f < frames; f++)
            for (const std::string &l : fx_harness::frame_lines(f + 1))
                if (l.rfind("sound ", 0) == 0) out.push_back({f, std::stoi(l.substr(6))});
        std::sort(out.begin(), out.end());
        return out;
    }
    // Lines of frame f that start with prefix and hold text (a packet's grey, "808080").
    static int count(int f, const char *prefix, const char *text = "") {
        int n = 0;
        for (const std::string &l : fx_harness::frame_lines(f + 1))
            n += l.rfind(prefix, 0) == 0 && l.find(text) != std::string::npos;
        return n;
    }
};

} // namespace crust_fixture
