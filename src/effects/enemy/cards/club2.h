// SPECIAL/CLUB2 (enemy attack 53): the card trick, then the stage goes dark and a storm
// brews above the attacker: a spinning orb, shell and halo, ten lightning bolts down to the
// ground around the first target, rocks flung from the same point that burst where they
// land, and sparks all over the target, which is hit at the end.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module club2_cards;
// The turn that faces the bolts toward the camera across the ground, rebuilt every frame
// of the storm.
extern psx_matrix club2_facing;
void load_fx_club2(void);
int32_t start_fx_club2(uint16_t mask, int32_t actor);
// The stage level of the wait task's frame.
int16_t club2_stage_level(int32_t frame);
void fx_club2_wait(int32_t slot);
void fx_club2_storm(int32_t slot);
void fx_club2_orb(int32_t slot);
void fx_club2_shell(int32_t slot);
void fx_club2_halo(int32_t slot);
void fx_club2_bolt(int32_t slot);
void fx_club2_bolt_2(int32_t slot);
void fx_club2_spark(int32_t slot);
void fx_club2_rock(int32_t slot);
void fx_club2_blast(int32_t slot);
