// Where effect sounds sit left to right: a projected point by its place across the screen
// the effects project onto, an actor's sound by its last x across the battle view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "effects/enemy/dokufuki.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hakai.h"
#include "effects/enemy/kaen.h"
#include "effects/limit/voskel.h"
#include "magic/effect_log.h"

namespace {

// The pan the harness heard for the first play of `id` (-1: never played).
int heard_pan(int id) {
    const std::string head = "sound " + std::to_string(id) + " pan ";
    for (const std::string &l : fx_harness::lines())
        if (l.rfind(head, 0) == 0) return std::stoi(l.substr(head.size()));
    return -1;
}

TEST(SoundPans, APointPansAcrossTheScreenWhateverTheGeometryOffset) {
    fx_world_reset();
    static psx_matrix camera;
    psx_identity_matrix(&camera);
    camera.t[2] = 10;
    fx_world.camera = [] { return static_cast<const psx_matrix *>(&camera); };
    psx_set_geom_screen(0); // a focal length of 1
    // The battle projects about offset 0, the console about its screen's centre.
    for (int32_t offset : {0, 160}) {
        psx_set_geom_offset(offset, 0);
        const struct {
            int16_t x;
            int32_t pan;
        } cases[] = {{0, 64}, {800, 96}, {-800, 32}, {2000, 127}, {-2000, 0}};
        for (const auto &c : cases) {
            const psx_svector p = {c.x, 0, 0, 0};
            EXPECT_EQ(pan_of_point(&p), c.pan) << offset << " " << c.x;
        }
    }
    psx_set_geom_offset(0, 0);
    fx_world_reset();
}

// An actor's sound spreads its screen x over the view's width; nothing wraps past the
// middle of a wide view.
TEST(SoundPans, AnActorsSoundFollowsItsXAcrossTheView) {
    fx_harness::begin(2);
    const struct {
        int16_t x;
        int32_t pan;
    } cases[] = {{0, 0}, {320, 64}, {400, 80}, {639, 127}, {-1, 0}, {700, 127}};
    for (const auto &c : cases) {
        fx_actors[3].screen_x = c.x;
        fx_actor_sound(12, 3, 0);
        EXPECT_EQ(fx_harness::lines().back(), "sound 12 pan " + std::to_string(c.pan)) << c.x;
    }
    fx_actor_sound(13, -1, 100);
    EXPECT_EQ(fx_harness::lines().back(), "sound 13 pan 100");
    fx_harness::end();
}

// The attacks that play their opening through the actor's own pan: the acting actor at
// x 400 of a 640 view pans right of centre, wherever its feet project.
TEST(SoundPans, OpeningsPlayedAtTheActingActorTakeItsScreenPan) {
    const struct {
        const char *name;
        int32_t (*start)(uint16_t, int32_t);
        int id, frames;
    } cases[] = {
        {"DOKUFUKI", start_fx_dokufuki_2, 107, 1},
        {"HAKAI", start_fx_hakai, 390, 1},
        {"kaen", start_fx_kaen, 355, 1},
        {"VOSKEL", start_fx_voskel, 341, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<effect_log::frame_actor> sounds;
        effect_log::begin(&sounds);
        fx_view = {0, 0, 640, 332, 639, 331, 2};
        effect_log::place_target(0, -3000, 0);
        effect_log::place_target(4, 0, 3000);
        fx_actors[0].screen_x = 400;
        c.start(0x10, 0);
        effect_log::run_log r;
        effect_log::run(c.frames, &r);
        EXPECT_EQ(heard_pan(c.id), 80);
        effect_log::end();
    }
}

} // namespace
