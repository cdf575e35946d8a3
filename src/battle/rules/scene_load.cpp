// Loading the battle scene from the scene archive.
#include "battle/rules/scene_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/init/kernel_battle.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/logic.h"
#include "battle/rules/battle_random.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "file/smcdfile.h"
#include "main/initpath.h"
#include "main/unpack.h"
#include "mem/mem.h"

#define SRC "scene_load.cpp"

battle_scene_data battle_scene;
uint8_t battle_layout;
uint16_t escape_counter;
uint16_t escape_counter_seen;
int32_t scene_load_state;
int32_t scene_loaded;
int32_t scene_load_failed;

namespace {

// Owned here: filled by read_archive and released by free_archive once the scene is copied.
uint8_t *g_archive;                 // the archive's first block
int32_t g_archive_size;             // bytes of it read, at most SCENE_BLOCK_SIZE
char g_archive_path[FILE_PATH_MAX]; // where it was looked for, to name it
int32_t g_scene_slot;               // the scene's index within the block
int32_t g_battle_id;

// The order of the fields is the byte layout in the archive, and their sizes add up to
// SCENE_SETUP_SIZE (20). Reordering or resizing one shifts those after it.
template <class Io, record_of<scene_setup_block> R> void io_fields(Io &io, R &b) {
    io.field(b.stage_id);
    io.field(b.next_battle);
    io.field(b.escape_start);
    io.field(b.unused_6);
    io.field(b.arena_battles);
    io.field(b.setup_flags);
    io.field(b.layout_byte);
    io.field(b.scene_byte);
}

// The fields add up to SCENE_PLACEMENT_SIZE (16), which lets copy_scene read the placements back
// to back without seeking.
template <class Io, record_of<formation_placement> R> void io_fields(Io &io, R &p) {
    io.field(p.enemy_id);
    io.field(p.x);
    io.field(p.y);
    io.field(p.z);
    io.field(p.row);
    io.field(p.unused_9);
    io.field(p.cover);
    io.field(p.placement_flags);
}

void free_archive(void) {
    if (g_archive) mem_free(g_archive, SRC, __LINE__);
    // Clearing the pointer makes a second call harmless; read_archive relies on this when it
    // starts by dropping an earlier archive.
    g_archive = nullptr;
    g_archive_size = 0;
}

// Reads the archive's first block; 0 when the file is missing.
int32_t read_archive(void) {
    free_archive();
    char path[FILE_PATH_MAX];
    const char *folder = get_battle_path();
    if (!game_path_join(path, sizeof path, folder ? folder : "", "demo.bin")) return 0;
    snprintf(g_archive_path, sizeof g_archive_path, "%s", path);
    // A missing or damaged archive leaves every battle empty: the person is told, once.
    data_file_reading reading(g_archive_path);
    void *data = nullptr;
    const int32_t size = file_load_part(path, 0, 0, &data, nullptr);
    if (!data) return 0;
    g_archive = static_cast<uint8_t *>(data);
    // Cut to one block, so scene offsets are checked against the first block even if more of the
    // file was read.
    g_archive_size = std::min(size, SCENE_BLOCK_SIZE);
    return 1;
}

// Unpacks the scene at the block's word g_scene_slot into `out`; 0 with an error line
// when the word, the member or its size is bad.
int32_t unpack_scene(const uint8_t *archive, int32_t size, uint8_t *out) {
    byte_reader block(archive, size_t(size));
    const size_t word_at = size_t(g_scene_slot) * 4;
    if (g_scene_slot < 0 || !block.has(word_at + 4) || !block.seek(word_at)) {
        debug_printf("ERROR: BATTLE %d: NO SCENE %d IN DEMO.BIN\n", g_battle_id, g_scene_slot);
        return 0;
    }
    const uint32_t member_word = block.u32();
    // Widened to 64 bits before the range check, since a damaged word such as 0x40000000 times 4
    // would wrap to 0 in 32 bits and pass. A word of 0 is refused because it would point at the
    // offset table itself.
    const uint64_t member_at = uint64_t(member_word) * 4;
    if (member_word == 0 || member_at >= uint64_t(size)) {
        debug_printf("ERROR: BATTLE %d: SCENE OFFSET %u OUTSIDE DEMO.BIN\n", g_battle_id,
                     unsigned(member_word));
        return 0;
    }
    // The member's packed length is not stored in the table, so the rest of the block is offered
    // as input: word 16 starts at byte 64 and leaves 8128 of 8192. Only an output of exactly
    // SCENE_SIZE bytes is accepted.
    const int32_t n = gunzip(archive + member_at, size - int32_t(member_at), out, SCENE_SIZE);
    if (n != SCENE_SIZE) {
        debug_printf("ERROR: BATTLE %d: SCENE DOES NOT UNPACK (%d BYTES)\n", g_battle_id, n);
        return 0;
    }
    return 1;
}

// Adjusts the freshly copied scene to the battle flags. It changes the scene in place and doubles
// HP, so it must run once per copy. The layout byte is settled before battle_layout is derived
// from it, and the escape flag before battle_flags and the counters follow.
void apply_scene_rules(void) {
    scene_setup_block &setup = battle_scene.setup;
    if ((battle_flags & 4) && (setup.setup_flags & SETUP_PREEMPTIVE) && setup.layout_byte == 0)
        setup.layout_byte = 1;
    battle_layout = uint8_t(layout_of_byte(setup.layout_byte));
    // Flag 0x40 is tested before flag 8, so with both set the scene still gets SETUP_CAN_ESCAPE.
    if (battle_flags & 0x40) {
        setup.setup_flags |= SETUP_CAN_ESCAPE;
        setup.stage_id = 37;
        setup.scene_byte = uint8_t(0x60 + (battle_rand8() & 3));
        setup.escape_start = 1;
        for (int32_t k = 0; k < SCENE_KINDS; k++) {
            uint8_t *rec = scene_enemy_record(k);
            put_le32(rec + ENEMY_HP, le32(rec + ENEMY_HP) * 2);
            rec[ENEMY_ATTACK] = uint8_t(scale_arena_stat(rec[ENEMY_ATTACK]));
            rec[ENEMY_MAGIC_ATTACK] = uint8_t(scale_arena_stat(rec[ENEMY_MAGIC_ATTACK]));
        }
    } else if (battle_flags & 8) {
        setup.setup_flags &= uint16_t(~SETUP_CAN_ESCAPE);
    }
    // Bit 8 also works as an output: a scene that does not allow escape sets it for the rest of
    // the battle code.
    if (!(setup.setup_flags & SETUP_CAN_ESCAPE)) battle_flags |= 8;
    // Layouts 1 and 3 start the counter at 1 whatever the scene asks for.
    escape_counter = (battle_layout == 1 || battle_layout == 3) ? 1 : setup.escape_start;
    escape_counter_seen = escape_counter;
    battle_vars.layout_byte = setup.layout_byte;
}

// Unpacks and copies the scene from the archive's first block (null when there is none),
// falling back to an empty scene.
void copy_from(const uint8_t *archive, int32_t size) {
    // Static to keep 7808 bytes off the stack; two loads must therefore not overlap.
    static uint8_t scene[SCENE_SIZE];
    const int32_t formation = g_battle_id % SCENE_FORMATIONS;
    data_file_reading reading(g_archive_path[0] ? g_archive_path : "demo.bin");
    const int32_t ok = archive && unpack_scene(archive, std::min(size, SCENE_BLOCK_SIZE), scene);
    // If unpacking fails, `scene` may hold leftovers, so copy_scene is skipped by the short
    // circuit and the scene is emptied instead.
    if (!ok || !copy_scene(scene, SCENE_SIZE, formation)) {
        clear_battle_scene();
        scene_load_failed = 1;
    }
    apply_scene_rules();
    scene_load_state = 0;
    // Set after a failure as well; scene_load_failed tells the two outcomes apart.
    scene_loaded = 1;
}

// The scene's index within its block, from the clamped battle id.
void start_load(int32_t battle_id) {
    if (battle_id < BATTLE_ID_FIRST || battle_id > BATTLE_ID_LAST) {
        debug_printf("ERROR: BATTLE ID %d OUTSIDE %d-%d\n", battle_id, BATTLE_ID_FIRST,
                     BATTLE_ID_LAST);
        battle_id = std::clamp(battle_id, BATTLE_ID_FIRST, BATTLE_ID_LAST);
    }
    g_battle_id = battle_id;
    scene_loaded = 0;
    scene_load_failed = 0;
    // Four battle ids share a scene: 495 is scene 123, and copy_from takes the remainder 3 as its
    // formation. The slot is the scene's distance from the first scene of its block.
    const int32_t scene = battle_id / SCENE_FORMATIONS;
    g_scene_slot = scene - kernel_scene_blocks()[find_scene_block(scene)];
}

} // namespace

uint8_t *scene_enemy_record(int32_t kind) {
    if (kind < 0 || kind >= SCENE_KINDS) return nullptr;
    return scene_enemy_records + kind * SCENE_ENEMY_SIZE;
}

int32_t layout_of_byte(int32_t layout_byte) {
    // Layout bytes 5-7 share layout 3 and byte 8 is layout 5; anything outside 0-8 falls back to
    // 0.
    static const uint8_t layouts[9] = {0, 1, 2, 3, 4, 3, 3, 3, 5};
    return layout_byte >= 0 && layout_byte < 9 ? layouts[layout_byte] : 0;
}

// Each table entry is the first scene of its block, and the early break needs them in ascending
// order. With entries 0, 10, 20, scene 15 stops at 20 and gives block 1.
int32_t find_scene_block(int32_t scene) {
    const uint8_t *table = kernel_scene_blocks();
    int32_t block = 0;
    for (int32_t b = 1; b < SCENE_BLOCK_TABLE_SIZE; b++) {
        if (table[b] > scene) break;
        block = b;
    }
    return block;
}

int32_t scale_arena_stat(int32_t value) {
    // The cap keeps the caller's uint8_t cast from wrapping: 100 becomes 125, 204 becomes 255, and
    // 205 would be 256.
    return std::min(value * 125 / 100, 255);
}

void clear_battle_scene(void) {
    // Zero is not an empty marker for the id fields, so after the wipe they are set to 0xFFFF or
    // -1 one by one.
    memset(&battle_scene, 0, sizeof battle_scene);
    for (uint16_t &id : battle_scene.enemy_ids)
        id = 0xFFFF;
    for (uint16_t &id : battle_scene.attack_ids)
        id = 0xFFFF;
    for (formation_placement &p : battle_scene.formation)
        p.enemy_id = -1;
    battle_scene.setup.next_battle = 0xFFFF;
    for (uint16_t &id : battle_scene.setup.arena_battles)
        id = 0xFFFF;
    memset(scene_enemy_records, 0, sizeof scene_enemy_records);
    memset(scene_name_table, 0xFF, sizeof scene_name_table);
}

int32_t copy_scene(const uint8_t *scene, int32_t size, int32_t formation) {
    // Checked before the first write, so a refused call leaves the current scene as it was.
    if (!scene || size < SCENE_SIZE || formation < 0 || formation >= SCENE_FORMATIONS) return 0;
    byte_reader r(scene, size_t(size));
    battle_scene_data &d = battle_scene;
    r.seek(SCENE_AT_ENEMY_IDS);
    r.field(d.enemy_ids);
    // Set-up, camera and placements exist once per formation and only the chosen one is read;
    // formation 2's set-up is at 8 + 2 * 20 = 48. Enemies, attacks and scripts are shared by the
    // four.
    r.seek(size_t(SCENE_AT_SETUP + formation * SCENE_SETUP_SIZE));
    io_fields(r, d.setup);
    r.seek(size_t(SCENE_AT_CAMERA + formation * SCENE_CAMERA_SIZE));
    r.field(d.camera);
    r.seek(size_t(SCENE_AT_FORMATIONS + formation * BATTLE_FORMATION_SIZE * SCENE_PLACEMENT_SIZE));
    for (formation_placement &p : d.formation)
        io_fields(r, p);
    r.seek(SCENE_AT_ENEMIES);
    r.bytes(scene_enemy_records, sizeof scene_enemy_records);
    r.seek(SCENE_AT_ATTACKS);
    for (auto &attack : d.attacks)
        r.field(attack);
    // No seek is needed: 32 attacks of 28 bytes from 1216 end at 2112, where the ids begin. The
    // enemy scripts follow the formation scripts in the same way.
    r.field(d.attack_ids);
    r.seek(SCENE_AT_ATTACK_NAMES);
    r.bytes(scene_name_table, sizeof scene_name_table);
    r.seek(SCENE_AT_FORMATION_AI);
    r.field(d.formation_ai);
    r.field(d.enemy_ai);
    return r.ok() ? 1 : 0;
}

// `battle_id` counts only in the call that starts a load; later calls carry on with the stored
// one. A missing archive does not stop the sequence: the callback still gets its turns, and
// copy_from then receives null and leaves an empty scene.
int32_t load_battle_scene(int32_t battle_id, int32_t (*callback)(void)) {
    if (scene_load_state == 0) {
        start_load(battle_id);
        if (!read_archive()) {
            data_file_reading reading(g_archive_path[0] ? g_archive_path : "demo.bin");
            debug_printf("ERROR: BATTLE %d: NO DEMO.BIN\n", g_battle_id);
        }
        scene_load_state = 1;
        if (callback) return callback();
    } else if (scene_load_state == 1 && callback && !action_queue_done) {
        return callback();
    }
    scene_load_state = 2;
    copy_from(g_archive, g_archive_size);
    // Safe only after copy_from, which unpacks straight out of this buffer.
    free_archive();
    return 1;
}

// A scene from an archive already in memory; the battle loads its archive from file.
int32_t load_battle_scene_from(const uint8_t *archive, int32_t size, int32_t battle_id) {
    start_load(battle_id);
    copy_from(archive, size);
    return scene_load_failed ? 0 : 1;
}
