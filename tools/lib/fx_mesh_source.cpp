/*
 * Pairs each generated source file of byte tables with the function that makes its bytes, and
 * turns such an entry into source text. fx_mesh_files holds the entries in one shared list, and
 * fx_mesh_file_named looks an entry up in it. fx_mesh_source calls the entry's `tables` function
 * and prints the bytes it returns as C arrays. Building the list runs no generator; the shapes are
 * computed when `tables` is called.
 */
#include "fx_mesh_source.h"

#include <cstdio>

#include "crust_mesh_writer.h"
#include "fx_prims_writer.h"
#include "glyph_mesh_writer.h"
#include "gorven_mesh_writer.h"
#include "ice_seal_mesh_writer.h"
#include "kesp_mesh_writer.h"
#include "limit_mesh_writer.h"
#include "nova_mesh_writer.h"
#include "oxu_mesh_writer.h"
#include "pelo_mesh_writer.h"
#include "poly_parts_writer.h"
#include "selm_mesh_writer.h"
#include "shell_mesh_writer.h"
#include "skill_mesh_writer.h"
#include "vorne_mesh_writer.h"

// The list is built on the first call and then shared. It is const and lives until the program
// ends, so pointers to its entries stay valid.
const std::vector<fx_mesh_file> &fx_mesh_files(void) {
    // Each row gives name, path, what and tables, in the order of the struct's fields. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointer in `tables`.
    // `what` has no full stop at its end, because fx_mesh_source adds one.
    static const std::vector<fx_mesh_file> files = {
        {"ice_block", "src/effects/magic/klomet2_block.inc", "The all-target ice spell's ice block",
         [] {
             // The block, the crystal and the seal share one generator, which picks the shape by
             // this string. The table name beside it is the C array's name, which the including
             // module has to use.
             return std::vector<fx_mesh_table>{{"BLOCK_BYTES", ice_seal_mesh_bytes("ice_block")}};
         }},
        {"crystal", "src/effects/magic/klomet2_crystal.inc",
         "The all-target ice spell's crystal cluster",
         [] {
             return std::vector<fx_mesh_table>{{"CRYSTAL_BYTES", ice_seal_mesh_bytes("crystal")}};
         }},
        {"seal", "src/effects/magic/seald_disc.inc", "The seal spell's disc",
         [] {
             return std::vector<fx_mesh_table>{{"DISC_BYTES", ice_seal_mesh_bytes("seal")}};
         }},
        {"ice_shell", "src/effects/magic/klomet_shell.inc",
         "The single-target ice spell's shell, a triangle model",
         [] {
             return std::vector<fx_mesh_table>{{"KLOMET_SHELL_BYTES", shell_mesh_bytes()}};
         }},
        {"hatena_body", "src/effects/magic/hatena_body.inc", "The question mark's body",
         [] {
             return std::vector<fx_mesh_table>{{"HATENA_BODY_TABLE", hatena_body_bytes()}};
         }},
        {"rock_mound", "src/effects/magic/pavro_mound.inc",
         "The erupting mound and the shape it rises to",
         [] {
             // A row may return several tables. They land in the same source file in the order
             // given here.
             return std::vector<fx_mesh_table>{{"PAVRO_MOUND_TABLE", pavro_mound_bytes()},
                                               {"PAVRO_RISEN_TABLE", pavro_risen_bytes()}};
         }},
        {"ground_block", "src/effects/limit/gorath_block.inc",
         "The rising block of ground and the shape it slides to",
         [] {
             return std::vector<fx_mesh_table>{{"GORATH_BLOCK_TABLE", gorath_block_bytes()},
                                               {"GORATH_SLID_TABLE", gorath_slid_bytes()}};
         }},
        {"whirlwind", "src/effects/limit/night_meshes.inc", "The whirlwind's funnel and its ribbon",
         [] {
             return std::vector<fx_mesh_table>{{"NIGHT_FUNNEL_TABLE", night_funnel_bytes()},
                                               {"NIGHT_RIBBON_TABLE", night_ribbon_bytes()}};
         }},
        // The enemy attacks' carried coverings (petrifying gaze, avalanche, crystal).
        {"stone_crust", "src/effects/enemy/sekika_crust.inc",
         "The petrifying gaze's stone crust in its eight stages",
         [] {
             // fx_mesh_table keeps just the pointer to a name, so the names are string literals,
             // which outlive the returned vector. The array has to list a name for each stage: if
             // SEKIKA_STAGES grew without new names, the added places would be null and
             // fx_mesh_source would build a string from null.
             static const char *const names[SEKIKA_STAGES] = {
                 "SEKIKA_STAGE_1", "SEKIKA_STAGE_2", "SEKIKA_STAGE_3", "SEKIKA_STAGE_4",
                 "SEKIKA_STAGE_5", "SEKIKA_STAGE_6", "SEKIKA_STAGE_7", "SEKIKA_STAGE_8"};
             std::vector<fx_mesh_table> t;
             // The generator counts stages from 0 and the names from 1, so k = 0 makes
             // SEKIKA_STAGE_1 and k = 7 makes SEKIKA_STAGE_8.
             for (int32_t k = 0; k < SEKIKA_STAGES; k++)
                 t.push_back({names[k], sekika_stage_bytes(k)});
             return t;
         }},
        {"ice_crystal", "src/effects/enemy/reito_crystal.inc", "The freezing crystal",
         [] {
             return std::vector<fx_mesh_table>{{"REITO_CRYSTAL", reito_crystal_bytes()}};
         }},
        {"snow_mound", "src/effects/enemy/nadare_mound.inc", "The avalanche's snow mound",
         [] {
             return std::vector<fx_mesh_table>{{"NADARE_MOUND", nadare_mound_bytes()}};
         }},
        {"stone_ground", "src/effects/summon/gorven_ground.inc",
         "The stone summon's mound and its hill, the slab, the pit and a debris chunk",
         [] {
             return std::vector<fx_mesh_table>{{"GORVEN_MOUND_BYTES", gorven_mound_bytes()},
                                               {"GORVEN_HILL_BYTES", gorven_hill_bytes()},
                                               {"GORVEN_SLAB_BYTES", gorven_slab_bytes()},
                                               {"GORVEN_PIT_BYTES", gorven_pit_bytes()},
                                               {"GORVEN_DEBRIS_BYTES", gorven_debris_bytes()}};
         }},
        {"water_sphere", "src/effects/summon/selm_sphere.inc",
         "The water summon's sphere, which bursts into its quads",
         [] {
             return std::vector<fx_mesh_table>{{"SELM_SPHERE_BYTES", selm_sphere_bytes()}};
         }},
        // The ground spike and the thrown stone, parts in the boss-part layout.
        {"ground_spike", "src/effects/enemy/sting_spike.inc",
         "The ground spike as it first lies and the seven key shapes it rises through",
         [] {
             // spike_mesh gives a list of vertices and faces, which fx_prims_bytes packs into
             // bytes. spike_key_bytes needs no such step, as its result is used as bytes directly.
             return std::vector<fx_mesh_table>{{"WEAPON1_SPIKE", fx_prims_bytes(spike_mesh())},
                                               {"WEAPON1_KEY_BYTES", spike_key_bytes()}};
         }},
        {"thrown_stone", "src/effects/enemy/toseki_stone.inc",
         "The thrown stone, which bursts into its faces",
         [] {
             // Packed by fx_prims_bytes like the spike, so a change to that layout changes both
             // files.
             return std::vector<fx_mesh_table>{{"TOSEKI_STONE", fx_prims_bytes(stone_mesh())}};
         }},
        // The solar-system attack's shattering planets and the shapes its models morph through.
        {"nova_spheres", "src/effects/enemy/s_nova_meshes.inc",
         "The solar-system attack's shattering spheres, the gas giant's two shapes and the "
         "sun's eight key shapes",
         [] {
             // The two spheres, the giant's shapes and the sun's keys are separate arrays in one
             // file, so remaking the file runs all four generators.
             return std::vector<fx_mesh_table>{{"S_NOVA_DWARF_SPHERE", nova_dwarf_sphere_bytes()},
                                               {"S_NOVA_INNER_SPHERE", nova_inner_sphere_bytes()},
                                               {"S_NOVA_GIANT_SHAPES", nova_giant_shape_bytes()},
                                               {"S_NOVA_SUN_KEYS", nova_sun_key_bytes()}};
         }},
        {"water_wave", "src/effects/summon/selm_wave.inc",
         "The water summon's wave in the eight key shapes it steps through",
         [] {
             return std::vector<fx_mesh_table>{{"SELM_WAVE_KEYS", selm_wave_key_bytes()}};
         }},
        // The letter curse's glyph, which bursts into its triangles.
        {"curse_glyph", "src/effects/enemy/nonosi_glyph.inc", "The letter curse's glyph",
         [] {
             return std::vector<fx_mesh_table>{{"NONOSI_GLYPH", nonosi_glyph_bytes()}};
         }},
        // The ice summon's four blocks, which shatter into their triangles.
        {"ice_fragments", "src/effects/summon/pelo_fragments.inc",
         "The ice summon's four fragment models, one a block of ice",
         [] {
             std::vector<fx_mesh_table> t;
             static const char *const names[4] = {"PELO_PIECE_0", "PELO_PIECE_1", "PELO_PIECE_2",
                                                  "PELO_PIECE_3"};
             // Here names and generator both count from 0: k = 2 makes PELO_PIECE_2.
             for (int32_t k = 0; k < 4; k++)
                 t.push_back({names[k], pelo_fragment_bytes(k)});
             return t;
         }},
        // The fire summon's plate, the shapes it heaves through, and its flame cone.
        {"fire_plate", "src/effects/summon/oxu_models.inc",
         "The fire summon's ground plate, its nine key shapes and the flame cone",
         [] {
             return std::vector<fx_mesh_table>{{"OXU_GROUND", oxu_ground_bytes()},
                                               {"OXU_KEYS", oxu_key_shape_bytes()},
                                               {"OXU_FLAME", oxu_flame_bytes()}};
         }},
        // The rock summon's mound, its key shapes and its cell tables.
        {"rock_summit", "src/effects/summon/kesp_mound.inc",
         "The rock summon's mound, the key shapes it rises through and its cell tables",
         [] {
             // The last four tables come from one function, told apart by its argument alone. A
             // name paired with the wrong constant would still compile and put the wrong cells in
             // the array.
             return std::vector<fx_mesh_table>{
                 {"KESP_MOUND", kesp_mound_bytes()},
                 {"KESP_KEYS", kesp_key_shape_bytes()},
                 {"KESP_GLOW_CELLS", kesp_cell_bytes(KESP_CELLS_GLOW)},
                 {"KESP_BOLT_A_CELLS", kesp_cell_bytes(KESP_CELLS_BOLT_A)},
                 {"KESP_BOLT_B_CELLS", kesp_cell_bytes(KESP_CELLS_BOLT_B)},
                 {"KESP_FLASH_CELLS", kesp_cell_bytes(KESP_CELLS_FLASH)}};
         }},
        // The thunder summon's dome, which the bolts become and which shatters.
        {"thunder_dome", "src/effects/summon/vorne_dome.inc",
         "The thunder summon's dome of 280 triangles",
         [] {
             return std::vector<fx_mesh_table>{{"VORNE_DOME_BYTES", vorne_dome_bytes()}};
         }},
    };
    return files;
}

// Compares the text exactly, upper and lower case included, and returns the first match, so names
// in the list must be unique. The pointer leads into the shared list and is not the caller's to
// free.
const fx_mesh_file *fx_mesh_file_named(const std::string &name) {
    for (const fx_mesh_file &f : fx_mesh_files())
        if (name == f.name) return &f;
    return nullptr;
}

// Runs the entry's generators anew on each call. The wording and spacing are part of the result,
// so a change to either alters the text of each file in the list.
std::string fx_mesh_source(const fx_mesh_file &file) {
    std::string s = std::string("// ") + file.what + ".\n// Made by hmdata fxmesh " + file.name +
                    " from its generator in tools/lib; a test checks it against the generator.\n";
    // Each piece, such as " 0xff,", takes 6 characters and a terminator, so 8 bytes are enough.
    char part[8];
    for (const fx_mesh_table &t : file.tables()) {
        // The array size is taken from the bytes themselves, so the declared size always equals
        // the number of values printed.
        s += "const uint8_t " + std::string(t.name) + "[" + std::to_string(t.bytes.size()) +
             "] = {\n";
        for (size_t i = 0; i < t.bytes.size(); i++) {
            // Three spaces open a line and each value brings its own leading space, which makes an
            // indent of four.
            if (i % 16 == 0) s += "   ";
            snprintf(part, sizeof part, " 0x%02x,", t.bytes[i]);
            s += part;
            // Ends the line after 16 values or after the last one. Both tests share one condition
            // so that a table of 32 bytes gets a single line end at i = 31. A table of 20 bytes
            // gives lines of 16 and 4 values.
            if (i % 16 == 15 || i + 1 == t.bytes.size()) s += "\n";
        }
        s += "};\n";
    }
    return s;
}
