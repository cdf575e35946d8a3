// Actors: wrapped moves, turn easing, collision masks and approach, model 19's sink and
// the save words of the actor save table.
#include <cstring>

#include "wm/module/wm_actor.h"
#include "wm/module/wm_world.h"
#include "wm_fixture.h"

namespace {

wm_actor *actor_at(int32_t model, int32_t x, int32_t z) {
    wm_actor *a = wm_actor_create(model);
    a->x = a->prev_x = x;
    a->z = a->prev_z = z;
    return a;
}

TEST(WorldMapActors, MovesWrapRoundTheWorldAndTurnsTakeTheShortWay) {
    wm_actors_reset();
    wm_actor *a = actor_at(0, 294906, 5);
    wm_actor_move(a, 10, -10);
    EXPECT_EQ(a->x, 4);
    EXPECT_EQ(a->z, 0x38000 - 5);
    EXPECT_TRUE(a->flags & WM_ACTOR_MOVED);
    a->flags = 0;
    wm_actor_move(a, 0, 0);
    EXPECT_FALSE(a->flags & WM_ACTOR_MOVED) << "a move of nothing is no move";
    a->facing = 4000;
    wm_actor_turn(a, 100); // 196 the short way
    EXPECT_EQ(a->facing, (4000 + 49) & 4095);
    a->facing = 100;
    wm_actor_turn(a, 4000);
    EXPECT_EQ(a->facing, 100 - 49);
}

TEST(WorldMapActors, CollisionByMasksAndApproach) {
    wm_actors_reset();
    wm_actor *a = actor_at(0, 1000, 1000);
    wm_actor *b = actor_at(0, 1200, 1000);
    EXPECT_EQ(wm_actor_collide(a, b), 2) << "overlapping but not moving closer";
    a->prev_x = 900; // it came closer this frame
    EXPECT_EQ(wm_actor_collide(a, b), 1);
    EXPECT_TRUE(wm_actor_blocked(a, nullptr));
    EXPECT_EQ(a->x, 900) << "a blocked move is undone";
    b->x = 1300;
    a->x = a->prev_x = 1000;
    EXPECT_EQ(wm_actor_collide(a, b), 0) << "300 apart small models miss";
    // Across the world's edge, and the large masks of model 10.
    a->x = a->prev_x = 200;
    wm_actor *c = actor_at(10, 0x48000 - 300, 1000);
    EXPECT_NE(wm_actor_collide(a, c), 0);
    c->model = 22;
    EXPECT_EQ(wm_actor_collide(a, c), 0) << "models 21-23 collide with nothing";
    c->model = 10;
    c->fixed_height = 1;
    EXPECT_EQ(wm_actor_collide(a, c), 0);
}

TEST(WorldMapActors, Model19SinksInWaterWhileThePlayerStands) {
    wm_actors_reset();
    wm_actor *p = actor_at(19, 0, 0);
    wm_player = 0;
    wm_sink_offset = 0;
    p->terrain = 5;
    for (int i = 0; i < 24; i++)
        wm_sink_step();
    EXPECT_EQ(wm_sink_offset, -240);
    wm_sink_step();
    EXPECT_EQ(wm_sink_offset, -250);
    wm_sink_step();
    EXPECT_EQ(wm_sink_offset, -250);
    EXPECT_EQ(wm_height_offset(5, 19), -250);
    p->flags |= WM_ACTOR_MOVED;
    wm_sink_step();
    EXPECT_EQ(wm_sink_offset, -230);
    EXPECT_EQ(wm_height_offset(1, 19), -192) << "off the water the sink resets";
    EXPECT_EQ(wm_sink_offset, 0);
    EXPECT_EQ(wm_height_offset(7, 2), -64);
    EXPECT_EQ(wm_height_offset(7, 13), -240);
}

TEST(WorldMapActors, TheSaveTableKeepsEveryModelWithASlot) {
    wm_actors_reset();
    uint8_t table[WM_SAVE_ENTRIES * 8] = {};
    // Model 34 shares slot 3 with models 3 and 6; its direction must survive.
    wm_actor *a = actor_at(34, 70000, 90000);
    a->prev_y = -300;
    a->direction = 0x7F0;
    wm_actor *b = actor_at(2, 1234, 5678);
    b->prev_y = 40;
    wm_actor *hidden = actor_at(4, 1, 1);
    hidden->hidden = 1;
    wm_actor *unsaved = actor_at(7, 9, 9);
    (void)unsaved;
    wm_actors_save(table);
    EXPECT_EQ(le32(table + 8), 0u) << "hidden actors are not saved";
    wm_actors_reset();
    wm_actor *again = wm_actor_create(34);
    EXPECT_TRUE(wm_actor_restore_position(again, table));
    EXPECT_EQ(again->x, 70000);
    EXPECT_EQ(again->z, 90000);
    EXPECT_EQ(again->y, -300);
    EXPECT_EQ(again->direction, 0x7F0);
    wm_actor *party = wm_actor_create(2);
    EXPECT_TRUE(wm_actor_restore_position(party, table));
    EXPECT_EQ(party->x, 1234);
    EXPECT_EQ(party->y, 40);
    // Model 2 must not take model 34's entry, nor 6 or 3 its slot-mate's.
    wm_actor *boat = wm_actor_create(6);
    EXPECT_FALSE(wm_actor_restore_position(boat, table));
}

} // namespace
