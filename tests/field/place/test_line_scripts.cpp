// A script's own trigger line, crossed by the player's steps: the line checks' flags turn
// into requests of the owner's scripts in the next event frame.
#include "field/event/event_fixture.h"
#include "field/triggers.h"

using namespace event_test;

namespace {

class LineScripts : public EventTest {
  protected:
    void SetUp() override {
        EventTest::SetUp();
        // Entity 0 defines a line along y through x = 0 at start-up; scripts 1-6 mark
        // their number and return. Entity 1 disables the line when asked (script 7).
        entity_code owner;
        owner.scripts[0] = {0xD0, 0, 0, 0xCE, 0xFF, 0, 0, 0, 0, 50, 0, 0, 0, 0x00, 0x12, 0x00};
        for (uint8_t s = 1; s <= 6; s++)
            owner.scripts[s] = {MARK, s, 0x00};
        owner.scripts[7] = {0xD1, 0, 0x00};
        start({owner}, 1);
        field_request.player_actor = 0;
        field_actors[0].collision_radius = 10;
        field_actors[0].move_direction = 64; // away from the line: no touch
    }
    void place(int32_t x) { field_actors[0].x = x * 4096; }
    void walk(int32_t to_x) {
        psx_vector to{to_x * 4096, 0, 0};
        track_trigger_lines(&field_actors[0], &to);
        place(to_x);
    }
    std::vector<int> marked() {
        std::vector<int> values;
        for (const mark &m : marks())
            values.push_back(m.value);
        marks().clear();
        return values;
    }
};

TEST_F(LineScripts, FlagsRequestTheOwnersScriptsOneAtATime) {
    ASSERT_EQ(trigger_line_count, 1);
    ASSERT_EQ(trigger_lines[0].owner, 0);
    place(5);
    walk(-3); // near and across: entered and crossed in one step
    frames(1);
    // Crossed asks first (script 3); the entered request finds the owner busy at that
    // priority and is dropped with its flag.
    EXPECT_EQ(marked(), std::vector<int>{3});
    EXPECT_EQ(trigger_lines[0].entered, 0);
    frames(2); // while inside: script 4 every frame
    EXPECT_EQ(marked(), (std::vector<int>{4, 4}));

    place(-40);
    check_trigger_lines(0); // out of range: left
    frames(1);
    EXPECT_EQ(marked(), std::vector<int>{6});
    frames(1);
    EXPECT_TRUE(marked().empty());

    place(4);
    check_trigger_lines(0);
    frames(1);
    EXPECT_EQ(marked(), std::vector<int>{5});
}

TEST_F(LineScripts, DisablingTheLineStopsScriptFourAtOnce) {
    place(5);
    check_trigger_lines(0);
    frames(2);
    EXPECT_EQ(marked(), (std::vector<int>{5, 4}));
    ASSERT_EQ(request_entity_script(0, 2, 7), 1); // the owner runs D1 0
    frames(1); // script 4 comes in before the owner's D1 runs, for the last time
    EXPECT_EQ(trigger_lines[0].inside, 0);
    EXPECT_EQ(marked(), std::vector<int>{4});
    frames(2);
    EXPECT_TRUE(marked().empty());
}

} // namespace
