// The coverings that three enemy attacks carry as primitive models and break apart
// triangle by triangle, every level 128:
// - the petrifying gaze's stone crust in eight growth stages: a shell of 42 vertices (a
//   pole under the feet, five rings of eight, a pole over the head) whose 80 textured
//   triangles climb from the feet up, stage k holding the first 7, 14, 21, 33, 53, 65, 71
//   or 80 of them; page word 0x2e;
// - the freezing crystal: the same shell drawn out to points, all 80 triangles; page 0x2c;
// - the avalanche's snow mound: an apex, rings of 6 and 12 and a base centre (20
//   vertices), 36 triangles (the top fan, the slope, the base); page 0x2d.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t SEKIKA_STAGES = 8;
extern const int32_t sekika_stage_triangles[SEKIKA_STAGES];

// Stage k (0-7).
std::vector<uint8_t> sekika_stage_bytes(int32_t k);
std::vector<uint8_t> reito_crystal_bytes(void);
std::vector<uint8_t> nadare_mound_bytes(void);
