// The actors drawn: each actor's model with its pose, colour, transparency and shadow, the
// auxiliary part (a party member's weapon, an enemy's extra part), the per-frame draw-entry
// passes and the hit joints' screen positions.
#pragma once

#include <cstdint>

struct fx_actor;

// One actor's model (nothing while console-style drawing is off). A hidden actor is still
// posed and projected.
void draw_actor_model(int32_t actor);
// The second pass of a draw entry: variant 0 the party weapon, 1 an enemy's extra part.
void draw_actor_aux(int32_t actor, int32_t variant);
// The draw entries of the party (0-2) and of the present enemies, with their status update.
void party_draw_pass(void);
void enemy_draw_pass(void);
// Both passes in the order the frame wants (enemies first while a party member hangs on
// another actor).
void actor_draw_passes(void);
// The actors whose draw entries are in pass (0 opaque, 1 semi-transparent).
void draw_actor_models(int32_t pass);
// The shadows the actors' draws of this frame placed, under the semi-transparent blend.
void draw_shadows(void);
// The extra model (actor 3) in pass.
void draw_extra_model(int32_t pass);

// The effects' view of an actor, kept beside each battle actor: filled from the actor
// before the status visuals run and read back after.
void actor_to_fx(int32_t actor, fx_actor *out);
void actor_from_fx(int32_t actor, const fx_actor *in);
// The hand-over of every actor, drawn or not: an effect's last change to an actor that is
// no longer drawn (a death animation's end) must still reach the scene.
void hand_actors_to_fx(void);
// Points the effect toolkit's world hooks at the scene.
void install_scene_fx_world(void);
