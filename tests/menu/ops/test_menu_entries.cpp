// The face bookkeeping of the party, the hub's stored levels, and the entries through
// which the menu module and the hub reach the screens' bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/game_ops.h"
#include "menu/game_state.h"
#include "menu/menu_fixture.h"
#include "menu/party.h"

using namespace menu_test;

namespace {

// The faces loaded by character id, as the fixture's archive names them.
std::string face_of(int32_t character) {
    // Faces sit in the texture list from index 16 in character order, so character 3 maps to entry
    // 19. Only ids 0 to 8 have a face, so a larger id must not be passed.
    return menu_texture_names()[16 + character];
}

class party_faces : public menu_fixture {
  protected:
    void SetUp() override {
        menu_fixture::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it has to be
        // tested here before more state is touched.
        if (HasFatalFailure()) return;
        game_state_clear();
        memset(party_runtime, 0, sizeof party_runtime);
    }
    static void set_party(uint8_t a, uint8_t b, uint8_t c) {
        set_party_slot_id(0, a);
        set_party_slot_id(1, b);
        set_party_slot_id(2, c);
    }
    static std::vector<std::string> faces(void) {
        std::vector<std::string> out;
        // Reads all the slots, the released ones included, so a face left behind in slots 3 to 8
        // fails the comparison too.
        for (int32_t s = 0; s < MENU_FACE_SLOTS; s++)
            out.push_back(texture_file(menu_slot_batch(s)));
        return out;
    }
};

struct reorder_case {
    const char *what;
    uint8_t party[3];
    std::vector<std::string> slots; // face slots 0-2 afterwards; 3-8 are released
};

TEST_F(party_faces, reorder_puts_each_members_face_into_its_slot) {
    // Each row starts from faces 0 to 8 in slots 0 to 8. With {9, 0, 255}, slot 0 would keep face
    // 0 because 9 has none, but the member in slot 1 takes that face, so slot 0 ends up as "null".
    const reorder_case cases[] = {
        {"identity", {0, 1, 2}, {face_of(0), face_of(1), face_of(2)}},
        {"a rotation of the first three", {2, 0, 1}, {face_of(2), face_of(0), face_of(1)}},
        {"members from the back", {8, 5, 3}, {face_of(8), face_of(5), face_of(3)}},
        {"an empty slot has no face", {4, 255, 1}, {face_of(4), "null", face_of(1)}},
        // Character 9 has no face among the nine: its slot keeps what it held.
        {"a member without a face", {9, 7, 255}, {face_of(0), face_of(7), "null"}},
        {"... unless a member took it", {9, 0, 255}, {"null", face_of(0), "null"}},
        {"the same character twice", {6, 6, 255}, {face_of(6), face_of(6), "null"}},
    };
    for (const reorder_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Loads the nine faces again, since the previous row moved and released them.
        menu_load_faces(0);
        set_party(c.party[0], c.party[1], c.party[2]);
        party_faces_reorder();
        std::vector<std::string> want = c.slots;
        want.resize(MENU_FACE_SLOTS, "null");
        EXPECT_EQ(faces(), want);
        // Equal file names can't show whether two slots share one batch, so the pointers are
        // compared as well.
        if (c.party[0] == 6 && c.party[1] == 6)
            EXPECT_NE(menu_slot_batch(0), menu_slot_batch(1)); // each batch has one owner
    }
}

TEST_F(party_faces, reload_loads_the_members_faces_and_rebuilds_their_statistics) {
    // The empty middle slot sets reload apart from reorder: here it still shows a face, where
    // reorder leaves "null".
    set_party(3, 255, 1);
    uint8_t *r = character_record(3);
    r[CR_ACCESSORY] = 0xFF;
    r[CR_BASE_STATS] = 40;
    cr_set_i16(CR_BASE_MAX_HP, 100, r);
    // 77 lies below the base maximum of 100, so limiting HP to the maximum would not change it.
    cr_set_i16(CR_CURRENT_HP, 77, r);
    party_reload_faces();
    std::vector<std::string> want = {face_of(3), face_of(1), face_of(1)};
    want.resize(MENU_FACE_SLOTS, "null");
    EXPECT_EQ(faces(), want); // slot 1's face is left as it was
    EXPECT_EQ(party_runtime[0].stats[0], 40);
    EXPECT_EQ(party_runtime[0].current_hp, 77);
}

class menu_entries : public ::testing::Test {
  protected:
    void SetUp() override { game_state_clear(); }
};

TEST_F(menu_entries, stored_levels_skip_record_3_and_follow_the_party_mask) {
    for (int32_t t = 0; t < CHARACTER_RECORD_COUNT; t++)
        character_record(t)[CR_LEVEL] = uint8_t(10 + t);
    // 0xEE is none of the levels 10 and up stored above, so a byte that still holds it was not
    // written.
    for (int32_t i = 0; i < 8; i++)
        gs_set_u8(GS_STORED_LEVELS + i, 0xEE);
    gs_set_party_mask(0x1FF & ~(1 << 5)); // every character but 5
    menu_op24_store_levels();
    // Bytes 0 to 2 come from records 0 to 2, and byte i from 3 on comes from record i + 1. Byte 3
    // is therefore 14, from record 4, and byte 4 keeps 0xEE because it belongs to the absent
    // record 5.
    const uint8_t want[8] = {10, 11, 12, 14, 0xEE, 16, 17, 18};
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(gs_get_u8(GS_STORED_LEVELS + i), want[i]) << i;
    EXPECT_EQ(gs_get_u8(GS_STORED_LEVELS + 8), 0); // nothing past the eight
}

TEST_F(menu_entries, orb_sets_outside_0_to_3_are_refused) {
    for (int32_t i = 0; i < ORB_STOCK_COUNT; i++)
        orb_stock_set(i, 0xFFFFFFFFu);
    // A refused set must leave the result byte alone rather than answer 0, which is why 0xEE is
    // put back before each pair of calls.
    for (int32_t set : {-1, 4, 255}) {
        gs_set_u8(GS_ORB_SET_RESULT, 0xEE);
        menu_op22_check_orb_set(set);
        menu_op23_add_orb_set(set);
        EXPECT_EQ(gs_get_u8(GS_ORB_SET_RESULT), 0xEE) << set;
        EXPECT_EQ(orb_stock_get(0), 0xFFFFFFFFu) << set;
    }
    // Set 3 is in range, so the check does write its answer: 0 with an empty stock. Adding the set
    // does not depend on that answer, and orb 88 still arrives with no points.
    menu_op22_check_orb_set(3);
    menu_op23_add_orb_set(3);
    EXPECT_EQ(gs_get_u8(GS_ORB_SET_RESULT), 0);
    EXPECT_EQ(orb_stock_get(0), 88u);
}

} // namespace
