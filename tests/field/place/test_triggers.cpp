// The map information section, the line tests of the player's step (gateways, door
// triggers, script trigger lines) and the talk check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/event_sound.h"
#include "field/triggers.h"
#include "sound/sound.h"
#include "map_info_writer.h"
#include "support/capture.h"

namespace {

// Actor positions are stored in 1/4096 of the unit that line ends and radii are given in, so -5
// becomes -20480 in an actor.
constexpr int32_t UNIT = 4096;

struct sound_call {
    int32_t code, pan, id;
};
std::vector<sound_call> &sounds() {
    static std::vector<sound_call> calls;
    return calls;
}
int record_sound(int32_t code, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
    sounds().push_back({code, a, b});
    return 1;
}

// Actor 0 is the player. The step checks take the player at its present position and the next
// position of the step: nearness is judged from the first, crossing from both. Flags and requests
// stay set between calls, so a test clears those it wants to see again.
class Place : public ::testing::Test {
  protected:
    void SetUp() override {
        field_request = field_request_record{};
        for (field_actor_state &a : field_actors)
            a = field_actor_state{};
        for (trigger_line &line : trigger_lines)
            line = trigger_line{};
        trigger_line_count = 0;
        map_info_clear(&field_map_info);
        current_map_id = 0;
        field_request.actor_count = 4;
        player().collision_radius = 10;
        sounds().clear();
        event_sound_entry = record_sound;
    }
    // The entry is a global pointer; left on the recorder, it would catch the sounds of later
    // tests.
    void TearDown() override { event_sound_entry = SoundAccessSection; }

    field_actor_state &player() { return field_actors[0]; }
    void place(field_actor_state &a, int32_t x, int32_t y, int32_t z = 0) {
        a.x = x * UNIT;
        a.y = y * UNIT;
        a.z = z * UNIT;
    }
    static psx_vector to(int32_t x, int32_t y) { return psx_vector{x * UNIT, y * UNIT, 0}; }
    void press_action() {
        // A bit held now and absent from the previous sample makes a new press. Both words have to
        // be set, as a bit left in the previous one turns it into a button merely held.
        field_request.pad_window[PAD_HELD] = 0x20;
        field_request.pad_window[PAD_PREVIOUS] = 0;
    }
};

// A line along y through x = 0, from y -50 to 50.
void vertical_line(int16_t a[3], int16_t b[3]) {
    // The order of the ends gives the line its sides: with y going up from a to b, x < 0 is the
    // positive side. Swapping the ends would turn round the tests that depend on a side.
    a[0] = 0, a[1] = -50, a[2] = 0;
    b[0] = 0, b[1] = 50, b[2] = 0;
}

// Distances are squared: 5 beside the line gives 25. For y 20 the nearest point lies 70/100 along,
// cut to 179/256; 179 * 100 / 256 is 69, so its y is -50 + 69 = 19. That leaves 3, 1 and 4 on the
// axes, and 9 + 1 + 16 = 26.
TEST(SegmentDistance, NearestPointInsideTheSegmentOnly) {
    const int16_t a[3] = {0, -50, 0}, b[3] = {0, 50, 0};
    struct row {
        int32_t p[3];
        int32_t distance;
        int32_t m[2];
    } rows[] = {
        {{-5, 0, 0}, 25, {0, 0}},   // beside the middle
        {{3, 20, 4}, 26, {0, 19}},  // height counts; the point is found in 1/256 steps
        {{-5, 60, 0}, -1, {0, 0}},  // beyond an end: never near
        {{0, -50, 0}, 0, {0, -50}}, // on an end
    };
    for (const row &r : rows) {
        int32_t m[3];
        EXPECT_EQ(segment_distance(a, b, r.p, m), r.distance) << r.p[0] << "," << r.p[1];
        if (r.distance >= 0) {
            EXPECT_EQ(m[0], r.m[0]);
            EXPECT_EQ(m[1], r.m[1]);
        }
    }
    // A line whose ends coincide has no direction: it is never near.
    const int16_t point[3] = {7, 7, 7};
    const int32_t at[3] = {7, 7, 7};
    int32_t m[3];
    EXPECT_EQ(segment_distance(point, point, at, m), -1);
}

TEST(SegmentDistance, SideTestCountsZeroAsItsOwnSide) {
    int16_t a[3], b[3];
    vertical_line(a, b);
    // The sides compare as positive, zero or negative. Left to right differs, and so does on to
    // right, but on to on_too is zero twice, so walking along the line crosses nothing.
    const int32_t left[3] = {-5, 0, 0}, right[3] = {5, 0, 0}, on[3] = {0, 0, 0},
                  on_too[3] = {0, 9, 0};
    EXPECT_EQ(step_crosses(a, b, left, right), 1);
    EXPECT_EQ(step_crosses(a, b, on, right), 1);
    EXPECT_EQ(step_crosses(a, b, on, on_too), 0);
    EXPECT_EQ(step_crosses(a, b, left, left), 0);
}

TEST_F(Place, GatewayIsTakenOnlyWhenTheStepCrossesItNearby) {
    gateway &g = field_map_info.gateways[3];
    vertical_line(g.end1, g.end2);
    g.dest_map = 77;
    g.dest_x = -12;
    g.dest_y = 34;
    g.dest_triangle = 5;
    g.dest_direction = 0x40;

    struct row {
        int32_t from_x, from_y, to_x, to_y;
        bool taken;
    } rows[] = {
        {-5, 0, 5, 0, true},    // across, within the radius
        {0, 0, 5, 0, true},     // stepping off the line crosses it
        {0, 0, 0, 5, false},    // along the line
        {-20, 0, 20, 0, false}, // too far from the line
        {-5, 60, 5, 60, false}, // past its end
        {-5, 0, -2, 0, false},  // near, but stays on its side
    };
    for (const row &r : rows) {
        // The request outlives the check, so it is cleared for each row; otherwise the first taken
        // row would make the later ones look taken.
        field_request.reason = REASON_NONE;
        place(player(), r.from_x, r.from_y);
        psx_vector n = to(r.to_x, r.to_y);
        check_gateways(&player(), &n);
        EXPECT_EQ(field_request.reason == REASON_MAP_JUMP, r.taken) << r.from_x << "," << r.from_y;
    }
    place(player(), -5, 0);
    psx_vector n = to(5, 0);
    check_gateways(&player(), &n);
    EXPECT_EQ(field_request.parameter, 77);
    EXPECT_EQ(field_request.dest_x, -12);
    EXPECT_EQ(field_request.dest_y, 34);
    EXPECT_EQ(field_request.dest_triangle, 5);
    EXPECT_EQ(field_request.dest_direction, 0x40);

    // An empty slot is never taken.
    field_request.reason = REASON_NONE;
    g.dest_map = GATEWAY_UNUSED;
    check_gateways(&player(), &n);
    EXPECT_EQ(field_request.reason, REASON_NONE);
}

TEST(DoorBits, SetAndClearReportAChange) {
    field_request = field_request_record{};
    map_trigger t{};
    t.door_byte = 5;
    t.door_bit = 3;
    // Bit 3 of byte 5 is mask 0x08. The result is 1 only when the bit changed, so asking again for
    // a set bit returns 0.
    EXPECT_EQ(door_bit_op(&t, 0), 1);
    EXPECT_EQ(field_request.layer_bits[5], 0x08);
    EXPECT_EQ(door_bit_op(&t, 4), 0); // already set
    EXPECT_EQ(door_bit_op(&t, 3), 1);
    EXPECT_EQ(field_request.layer_bits[5], 0);
    EXPECT_EQ(door_bit_op(&t, 5), 0);
    EXPECT_EQ(door_bit_op(&t, 6), 0);
    // A door byte past the 64 layer bytes changes nothing.
    t.door_byte = 64;
    EXPECT_EQ(door_bit_op(&t, 0), 0);
}

TEST_F(Place, DoorOfKindTwoSoundsOnTouchAndOnLeaving) {
    map_trigger &t = field_map_info.triggers[0];
    vertical_line(t.end1, t.end2);
    t.door_byte = 2;
    t.door_bit = 1;
    t.kind = 2;
    t.sound = 1;
    player().move_direction = 64; // toward +x, at the line
    place(player(), -5, 0);
    psx_vector n = to(-4, 0);

    check_map_triggers(&player(), &n);
    EXPECT_EQ(field_request.layer_bits[2], 0x02);
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].code, 32);
    EXPECT_EQ(sounds()[0].pan, 64);
    EXPECT_EQ(sounds()[0].id, 54);

    check_map_triggers(&player(), &n); // touching again: the bit is set already
    EXPECT_EQ(sounds().size(), 1u);

    // 30 is beyond the radius 10, so the door counts as left: the bit goes back and the second
    // sound plays. The next position n still lies near the line, which shows that the present one
    // decides.
    place(player(), -30, 0);
    check_map_triggers(&player(), &n);
    EXPECT_EQ(field_request.layer_bits[2], 0);
    EXPECT_EQ(sounds().size(), 2u);
}

TEST_F(Place, DoorIgnoresALineBehindThePlayer) {
    map_trigger &t = field_map_info.triggers[0];
    vertical_line(t.end1, t.end2);
    t.door_byte = 0;
    t.kind = 0;
    player().move_direction = 192; // walking away from the line
    place(player(), -5, 0);
    psx_vector n = to(-6, 0);
    check_map_triggers(&player(), &n);
    EXPECT_EQ(field_request.layer_bits[0], 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(Place, DoorsOfKindsFourAndFiveLeaveOnlyOnTheNonPositiveSide) {
    map_trigger &t = field_map_info.triggers[1];
    vertical_line(t.end1, t.end2);
    t.door_byte = 1;
    t.door_bit = 0;
    t.kind = 4;
    t.sound = 3;
    psx_vector n = to(0, 0);
    field_request.layer_bits[1] = 1;
    place(player(), -30, 0); // x < 0 is the positive side of this line
    check_map_triggers(&player(), &n);
    EXPECT_EQ(field_request.layer_bits[1], 1);
    // Both spots are 30 away and differ only in side. At x 30 the side is negative, so the bit is
    // cleared with a sound, id 298 for sound number 3.
    place(player(), 30, 0);
    check_map_triggers(&player(), &n);
    EXPECT_EQ(field_request.layer_bits[1], 0);
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].id, 298);
}

TEST_F(Place, InitDoorBitsByKind) {
    for (int k = 0; k < 6; k++) {
        map_trigger &t = field_map_info.triggers[k];
        t.door_byte = 10;
        t.door_bit = uint8_t(k);
        t.kind = uint8_t(k);
    }
    // Each door's bit number equals its kind, so one byte shows all six. 0x15 is the exact
    // opposite of the result 0x2A in the low six bits: every kind has to change its bit, and one
    // left alone would show.
    field_request.layer_bits[10] = 0x15; // bits 0, 2, 4 set beforehand
    init_door_bits();
    EXPECT_EQ(field_request.layer_bits[10], 0x2A); // kinds 1, 3, 5 set, 0, 2, 4 cleared
    EXPECT_TRUE(sounds().empty());
}

TEST_F(Place, TrackedLineReportsEnteredCrossedTouchedAndKindOne) {
    trigger_line &line = trigger_lines[4];
    vertical_line(line.end1, line.end2);
    line.enabled = 1;
    line.kind = 1;
    player().move_direction = 64;
    place(player(), -5, 0);
    psx_vector n = to(3, 0);
    // -5 to 3 is near and changes sides, and direction 64 points at the line, so one step sets all
    // these flags at once. The result 1 tells of contact with a kind 1 line.
    EXPECT_EQ(track_trigger_lines(&player(), &n), 1);
    EXPECT_EQ(line.entered, 1);
    EXPECT_EQ(line.inside, 1);
    EXPECT_EQ(line.crossed, 1);
    EXPECT_EQ(line.touched, 1);
    EXPECT_EQ(line.touchable, 1);
    EXPECT_EQ(line.facing, 64);

    // Facing away: no touch, and the kind 0 line reports no contact.
    line = trigger_line{};
    vertical_line(line.end1, line.end2);
    line.enabled = 1;
    player().move_direction = 192;
    n = to(-6, 0);
    EXPECT_EQ(track_trigger_lines(&player(), &n), 0);
    EXPECT_EQ(line.entered, 1);
    EXPECT_EQ(line.crossed, 0);
    EXPECT_EQ(line.touched, 0);

    // Walking away out of range: left.
    line.entered = 0;
    place(player(), -40, 0);
    track_trigger_lines(&player(), &n);
    EXPECT_EQ(line.left, 1);
    EXPECT_EQ(line.inside, 0);
}

TEST_F(Place, DisabledAndZeroLengthLinesAreNeverNear) {
    trigger_line &off = trigger_lines[0];
    vertical_line(off.end1, off.end2);
    trigger_line &dot = trigger_lines[1];
    dot.enabled = 1; // both ends at the origin
    place(player(), 0, 0);
    psx_vector n = to(1, 0);
    // The player stands on both lines at distance 0, so only the missing enabled flag and the zero
    // length can keep them quiet.
    track_trigger_lines(&player(), &n);
    check_trigger_lines(0);
    EXPECT_EQ(off.entered + off.inside, 0);
    EXPECT_EQ(dot.entered + dot.inside, 0);
}

TEST_F(Place, ActionButtonAtATouchableLineFacingIt) {
    trigger_line &line = trigger_lines[0];
    vertical_line(line.end1, line.end2);
    line.enabled = 1;
    place(player(), -5, 0);
    player().move_direction = 64;
    psx_vector n = to(-4, 0);
    // This call has to come first: the step's check marks the line touchable, and the button check
    // below depends on that mark.
    track_trigger_lines(&player(), &n);
    ASSERT_EQ(line.touchable, 1);

    check_trigger_lines(0); // no button
    EXPECT_EQ(line.action, 0);
    field_request.pad_window[PAD_HELD] = field_request.pad_window[PAD_PREVIOUS] = 0x20;
    check_trigger_lines(0); // held, not newly pressed
    EXPECT_EQ(line.action, 0);
    press_action();
    // A full turn has 256 parts, so an eighth is 32. 64 + 40 is 40 off and fails; 64 + 20 is 20
    // off and passes.
    player().move_direction = 64 + 40; // more than an eighth of a turn off
    check_trigger_lines(0);
    EXPECT_EQ(line.action, 0);
    player().move_direction = 64 + 20;
    check_trigger_lines(0);
    EXPECT_EQ(line.action, 1);

    clear_trigger_touchable();
    EXPECT_EQ(line.touchable, 0);
}

TEST_F(Place, ScriptLinesAreNotCheckedOnTheLockedMap) {
    trigger_line &line = trigger_lines[0];
    vertical_line(line.end1, line.end2);
    line.enabled = 1;
    place(player(), -5, 0);
    current_map_id = MAP_LINES_LOCKED;
    field_request.control_lock = 1;
    check_trigger_lines(0);
    EXPECT_EQ(line.entered, 0);
    field_request.control_lock = 0;
    check_trigger_lines(0);
    EXPECT_EQ(line.entered, 1);
}

TEST_F(Place, TalkPicksTheBestAlignedActorInRange) {
    press_action();
    player().facing = 0; // toward -y
    for (int i = 1; i < 4; i++)
        field_actors[i].talk_radius = 40;
    // Reach is the talk radius 40 plus the player's radius 10. Actor 1 is 30 away at angle 0;
    // actor 2 is about 13 away but some 27/256 of a turn aside, so alignment beats distance.
    place(field_actors[1], 0, -30); // straight ahead
    place(field_actors[2], 8, -10); // nearer, but off to the side
    place(field_actors[3], 0, 20);  // behind
    talk_check();
    EXPECT_EQ(field_actors[1].talk_request, 1);
    EXPECT_EQ(field_actors[2].talk_request, 0);
    EXPECT_EQ(field_actors[3].talk_request, 0);
}

TEST_F(Place, TalkIgnoresActorsAQuarterTurnAsideOrOutOfReach) {
    press_action();
    player().facing = 0;
    for (int i = 1; i < 4; i++)
        field_actors[i].talk_radius = 40;
    place(field_actors[1], -30, 0);     // 64/256 aside
    place(field_actors[2], 0, -60);     // ahead, beyond 40 + 10
    place(field_actors[3], 0, -10, 50); // ahead, but talk is off
    field_actors[3].talk_off = 1;
    talk_check();
    for (int i = 1; i < 4; i++)
        EXPECT_EQ(field_actors[i].talk_request, 0) << i;

    // Without a new press nobody is asked, even straight ahead.
    field_actors[3].talk_off = 0;
    field_request.pad_window[PAD_PREVIOUS] = 0x20;
    talk_check();
    EXPECT_EQ(field_actors[3].talk_request, 0);
}

TEST(MapInfo, ReadsWhatTheWriterWrote) {
    map_info_spec spec;
    spec.pad_direction = -3;
    spec.camera_height = -120;
    spec.limits[0] = -400, spec.limits[1] = -300, spec.limits[2] = 400, spec.limits[3] = 300;
    spec.limit_line_mode = 2;
    spec.plain_size[2] = 512;
    spec.plain_pos[1] = -16;
    spec.plain_factor[3] = 128;
    // Filled entries sit at indexes other than 0, here 11, and the fields get different values, so
    // a wrong record size or offset shows up. 600 does not fit in a byte, so the map number has to
    // be read as a word.
    spec.gateways[11] = {{1, 2, 3}, {4, 5, 6}, -7, 8, 9, 600, 0xC0};
    spec.triggers[5] = {{-1, -2, -3}, {10, 20, 30}, 7, 6, 5, 3};
    spec.arrows[2] = {1, 100, -200, 300, 2};
    std::vector<uint8_t> bytes = map_info_build(spec);
    ASSERT_EQ(bytes.size(), MAP_INFO_SIZE);

    map_info info;
    ASSERT_EQ(read_map_info(bytes.data(), uint32_t(bytes.size()), &info), 1);
    EXPECT_EQ(info.pad_direction, -3);
    EXPECT_EQ(info.camera_height, -120);
    EXPECT_EQ(info.limit_left, -400);
    EXPECT_EQ(info.limit_bottom, 300);
    EXPECT_EQ(info.limit_line_mode, 2);
    EXPECT_EQ(info.plain_size[2], 512);
    EXPECT_EQ(info.plain_pos[1], -16);
    EXPECT_EQ(info.plain_factor[3], 128);
    const gateway &g = info.gateways[11];
    EXPECT_EQ(g.end1[2], 3);
    EXPECT_EQ(g.end2[0], 4);
    EXPECT_EQ(g.dest_x, -7);
    EXPECT_EQ(g.dest_triangle, 9);
    EXPECT_EQ(g.dest_map, 600);
    EXPECT_EQ(g.dest_direction, 0xC0);
    // Slots the test never filled must read as unused. With 0 there they would count as real: a
    // gateway to map 0 and a door on byte 0.
    EXPECT_EQ(info.gateways[0].dest_map, GATEWAY_UNUSED);
    const map_trigger &t = info.triggers[5];
    EXPECT_EQ(t.end2[2], 30);
    EXPECT_EQ(t.door_byte, 7);
    EXPECT_EQ(t.door_bit, 6);
    EXPECT_EQ(t.kind, 5);
    EXPECT_EQ(t.sound, 3);
    EXPECT_EQ(info.triggers[0].door_byte, MAP_TRIGGER_UNUSED);
    EXPECT_EQ(info.arrow_flags[2], 1);
    EXPECT_EQ(info.arrows[2].y, -200);
    EXPECT_EQ(info.arrows[2].kind, 2);
}

TEST(MapInfo, ShortSectionKeepsItsHeaderAndHasNoGatewaysOrDoors) {
    map_info_spec spec;
    spec.camera_height = 44;
    spec.limits[2] = 320;
    spec.gateways[0].dest_map = 3;
    std::vector<uint8_t> bytes = map_info_build(spec);
    // 64 bytes cover the header words checked below but not the whole lists. Gateway 0 was written
    // with map 3, so GATEWAY_UNUSED below shows that a cut list is dropped, not half read.
    bytes.resize(64);
    map_info info;
    int result = 1;
    std::string text =
        capture_debug([&] { result = read_map_info(bytes.data(), uint32_t(bytes.size()), &info); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(text.find("MAP INFO"), std::string::npos);
    EXPECT_EQ(info.camera_height, 44);
    EXPECT_EQ(info.limit_right, 320);
    for (const gateway &g : info.gateways)
        EXPECT_EQ(g.dest_map, GATEWAY_UNUSED);
    for (const map_trigger &t : info.triggers)
        EXPECT_EQ(t.door_byte, MAP_TRIGGER_UNUSED);

    // A section that ends inside a header word leaves that word 0.
    bytes.resize(11);
    // info still holds height 44 from the read before, so 0 shows that the word is reset and not
    // left over.
    read_map_info(bytes.data(), uint32_t(bytes.size()), &info);
    EXPECT_EQ(info.camera_height, 0);
    EXPECT_EQ(read_map_info(nullptr, 0, &info), 0);
}

} // namespace
