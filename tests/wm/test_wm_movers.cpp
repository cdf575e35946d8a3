// The currents, the roamer, the wander, the looping effect, the random sequence from its
// seed, and the model tables and lights.
#include "anim_writer.h"
#include "graphics/light.h"
#include "hrc_writer.h"
#include "polygon/anm.h"
#include "support/back_ends.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_regions.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_sound.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"
#include "wm_fixture.h"

namespace {

// The actor list is emptied first, since wm_player is then set to index 0 and has to name the
// actor made here. The previous position equals the current one, so the player starts at rest.
wm_actor *player_at(int32_t x, int32_t z, int32_t model = 0) {
    wm_actors_reset();
    wm_actor *p = wm_actor_create(model);
    wm_player = 0;
    p->x = p->prev_x = x;
    p->z = p->prev_z = z;
    return p;
}

TEST(WorldMapCurrents, AFullCurrentDecaysInAHundredUpdates) {
    wm_currents_reset();
    player_at(0, 0);
    // The shift puts 100 in byte 1, so only current 1 has strength. Each update takes one off: 99
    // leave 1, and the hundredth leaves 0.
    wm_set_currents(100u << 8);
    for (int i = 0; i < 99; i++)
        wm_currents_frame();
    EXPECT_EQ(wm_currents[1].strength, 1);
    wm_currents_frame();
    EXPECT_EQ(wm_currents[1].strength, 0);
    // Bytes 0-2 the strengths, byte 3 the phase.
    wm_set_currents(0x05030201u);
    EXPECT_EQ(wm_currents[0].strength, 1);
    EXPECT_EQ(wm_currents[2].strength, 3);
    EXPECT_EQ(wm_get_currents(), 0x05030201u);
}

TEST(WorldMapCurrents, ACurrentSwirlsItsVerticesAndPushesThePlayer) {
    wm_currents_reset();
    wm_pass_reset();
    // Blocks are 8192 units wide, so this position lies in column 5, row 18, the block passed to
    // wm_current_push below.
    player_at(5 * 8192 + 4000, 18 * 8192 + 3000);
    // Every vertex starts at the same point, so a swirled one shows up as any x other than 1000.
    for (wm_float_vertex &v : wm_vertices.local)
        v = {1000.0f, 0.0f, 1000.0f};
    // Without strength nothing moves.
    wm_current_push(5, 18);
    EXPECT_EQ(wm_push_x, 0);
    EXPECT_EQ(wm_push_z, 0);
    EXPECT_EQ(wm_vertices.local[92].x, 1000.0f);
    // Byte 0 alone is set, so the current felt in block (5, 18) is current 0.
    wm_set_currents(100);
    for (int i = 0; i < 4; i++)
        wm_current_push(5, 18);
    EXPECT_NE(wm_vertices.local[92].x, 1000.0f) << "a listed vertex swirls";
    EXPECT_EQ(wm_vertices.local[0].x, 1000.0f) << "an unlisted vertex stays";
    // The OR is nonzero when either axis is pushed, so a push along one axis alone is enough to
    // pass.
    EXPECT_NE(wm_push_x | wm_push_z, 0);
    // Another block has no current.
    wm_current_push(6, 18);
    // Here the OR is zero only when both are, so the call for a block without a current must also
    // clear the push left by the calls before it.
    EXPECT_EQ(wm_push_x | wm_push_z, 0);
}

TEST(WorldMapSound, TheLoopingEffectPlaysOnceAndStopsByItsNegative) {
    wm_stop_sounds();
    // A positive number starts the effect and is returned. While it plays, the return value is its
    // negative, even when the call names another effect to stop, as -100 does. Only -203 ends it,
    // and repeating that with nothing playing still gives 0.
    EXPECT_EQ(wm_loop_effect(203), 203);
    EXPECT_EQ(wm_loop_effect(203), -203) << "the second call plays nothing";
    EXPECT_EQ(wm_loop_effect(-100), -203);
    EXPECT_EQ(wm_loop_effect(-203), 0);
    EXPECT_EQ(wm_loop_effect(-203), 0);
}

TEST(WorldMapSound, MusicSlotsByFileNumber) {
    struct row {
        int32_t file, slot, number;
    };
    const row rows[] = {{0, 1, 13}, {9, 5, 44}, {11, 1, 85}, {12, 4, 7},
                        {3, 7, 72}, {0, 6, 0},  {3, 9, 0}};
    // The file number selects the list and the slot indexes it. The last row asks for slot 9, past
    // the end, and must read as 0.
    for (const row &r : rows) {
        wm_music_choose_list(r.file);
        EXPECT_EQ(wm_music_number(r.slot), r.number) << r.file << " " << r.slot;
    }
    // Off, nothing changes; a slot past the eight is refused.
    wm_music_reset();
    // The reset leaves music off, so this request must not move the slot from 0. The same call
    // after enabling does.
    wm_play_music(2);
    EXPECT_EQ(wm_music_slot(), 0);
    wm_music_enable(1);
    wm_play_music(2);
    wm_play_music(9);
    EXPECT_EQ(wm_music_slot(), 2);
    wm_play_music(1);
    // The previous slot is 2, so the refused request for slot 9 left no trace in the history
    // either.
    EXPECT_EQ(wm_music_previous_slot(), 2);
}

TEST(WorldMapRoamer, ItStartsOnceWandersAndMeetsThePlayer) {
    wm_roamer_reset();
    wm_random_seed(3);
    wm_actor *p = player_at(WM_ROAMER_ORIGIN_X + 30000, WM_ROAMER_ORIGIN_Z + 20000);
    wm_roamer_activate();
    EXPECT_EQ(wm_roamer.trail[47].x, 7500);
    EXPECT_EQ(wm_roamer.trail[0].z, 4600);
    EXPECT_EQ(wm_roamer.heading, 1024);
    // The 1 is a marker: a second activation that refilled the trail would overwrite it with 7500.
    // The true value is put back before the movement checks.
    wm_roamer.trail[0].x = 1;
    wm_roamer_activate();
    EXPECT_EQ(wm_roamer.trail[0].x, 1) << "activation happens once";
    wm_roamer.trail[0].x = 7500;
    // Each update a step of 100 along the heading makes the next point.
    wm_roamer_frame();
    const wm_roamer_point &head = wm_roamer.trail[wm_roamer.head];
    EXPECT_EQ(wm_roamer.head, 1);
    // Angles have 4096 units to a turn, so heading 1024 is a quarter turn and the whole step of
    // 100 goes to x: 7500 becomes 7600 while z stays 4600.
    EXPECT_EQ(head.x, 7600);
    EXPECT_EQ(head.z, 4600);
    // On kind 7 it turns towards the player.
    p->terrain = 7;
    const int32_t before = wm_roamer.heading;
    wm_roamer_frame();
    EXPECT_NE(wm_roamer.heading, before);
    // Within 200 of the head it stops.
    p->x = WM_ROAMER_ORIGIN_X + wm_roamer.trail[wm_roamer.head].x + 100;
    p->z = WM_ROAMER_ORIGIN_Z + wm_roamer.trail[wm_roamer.head].z;
    wm_roamer_frame();
    EXPECT_EQ(wm_roamer.active, 0);
    // Outside its area it does not move.
    wm_roamer.active = 1;
    const int32_t at = wm_roamer.head;
    p->x = 1000;
    wm_roamer_frame();
    EXPECT_EQ(wm_roamer.head, at);
}

TEST(WorldMapRoamer, ItsTwelvePlatesShowOnReadyBlocksNearTheView) {
    wm_roamer_reset();
    wm_stream_reset();
    // The player's z decides where the trail starts: 20000 gave a start at z 4600 in the test
    // above, while 10000 gives 25400.
    player_at(WM_ROAMER_ORIGIN_X + 30000, WM_ROAMER_ORIGIN_Z + 10000);
    EXPECT_EQ(wm_draw_roamer(), 0) << "not yet active";
    wm_roamer_activate();
    // South of its line every trail point starts at (8,200, 25,400) from the area's
    // origin: block (27, 19).
    const int32_t x = WM_ROAMER_ORIGIN_X + 8200, z = WM_ROAMER_ORIGIN_Z + 25400;
    ASSERT_EQ(x >> 13, 27);
    ASSERT_EQ(z >> 13, 19);
    wm_screen_x = wm_screen_y = 0;
    wm_screen_width = 640;
    wm_screen_height = 480;
    wm_scale_f = 2.0f;
    wm_view_origin_x = x;
    wm_view_origin_z = z;
    wm_fixed_view(x, 0, z, 0, WM_VIEW_ELEVATION, WM_VIEW_DISTANCE);
    EXPECT_EQ(wm_draw_roamer(), 0) << "its block is not ready";
    // A block is marked ready by hand, without streaming: the ready list holds the index 0 into
    // blocks. One block is enough because all trail points still coincide.
    wm_stream.blocks[0].column = 27;
    wm_stream.blocks[0].row = 19;
    wm_stream.ready_blocks.item[0] = 0;
    wm_stream.ready_blocks.count = 1;
    EXPECT_EQ(wm_draw_roamer(), WM_ROAMER_QUADS);
    // Far from the view centre it is not drawn.
    wm_view_origin_x = x - 40000;
    EXPECT_EQ(wm_draw_roamer(), 0);
    wm_view_origin_x = wm_view_origin_z = 0;
    // The invented block holds no terrain, so it must not stay in the ready list for later tests.
    wm_stream_reset();
}

TEST(WorldMapSound, Sound11FlashesTheScreen) {
    wm_clear_flash();
    wm_play_ui_sound(10);
    EXPECT_EQ(wm_flash_flag, 0);
    wm_play_ui_sound(11);
    EXPECT_EQ(wm_flash_flag, 1);
    wm_clear_flash();
}

TEST(WorldMapWander, TheTargetComesFromThePlayersFacing) {
    wm_actor *p = player_at(8192, 8192);
    p->facing = 512;
    // Direction starts at 0 so that the 512 expected below must have been written by wm_wander:
    // the target 612 less the camera's 100.
    p->direction = 0;
    wm_wander_state = {0, 100, 100, 16, 0};
    wm_wander(0x1000, 0, 100);
    EXPECT_EQ(wm_wander_state.target, 612);
    // Below the threshold the player is turned to the target less the camera's angle.
    wm_wander(0, 0, 100);
    EXPECT_EQ(p->direction, 512);
}

TEST(WorldMapWander, TheDriftRunsBelowTheThreshold) {
    wm_random_seed(5);
    wm_fades_reset();
    player_at(8192, 8192);
    wm_wander_reset(0);
    EXPECT_EQ(wm_wander(0, 0, 0), 0);
    // The countdown comes from the random sequence, so the test measures the distance to the
    // threshold instead of assuming it. Each call takes one off.
    const int32_t above = wm_wander_state.countdown - wm_wander_state.threshold;
    ASSERT_GT(above, 0);
    // Held directions bring the countdown down to the threshold.
    for (int i = 0; i < above; i++)
        EXPECT_EQ(wm_wander(0x1000, 0, 0), 0);
    // At the threshold the overlays pulse; below it the camera drifts, held or not,
    // until a new cycle starts.
    const int32_t drift = wm_wander(0x1000, 0, 0);
    EXPECT_EQ(wm_fades[1].timer, 100);
    // The sign of the drift is random and only its size is fixed, so the later calls are compared
    // with this first value.
    EXPECT_EQ(std::abs(drift), 16);
    const int32_t below = wm_wander_state.countdown;
    // The loop starts at 1 because the call after it uses up the last count: with 100 left, 99
    // calls drift and the hundredth returns 0.
    for (int i = 1; i < below; i++)
        EXPECT_EQ(wm_wander(0, 0, 0), drift);
    EXPECT_EQ(wm_wander(0, 0, 0), 0) << "a new cycle";
    // A spawn above the threshold places the next model 300 ahead of the player.
    wm_wander_state = {0, 300, 100, 16, 0};
    wm_wander(0, 1, 0);
    const wm_actor *spawned = wm_actor_of_model(21);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->z, 8192 + 300);
    EXPECT_EQ(wm_wander_model(), 1);
}

// The generator as the algorithm gives it, to compare the sequence with.
std::vector<uint8_t> reference_bytes(uint32_t s, int n) {
    uint32_t word[521];
    for (int i = 0; i < 17; i++) {
        uint32_t w = 0;
        for (int k = 0; k < 32; k++) {
            // Unsigned arithmetic wraps modulo 2^32 as the generator needs. Only the top bit of
            // each step is kept, and it shifts down, so the first bit drawn ends as bit 0.
            s = s * 1566083941u + 1u;
            w = (w >> 1) | (s & 0x80000000u);
        }
        word[i] = w;
    }
    // The recurrence below would need word[-1] here, so word 16 uses its own old value. The shift
    // by 23 keeps just its low 9 bits, which makes 16 x 32 + 9 = 521 seed bits.
    word[16] = (word[16] << 23 | word[0] >> 9) ^ word[15];
    for (int i = 17; i < 521; i++)
        word[i] = (word[i - 17] << 23 | word[i - 16] >> 9) ^ word[i - 1];
    uint8_t t[521];
    for (int i = 0; i < 521; i++)
        t[i] = uint8_t(word[i]);
    auto mix = [&t] {
        // The order matters because the table is changed in place. The first 32 entries take the
        // old tail, t[489] to t[520]; the rest take entries already changed in this pass, so t[32]
        // uses the new t[0].
        for (int i = 0; i < 32; i++)
            t[i] ^= t[i + 489];
        for (int i = 32; i < 521; i++)
            t[i] ^= t[i - 32];
    };
    for (int k = 0; k < 3; k++)
        mix();
    std::vector<uint8_t> out;
    // Starting on the last entry makes the first draw run past the end, so a fourth mix happens
    // before t[0] is given out.
    int position = 520;
    while (int(out.size()) < n) {
        if (++position >= 521) {
            mix();
            position = 0;
        }
        out.push_back(t[position]);
    }
    return out;
}

TEST(WorldMapRandom, TheSequenceIsTheSeedsAcrossTheMixes) {
    for (uint32_t seed : {0u, 1u, 0x12345678u}) {
        wm_random_seed(seed);
        // 1200 bytes cross the 521-entry table twice, with mixes before bytes 0, 521 and 1042, so
        // the refill is compared as well as the seeding.
        const std::vector<uint8_t> want = reference_bytes(seed, 1200);
        for (size_t i = 0; i < want.size(); i++)
            ASSERT_EQ(wm_random_byte(), want[i]) << "seed " << seed << " byte " << i;
    }
}

TEST(WorldMapModels, ScalesAndSets) {
    EXPECT_FLOAT_EQ(wm_model_scale(440), 15.2f);
    EXPECT_FLOAT_EQ(wm_model_scale(512), 15.2f);
    // The scale is the size times 15.2 / 512, with sizes below 512 raised to it: 3500 gives
    // 103.906, while 440 gives 15.2 and not 13.06.
    EXPECT_NEAR(wm_model_scale(3500), 103.906f, 0.001f);
    struct row {
        int32_t set, position;
        const char *label;
    };
    const row rows[] = {{0, 0, "velra"},      {0, 9, "rock"},    {1, 2, "trevanor"},
                        {3, 2, "trevanor02"}, {7, 10, "sorn"},   {11, 6, "quellin"},
                        {12, 2, "snowpole"},  {9, 0, "warship"}, {10, 1, "canon"}};
    for (const row &r : rows) {
        const wm_model_row *m = wm_model_set_row(r.set, r.position);
        ASSERT_NE(m, nullptr) << r.set << " " << r.position;
        EXPECT_STREQ(m->label, r.label);
    }
    EXPECT_EQ(wm_model_set_row(0, 10), nullptr);
    EXPECT_EQ(wm_model_set_rows(1), 13);
    EXPECT_EQ(wm_player_model_row(1)->animation_count, 11);
    EXPECT_EQ(wm_player_model_row(3), nullptr);
}

TEST(WorldMapModels, TexturesAreRebuiltOnlyWhenTheirSetChanges) {
    app_record *app = back_ends::sw_app();
    ASSERT_NE(app, nullptr);
    // Both resets are needed for the count of loaded sets to start from zero, whatever earlier
    // tests left behind.
    wm_release_textures();
    wm_texture_sets_reset();
    wm_load_graphics(1, app);
    wm_load_graphics(2, app);
    // Model sets 1 and 2 share a texture set, so two loads build textures once. Set 11 uses
    // another and raises the count to 2.
    EXPECT_EQ(wm_texture_sets_loaded, 1);
    EXPECT_EQ(wm_model_set_number, 2);
    EXPECT_EQ(wm_model_count(), 13);
    wm_load_graphics(11, app);
    EXPECT_EQ(wm_texture_sets_loaded, 2);
    EXPECT_EQ(wm_texture_set, 2);
    EXPECT_EQ(wm_model_count(), 7);
    // A model whose files are missing is left empty.
    EXPECT_EQ(wm_model_set[0].skel, nullptr);
    wm_free_model_set();
    wm_release_textures();
    wm_free_lights();
}

TEST(WorldMapLights, TerrainLightModesAndTheModelLight) {
    wm_create_lights(0);
    ASSERT_NE(wm_terrain_light, nullptr);
    ASSERT_NE(wm_model_light, nullptr);
    // Directions are stored a quarter turn about x: (x, z, -y).
    const float_vector3 &d = wm_model_light->sources[1]->direction;
    EXPECT_FLOAT_EQ(d.x, -0.375f);
    // The stored y is the unturned z and the stored z is minus the unturned y. The values are
    // exact 4096ths: -1536, 1839 and -3349.
    EXPECT_FLOAT_EQ(d.y, 0.448974609375f);
    EXPECT_FLOAT_EQ(d.z, -0.817626953125f);
    EXPECT_EQ(wm_model_light->ambient_color, 0xFF404040u);
    wm_set_region_light_colour(1600, 800, 5000);
    wm_set_terrain_light_mode(2);
    // Each component is divided by 16 and capped at 255: 1600 gives 0x64, 800 gives 0x32, and 5000
    // would give 312, so it becomes 0xFF.
    EXPECT_EQ(wm_terrain_light->sources[0]->color, 0xFF6432FFu);
    // The terrain's colours follow the light.
    float colour[3], ambient[3], direction[3];
    wm_terrain_light_values(colour, ambient, direction);
    EXPECT_EQ(colour[0], 100.0f);
    EXPECT_EQ(colour[2], 255.0f);
    EXPECT_EQ(ambient[1], 64.0f);
    // The square of x is a third, as in a unit vector whose three components are equal in size.
    EXPECT_FLOAT_EQ(direction[0] * direction[0] * 3.0f, 1.0f);
    wm_set_terrain_light_mode(1);
    EXPECT_EQ(wm_terrain_light->sources[0]->color, 0xFF6E6E6Eu);
    EXPECT_FLOAT_EQ(wm_terrain_light->sources[0]->direction.y, 1.0f);
    EXPECT_FLOAT_EQ(wm_terrain_light->sources[0]->direction.x, 0.0f);
    // Mode 1 replaces the region colour with a fixed grey and turns the second source black, so
    // that source adds nothing.
    EXPECT_EQ(wm_terrain_light->sources[1]->color, 0xFF000000u);
    wm_create_lights(2);
    EXPECT_EQ(wm_model_light->sources[0]->color, 0xFFFFFFFFu);
    EXPECT_EQ(wm_terrain_light->ambient_color, 0xFF202020u);
    wm_free_lights();
    EXPECT_EQ(wm_terrain_light, nullptr);
}

} // namespace

namespace {

class WorldMapModelFiles : public wm_data_test {};

// Both frames are the same, so a check on either sees the given height. Root value 4 is the one
// that loads as move_y, and the six zeros are three angles for each of the two bones.
std::vector<uint8_t> two_frames(float height) {
    anim_writer_binary a;
    a.frame_count = 2;
    a.bone_count = 2;
    for (int f = 0; f < 2; f++) {
        anim_writer_frame frame{};
        frame.root[4] = height;
        frame.bones.assign(6, 0.0f);
        a.frames.push_back(frame);
    }
    return anim_write_binary(a);
}

TEST_F(WorldMapModelFiles, AModelLoadsItsSkeletonAndScaledAnimations) {
    const std::string hrc =
        hrc_write_text("aja", {{"body", "root", 0.0f, {}}, {"head", "body", -40.0f, {}}});
    // The second animation is missing: its entry stays empty.
    open_archive({{"aja.hrc", std::vector<uint8_t>(hrc.begin(), hrc.end())},
                  {"ASC.A", two_frames(10.0f)},
                  {"ASE.A", two_frames(2.0f)}});
    wm_load_model_set(0, nullptr);
    const wm_model &m = wm_model_set[0];
    ASSERT_NE(m.skel, nullptr);
    EXPECT_EQ(m.skel->bone_count, 2);
    // The count includes the missing animation, so the ones after it keep their index: ASE.A is
    // still entry 2.
    ASSERT_EQ(m.animation_count, 3);
    ASSERT_NE(m.animations[0], nullptr);
    EXPECT_EQ(m.animations[1], nullptr);
    ASSERT_NE(m.animations[2], nullptr);
    // The root movement is multiplied by the model's scale at load, 10 x 15.2 = 152. Frame 1 is
    // read to show that the scaling goes past the first frame.
    EXPECT_FLOAT_EQ(m.animations[0]->frame_index[1].root->move_y, 10.0f * 15.2f);
    EXPECT_FLOAT_EQ(m.scale, 15.2f);
    // The rows whose skeletons are missing are left empty.
    EXPECT_EQ(wm_model_set[1].skel, nullptr);
    // The count is that of the set's rows, not of the models that loaded, so callers must check
    // skel before using an entry.
    EXPECT_EQ(wm_model_count(), 10);
    wm_free_model_set();
    EXPECT_EQ(wm_model_set[0].skel, nullptr);
}

} // namespace
