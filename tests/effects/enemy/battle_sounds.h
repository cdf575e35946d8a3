// The battle sounds the harness logged since its begin, by frame as the frame-log runs
// count them: a sound the entry played before the first frame counts in frame 0.
#pragma once

#include <string>
#include <vector>

#include "battle/fx/harness/fx_harness.h"

namespace battle_sounds {

inline std::vector<std::pair<int, int>> heard() {
    std::vector<std::pair<int, int>> out;
    int frame = 0;
    for (const std::string &l : fx_harness::lines()) {
        if (l.rfind("frame ", 0) == 0) frame = std::stoi(l.substr(6)) - 1;
        if (l.rfind("sound ", 0) == 0) out.push_back({frame, std::stoi(l.substr(6))});
    }
    return out;
}

} // namespace battle_sounds
