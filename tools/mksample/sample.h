// The sample data set: the kernel archives (kernel.bin with every table the kernel
// loader fills and the text sections, window.bin with the glyph widths of the sample's
// font), the start state kv3demo.sav, the menu textures, and the whole data tree with its
// registry file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle_model_writer.h"
#include "hrc_writer.h"
#include "lgp_writer.h"

// The member screens' share of the sample (sample_screens.cpp): the equip masks of the
// weapon, armour and accessory tables, and the start state's extra items and key items.
void sample_screens_equip_masks(std::vector<uint8_t> *weapons, std::vector<uint8_t> *armour,
                                std::vector<uint8_t> *accessories);
void sample_screens_state(uint8_t *game_state);
// The sample party: character records, equipment and equipped orbs are shared by the
// kernel's section 3 and the start state.
std::vector<uint8_t> sample_character_records(void);
int sample_kernel_bin(std::vector<uint8_t> *out, std::string *error);
int sample_window_bin(std::vector<uint8_t> *out, std::string *error);
// One bare save slot: the 4-byte check word and the 4336-byte game state.
std::vector<uint8_t> sample_demo_save(void);
// A save file with two used slots (0 and 1) of the start state: slot 1 with more money,
// a longer play time, a battle speed of 200 and its leader further east. It lies beside the tree's
// save folder (SAMPLE_SAVE_FILE), so that play starts in the field unless a test copies it in.
std::vector<uint8_t> sample_save_file(void);
constexpr char SAMPLE_SAVE_FILE[] = "kv3/sample_save00.kv3";
// The map list and the sample maps' field files, members of the field archive.
int sample_field_files(std::vector<lgp_writer_file> *files, std::string *error);
// The gate's menu tour in the readable form of menu_script_writer.h, and the data block of
// the gate's event section that holds it; the trigger line's action script opens the menu
// with it.
std::string sample_menu_tour(void);
constexpr int SAMPLE_TOUR_BLOCK = 1;
// The background sections (image, tile map, prebuilt) of sample map 458 or 459, the cover
// tiles' depths made through the map's camera section.
int sample_background_sections(int map_id, const std::vector<uint8_t> &camera,
                               std::vector<uint8_t> *image, std::vector<uint8_t> *tiles,
                               std::vector<uint8_t> *prebuilt, std::string *error);
// The hall's field movie (sample_field_movie.cpp), movie number 2 of the common table: a
// sky the hall's figures are drawn over, and its camera track in the movie camera archive,
// which swings the camera round the hall and back to the map's own.
constexpr int SAMPLE_FIELD_MOVIE = 2;
constexpr int SAMPLE_FIELD_MOVIE_FRAMES = 30;
constexpr char SAMPLE_FIELD_MOVIE_FILE[] = "fmc02.avi";
constexpr char SAMPLE_FIELD_MOVIE_CAMERA[] = "fmc02.cam";
lgp_writer_file sample_field_movie_track(void);
int sample_write_field_movie(const std::string &movie_folder, std::string *error);
// Writes the tree under `root` (a host folder): kv3/data/..., harrowmere.reg.
int sample_write_tree(const std::string &root, std::string *error);
// The menu archive's textures: font and window pages of both sets and layouts, the
// faces and the load screen's picture (sample_menu.cpp).
int sample_menu_files(std::vector<lgp_writer_file> *files, std::string *error);
// The gate's music (sample_music.cpp): its tune as interleaved stereo frames with the loop's
// first and end frame, and music.idx naming it music 1 with its WAV file in the folder.
std::vector<int16_t> sample_gate_tune(uint32_t *loop_start, uint32_t *loop_end);
int sample_music_files(const std::string &music_folder, std::string *error);
// The battle menu's coin and arena strip textures, in the menu archive (sample_btlmenu.cpp).
int sample_btlmenu_files(std::vector<lgp_writer_file> *files, std::string *error);
// The field's marker texture, hand.tim and hand_1.tim, in data/field.
int sample_write_marker(const std::string &data, std::string *error);
// The field's jointed figures, the player's and the villager's: their skeletons and boxes
// in data/field (the models folder) and their shared standing, walking and running
// animations at the root of the tree.
constexpr char SAMPLE_FIGURE_SKELETON[] = "FIGR.HRC";
constexpr char SAMPLE_VILLAGER_SKELETON[] = "VILG.HRC";
constexpr char SAMPLE_FIGURE_IDLE[] = "FIGSTAND.A";
constexpr char SAMPLE_FIGURE_WALK[] = "FIGWALK.A";
constexpr char SAMPLE_FIGURE_RUN[] = "FIGRUN.A";
// The figure's scale text in the model list.
constexpr char SAMPLE_FIGURE_SCALE[] = "  64";
// The battles of the hall's encounter table: formations 0-2 of the hall's scene (123).
constexpr uint16_t SAMPLE_HALL_BATTLE = 492;
// Formation 3, on the stage whose crystals turn: the hall's west line starts it.
constexpr uint16_t SAMPLE_CRYSTAL_BATTLE = SAMPLE_HALL_BATTLE + 3;
// The scene archive demo.bin and the kernel's battle rules section (sample_battle.cpp).
int sample_hall_scene(std::vector<uint8_t> *out, std::string *error);
struct scene_spec;
int sample_hall_spec(scene_spec *spec, std::string *error);
// The arena (sample_arena.cpp): its scene, the next in demo.bin, whose first formation
// (SAMPLE_ARENA_BATTLE) chains to the second; CO.BIN; the technique reels' member.
constexpr uint16_t SAMPLE_ARENA_BATTLE = 496;
int sample_arena_scene(std::vector<uint8_t> *out, std::string *error);
int sample_co_bin(std::vector<uint8_t> *out, std::string *error);
void sample_reel_member(uint8_t *records);
// The technique reels' member with a full limit gauge.
void sample_reel_member_ready(uint8_t *records);
// The kernel's static limit records: the technique reels' member's first limit chains
// the techniques its reels stopped on.
std::vector<uint8_t> sample_limit_records(void);
// The attack the technique reels' first technique chains, in the kernel's attack table.
void sample_technique_attacks(uint8_t *attacks);
// The rainy field (sample_battle.cpp): the scene after the arena's, its battles on the
// stage it rains on; the gate's line in its north-west corner starts the first.
constexpr uint16_t SAMPLE_RAIN_BATTLE = 500;
constexpr int SAMPLE_RAIN_STAGE = 58;
int sample_rain_scene(std::vector<uint8_t> *out, std::string *error);
// The rites' hall: the scene after the rainy field's, one caster going round the
// monster-magic rows of the effect start table, one a turn (SAMPLE_RITE_EFFECTS).
constexpr uint16_t SAMPLE_RITES_BATTLE = 504;
constexpr int32_t SAMPLE_RITE_COUNT = 10;
// The enemy models' magic script: it preloads the action's effect, waits for it, starts it
// and names the action in the message bar.
constexpr uint8_t SAMPLE_ENEMY_MAGIC_SCRIPT = 9;
constexpr uint8_t SAMPLE_RITE_EFFECTS[SAMPLE_RITE_COUNT] = {1, 5, 6, 7, 13, 27, 31, 64, 67, 122};
int sample_rites_spec(scene_spec *spec, std::string *error);
// The kernel's attack records name the effect each plays (byte 13): spell n magic row n,
// summon n summon module n, except the last summon slot, which plays module 16.
constexpr int32_t SAMPLE_SUMMON_SECOND_FORM_SLOT = 15;
constexpr uint8_t SAMPLE_SUMMON_SECOND_FORM = 16;
// Save slot 4: the start state with an item of every item row the effect start table
// fills (SAMPLE_REACH_ITEMS, codes from SAMPLE_REACH_ITEM_FIRST on), for trying each.
constexpr int32_t SAMPLE_REACH_SLOT = 4;
constexpr int32_t SAMPLE_REACH_ITEM_COUNT = 19;
constexpr uint8_t SAMPLE_REACH_ITEMS[SAMPLE_REACH_ITEM_COUNT] = {
    0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 21, 24, 34, 35, 50, 51, 53};
constexpr int32_t SAMPLE_REACH_ITEM_FIRST = 64;
// Save slot 8: the start state with the reach items of slot 4 and no limit ready.
constexpr int32_t SAMPLE_ITEM_SLOT = 8;
// The party's limits: the growth records' limit lists of characters 0-2 (entries 3 (L - 1)
// to 3 (L - 1) + 2 offer limit level L, entry 9 level 4; 255 none). Character 2's limit
// is the technique reels, which take the level's first entry; its battle model plays no
// limit effect, so character 1 offers that limit too. A battle of slots 4-7 plays one limit
// of each of the first two members, character 0's first: the k-th entries of a level pair
// up, limit 5's hold with limit 77's release among them. Character 0's entries 10 and 11
// (level 4) are multi-hit limits whose blows its actor scripts strike one by one.
constexpr int32_t SAMPLE_TECHNIQUE_MEMBER = 2;
constexpr uint8_t SAMPLE_HOLDING_LIMIT = 5;
constexpr int32_t SAMPLE_LIMIT_ENTRIES = 12;
constexpr uint8_t SAMPLE_MEMBER_LIMITS[3][SAMPLE_LIMIT_ENTRIES] = {
    {0, 1, 4, 5, 11, 14, 15, 16, 18, 79, 21, 23},
    {7, 8, 9, 77, 10, 12, 3, 17, 19, 2, 255, 255},
    {2, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
};
// The multi-hit limits' first entry and their count; character 0's actor scripts for them
// (sample_battle_models.cpp) name the hits they strike.
constexpr int32_t SAMPLE_HIT_LIMIT_ENTRY = 10;
constexpr int32_t SAMPLE_HIT_LIMIT_SCRIPTS = 2;
// Save slots 4-7 carry every limit learned and full gauges, at limit levels 1-4 for
// characters 0 and 1 (character 2 stays at level 1, where its reels are).
constexpr int32_t SAMPLE_LIMIT_SLOT_FIRST = SAMPLE_REACH_SLOT;
constexpr int32_t SAMPLE_LIMIT_SLOTS = 4;
int sample_demo_bin(std::vector<uint8_t> *out, std::string *error);
std::vector<uint8_t> sample_battle_rules(void);
// The experience a character of the sample needs to reach `level` + 1 (its growth curve).
uint32_t sample_exp_needed(int level);
int sample_write_field_figure(const std::string &root, std::string *error);
// The jointed figures' bones (sample_models.cpp): the hips (the root), the body (a torso
// long), the head and both arms on the body, both legs on the hips, each carrying its
// part names; and a loop of `frames` frames of `steps` strides whose root turns the
// figure's z up with the hips `hip` above the feet: the legs swing `legs` degrees either
// way, the arms `arms` against them, the body leans `lean` forward and bobs `bob` units at
// every step, and the head nods `nod` degrees.
enum sample_figure_bone {
    SAMPLE_FIGURE_HIPS,
    SAMPLE_FIGURE_BODY,
    SAMPLE_FIGURE_HEAD,
    SAMPLE_FIGURE_ARM_L,
    SAMPLE_FIGURE_ARM_R,
    SAMPLE_FIGURE_LEG_L,
    SAMPLE_FIGURE_LEG_R,
    SAMPLE_FIGURE_BONES
};
std::vector<hrc_writer_bone>
sample_figure_bones(const std::vector<std::vector<std::string>> &models, float torso);
std::vector<uint8_t> sample_figure_loop(float hip, int frames, int steps, float legs, float arms,
                                        float lean, float bob, float nod);
// The battle camera files camdat0-2.bin and the effect textures SEFFECT1-3.TIM in
// data/battle (sample_battle_camera.cpp).
int sample_write_battle_cameras(const std::string &data, std::string *error);
// The scene's four fixed cameras (eye, focus) as the scene's 48-byte camera block.
void sample_scene_cameras(uint8_t block[48]);
// The battle's stages, enemy and party models (archive slot 2) and the shadow and marker
// in data/battle (sample_battle_models.cpp).
int sample_battle_models(const std::string &data, std::vector<lgp_writer_file> *files,
                         std::string *error);
// A one-colour box model NAME.RSD (with its sources and converted NAME.P) in a folder of
// the tree; data is the host folder of \kv3\data (sample_models.cpp).
int sample_write_box(const std::string &data, const std::string &folder, const std::string &name,
                     const float *lo, const float *hi, const uint8_t *colour, std::string *error);
// The battle's effect folders: the hit marks' sprite tables, the aura, barrier and gun-fire
// models and sprites, and the rain's splash texture (sample_effects.cpp).
int sample_write_effects(const std::string &data, std::string *error);

// A warden of the WARDENS summon (1-13): a posed model set, its armour tinted by k
// (sample_battle_models.cpp).
int sample_warden_set(int k, battle_model_set *set, std::string *error);
// Replaces the set's body parts (one box list a bone) with what the converters make of
// them written as a raw enemy file; 0 with the reason in `error`.
int sample_convert_body(const std::vector<std::vector<battle_box>> &parts, battle_model_set *set,
                        std::string *error);
// The summoned creature's model set (the first summon's, "LIMIT/PIMOLIDA.DAT", a golden
// wyrm) for the magic archive (sample_battle_models.cpp).
int sample_summon_models(std::vector<lgp_writer_file> *files, std::string *error);
// SUMMON/selm's creature, "LIMIT/SELMDAT.DAT": nine bones, its head at bone 8.
int sample_selm_creature(std::vector<lgp_writer_file> *files, std::string *error);
// SUMMON/PELO's creature, "LIMIT/PELUDAT.DAT": 49 bones, its wing tips at 47 and 48.
int sample_pelo_creature(std::vector<lgp_writer_file> *files, std::string *error);
// SUMMON/KESP's creature, "LIMIT/KESDAT.DAT": 46 bones, its head at bone 45.
int sample_kesp_creature(std::vector<lgp_writer_file> *files, std::string *error);
// SUMMON/VORNE's creature, "LIMIT/VORNELDA.DAT": seven bones, none of them read.
int sample_vorne_creature(std::vector<lgp_writer_file> *files, std::string *error);
// The extra models of spells and items, "LIMIT/ANGELDAT.DAT" and "LIMIT/DEATHDAT.DAT"
// (sample_extra_models.cpp).
int sample_extra_models(std::vector<lgp_writer_file> *files, std::string *error);
// The files of those folders (once written) for the magic archive, where the battle reads them.
int sample_effect_archive(const std::string &data, std::vector<lgp_writer_file> *files,
                          std::string *error);
