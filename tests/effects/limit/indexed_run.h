// Runs for the modules that strike down the damage list: the fixture's run keeps only the
// plain hits, this one the indexed hits (frame, actor x 100 + entry).
#pragma once

#include <functional>
#include <vector>

#include "limit_fixture.h"

namespace limit_test {

// n frames on from the fixture's count; each(f) after every frame.
inline void run_indexed(int n, std::vector<at> *indexed,
                        const std::function<void(int)> &each = nullptr) {
    for (int f = 0; f < n; f++) {
        sound_frame() = frames_run + f;
        fx_harness::frame();
        effect_event *e = nullptr;
        while (uint32_t code = pop_effect_event(&e))
            if (code == FX_EVENT_HIT_INDEXED)
                indexed->push_back({f, e->word[0] * 100 + e->word[8]});
        if (each) each(f);
    }
    frames_run += n;
}

} // namespace limit_test
