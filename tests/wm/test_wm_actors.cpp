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

// One frame of the player's ground: the frame start, then a step of dx onto ground of
// the given height and terrain kind.
int32_t ground_frame(wm_actor *p, int32_t dx, int32_t ground, uint16_t kind) {
    wm_actor_frame_start(p);
    wm_player_set_ground(p->x + dx, ground, p->z, 0, kind);
    return p->y;
}

TEST(WorldMapActors, OffTheSandTheHeightEasesUpInDoublingSteps) {
    wm_actors_reset();
    wm_actor *p = actor_at(0, 1000, 1000);
    wm_player = 0;
    EXPECT_EQ(ground_frame(p, 60, 400, 1), 208) << "sand lies 192 below its ground";
    // Onto grass at the same ground: the 192 up is taken in steps of 1, 2, 4 ... until
    // the rest is no more than the step.
    const int32_t expected[] = {208, 209, 211, 215, 223, 239, 271, 335, 400, 400};
    for (int32_t e : expected)
        EXPECT_EQ(ground_frame(p, 60, 400, 0), e);
    EXPECT_EQ(wm_shoreline_step, 0);
    // A rise within 50 is taken at once, standing still holds a running step's height,
    // and a change against the step ends it.
    EXPECT_EQ(ground_frame(p, 60, 440, 0), 440);
    EXPECT_EQ(ground_frame(p, 60, 600, 0), 440);
    EXPECT_EQ(wm_shoreline_step, 1);
    EXPECT_EQ(ground_frame(p, 0, 700, 0), 440) << "no move, no step";
    EXPECT_EQ(ground_frame(p, 60, 300, 0), 440);
    EXPECT_EQ(wm_shoreline_step, 0);
    // With fixed height (or once the counter has run out) the ground is not eased.
    p->fixed_height = 1;
    p->y = 900;
    EXPECT_EQ(ground_frame(p, 60, 100, 0), 900);
    EXPECT_EQ(wm_shoreline_counter, 0);
    p->fixed_height = 0;
    EXPECT_EQ(ground_frame(p, 60, 100, 0), 100);
}

TEST(WorldMapActors, ActorsInADrawnBlockStandOnItsGround) {
    // One block (3, 4) of two triangles sloping up along +x: height = x / 8.
    wm_block_vertex v[4] = {
        {0, 0, 0, 0}, {8191, 1023, 0, 0}, {0, 0, 8191, 0}, {8191, 1023, 8191, 0}};
    wm_block_triangle t[2] = {{{0, 1, 2}, 0, {}, 0}, {{1, 3, 2}, 9, {}, 0}};
    wm_block b{};
    b.vertices = v;
    b.triangles = t;
    b.vertex_count = 4;
    b.triangle_count = 2;
    b.column = 3;
    b.row = 4;
    wm_float_vertex f[4];
    wm_block_float_vertices(&b, f);
    wm_actors_reset();
    const int32_t x0 = 3 * 8192, z0 = 4 * 8192;
    wm_actor *player = actor_at(0, x0 + 4000, z0 + 100);
    wm_player = 0;
    wm_actor *follower = actor_at(41, x0 + 800, z0 + 4000);
    wm_actor *sunk = actor_at(8, x0 + 8000, z0 + 7000);
    wm_actor *flying = actor_at(42, x0 + 800, z0 + 800);
    flying->fixed_height = 1;
    flying->y = 3000;
    wm_actor *elsewhere = actor_at(41, x0 + 9000, z0 + 100);
    wm_place_actors_on_block(&b, f);
    EXPECT_NEAR(follower->y, 100, 1);
    EXPECT_EQ(follower->terrain, 0);
    EXPECT_TRUE(follower->flags & WM_ACTOR_ON_READY);
    EXPECT_EQ(sunk->terrain, 9);
    EXPECT_NEAR(sunk->y, 1000 - 15, 2) << "model 8 stands 15 lower";
    EXPECT_EQ(flying->y, 3000);
    EXPECT_TRUE(flying->flags & WM_ACTOR_ON_READY);
    EXPECT_EQ(player->y, 0) << "the player's ground is the terrain pass's";
    EXPECT_FALSE(elsewhere->flags & WM_ACTOR_ON_READY);
    // The next frame starts unplaced.
    wm_actor_frame_start(follower);
    EXPECT_FALSE(follower->flags & WM_ACTOR_ON_READY);
    // When the block's data goes, no cache keeps a triangle of it.
    ASSERT_NE(follower->cache.entry[0].triangle, nullptr);
    follower->cache.entry[1] = {&t[0], 3, 5};
    wm_forget_block_triangles(3, 4);
    for (const wm_actor *a : {follower, sunk})
        for (const wm_triangle_cache_entry &e : a->cache.entry)
            EXPECT_FALSE(e.triangle && e.column == 3 && e.row == 4);
    EXPECT_NE(follower->cache.entry[1].triangle, nullptr) << "another block's entry stays";
}

TEST(WorldMapActors, TerrainEventsByModelAndHeight) {
    std::vector<uint8_t> file;
    wm_load_script(&file, "script event 12 12 0\n  return\n");
    wm_actor *p = actor_at(0, 12 * 8192 + 100, 12 * 8192 + 100);
    wm_player = 0;
    auto requested = [&](uint16_t terrain) {
        wm_system_actor.script = {};
        p->terrain = terrain;
        wm_terrain_event_check();
        return wm_system_actor.script.pc != 0;
    };
    constexpr uint16_t ENTRY = 3 << 5, NONE = 0, WALL = 7 << 5;
    EXPECT_TRUE(requested(ENTRY));
    EXPECT_FALSE(requested(ENTRY)) << "once until the code changes";
    EXPECT_FALSE(requested(NONE));
    p->fixed_height = 1;
    EXPECT_FALSE(requested(ENTRY)) << "not while flying";
    // The diver meets events within 500 of its ground, fixed height or not.
    p->model = 13;
    p->ground_height = -4000;
    p->y = -3600;
    EXPECT_TRUE(requested(ENTRY));
    EXPECT_FALSE(requested(NONE));
    p->y = -3500;
    EXPECT_FALSE(requested(ENTRY));
    // Code 7 is a wall for everyone but the diver.
    p->model = 0;
    p->fixed_height = 0;
    p->prev_x = p->x - 60;
    const int32_t x = p->x;
    requested(WALL);
    EXPECT_EQ(p->x, x - 60);
}

TEST(WorldMapActors, Model3CarriesTheRiderUnlessTheStageCarriesItsOwn) {
    wm_actors_reset();
    wm_carried_model_flag = 0;
    wm_actor *flyer = wm_actor_create(3);
    ASSERT_NE(flyer, nullptr);
    ASSERT_EQ(flyer->carried, &wm_rider);
    EXPECT_EQ(wm_rider.model, 9);
    EXPECT_EQ(wm_actor_count, 1) << "the rider is outside the list";
    // It never leaves its carrier for the list, and freeing the carrier leaves it be.
    wm_scripts.current = flyer;
    wm_dismount(0);
    EXPECT_EQ(flyer->carried, &wm_rider);
    EXPECT_EQ(wm_actor_count, 1);
    wm_actor_remove(flyer);
    EXPECT_EQ(wm_rider.model, 9);
    EXPECT_EQ(wm_rider.in_use, 1);
    // Other models, and model 3 at stages that carry their own, carry nothing.
    EXPECT_EQ(wm_actor_create(4)->carried, nullptr);
    wm_carried_model_flag = 1;
    EXPECT_EQ(wm_actor_create(3)->carried, nullptr);
    wm_carried_model_flag = 0;
    wm_actors_reset();
}

} // namespace
