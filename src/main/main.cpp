// The game's entry, start-up and shutdown, and the small routines of its main source.
#include "main/main.h"
#include "wm/wm.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "battle/battle.h"
#include "battle/init/init.h"
#include "dbg/dbg.h"
#include "field/field.h"
#include "file/lgp.h"
#include "file/smcdfile.h"
#include "graphics/directx.h"
#include "graphics/dx_dbg.h"
#include "graphics/dx_init.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/options.h"
#include "host/host_file.h"
#include "host/host_registry.h"
#include "host/host_text.h"
#include "host/host_window.h"
#include "input/pad.h"
#include "main/com.h"
#include "main/hub.h"
#include "main/initpath.h"
#include "main/timer.h"
#include "main/unpack.h"
#include "mem/mem.h"
#include "menu/game_state.h"
#include "menu/menu.h"
#include "menu/party.h"
#include "menu/save_file.h"
#include "movie/movie.h"
#include "polygon/rsd.h"
#include "sound/midi1.h"
#include "sound/sound.h"
#include "sound/sound_settings.h"

static const char SRC[] = "src/main/main";

// Memory tracking is off in normal runs.
static const int32_t GAME_MEMORY_TRACKING = 0;
// The pointer file of the display options, in the data root.
static const char GAME_OPTION_POINTER_FILE[] = "APP.CFG";

static const int32_t SOUND_EFFECT_43 = 43;

// The archives start-up opens, in order, with their slots. The world map's archive is not
// among the six the start-up opens by its own order; the world map reads its data from
// slot 5 and opens nothing itself, so it is opened here with the others, and a data set
// without it fails at start-up as a missing field archive does.
struct game_archive {
    const char *name;
    int slot;
};
static const game_archive GAME_ARCHIVES[] = {
    {"moviecam/moviecam.lgp", 14}, {"battle/bdemo.lgp", 2}, {"battle/mdemo.lgp", 3},
    {"menu/menu_us.lgp", 4},       {"field/fchar.lgp", 0},  {"field/fdemo.lgp", 1},
    {"wm/world_us.lgp", 5},
};

// How far start-up got, so that shutdown releases only what exists: a failed start-up
// is shut down too.
enum : int32_t {
    STARTED_NONE = 0,
    STARTED_DISPLAY = 1,  // DirectX start-up was tried (it releases its own leftovers)
    STARTED_INPUT = 2,    // paths, menu textures, input
    STARTED_SOUND = 3,    // sound, MIDI, effect 43
    STARTED_ARCHIVES = 4, // every archive open
    STARTED_FIELD = 5,    // field set-up, movie hooks, COM
    STARTED_MENUS = 6,    // kernel data and menu render states
};
static int32_t g_started;
static int32_t g_com_started;

static main_record *g_main_record;

main_record *main_record_get(void) {
    return g_main_record;
}

// Start-up makes and shutdown drops the record itself; this puts one in place for the
// hub's checks without a whole start-up.
void main_record_set(main_record *record) {
    g_main_record = record;
}

main_record *create_main_record(void) {
    auto *record = static_cast<main_record *>(mem_calloc(1, sizeof(main_record), SRC, __LINE__));
    if (!record) return nullptr;
    record->word[0] = 1;
    record->word[1] = 1;
    record->word[6] = 1;
    record->word[3] = 4;
    return record;
}

void free_main_record(main_record *record, app_record *app) {
    if (!record) return;
    if (record->resource) rsd_free(record->resource, app);
    record->resource = nullptr;
    mem_free(record, SRC, __LINE__);
}

// Part of the record's interface; no code reads the words it resets, so nothing calls it.
void reset_main_record(main_record *record) {
    if (!record) return;
    for (int32_t i = 13; i <= 34; i++)
        record->word[i] = 0;
    for (int32_t i : {15, 16, 22, 28, 29})
        record->word[i] = 1;
}

void game_entry(void) {
    mem_set_tracking(GAME_MEMORY_TRACKING);
    app_record *app = app_create_default();
    if (!app) return;
    app->width = 640;
    app->height = 480;
    app->bpp = 16;
    app->full_screen = 1;
    app->primary_device = 0;
    app->system_memory = 0;
    app->software_device = 0;
    app->rgb_color_model = 1;
    app->caps = 0;
    app->show_cursor = 0;
    app->projection_params.fov = 90.0f;
    app->projection_params.near_plane = 125.0f;
    app->projection_params.far_plane = 50000.0f;
    app->d3d2 = 1;
    app->alpha = 1;
    app->driver_kind = 0;
    app->log_output = 0;
    app->debug_output = 0;
    app->sw_lock = 1;
    app->callbacks.on_init = game_init;
    app->callbacks.on_shutdown = game_shutdown;
    app->callbacks.on_enter = hub_enter;
    app->callbacks.on_exit = hub_exit;
    app->callbacks.on_frame = hub_main;
    app->callbacks.on_mouse = hub_mouse;
    app->callbacks.on_keys = hub_keys;
    app->callbacks.on_activate = hub_activate;
    app->callbacks.on_device_change = nullptr;
    // A display option file named by APP.CFG in the data root may change the display
    // options, the back end among them ("sw" as its tenth word draws in software).
    if (FILE *pointer = host_fopen(GAME_OPTION_POINTER_FILE, "rb")) {
        fclose(pointer);
        gfx_options_parse(GAME_OPTION_POINTER_FILE, app);
    }
    app_set(app);
}

// A failure that ends play: its debug line, and the same text for the program's exit
// (which shows it unless the debug line is shown already).
static void report_failure(const char *text) {
    debug_print(text);
    app_record *app = app_get();
    host_set_exit_failure(text, app && (app->log_output || app->debug_output));
}

static int open_archives(void) {
    for (const game_archive &archive : GAME_ARCHIVES) {
        char path[GAME_PATH_SIZE + 32];
        if (!game_path_join(path, sizeof path, get_data_path(), archive.name)) path[0] = 0;
        debug_forget_refusal();
        int opened = 0;
        if (path[0]) {
            data_file_reading reading(path);
            opened = lgp_open(path, archive.slot);
        }
        if (!opened) {
            // The archive's refusal, if its bytes caused it, says why.
            char reason[512];
            debug_last_refusal(reason, sizeof reason);
            // A data folder that is not there is the settings' fault, not the archive's.
            if (!reason[0] && data_path_from_settings() && host_folder_exists(get_data_path()) != 0)
                snprintf(reason, sizeof reason, "DataPath \"%s\" of %s leads to no folder",
                         get_data_path(), host_reg_file_path());
            char line[GAME_PATH_SIZE + sizeof reason + 64];
            snprintf(line, sizeof line, "Failed to load: %s%s%s\n", path, reason[0] ? ": " : "",
                     reason);
            report_failure(line);
            return 0;
        }
    }
    return 1;
}

int32_t load_screen_at_startup;

// The last step of start-up, also run when DirectX start-up failed.
static void start_play(void) {
    if (field_module.load_demo_save) field_module.load_demo_save();
    loaded_state_flag = 1;
    party_rebuild_slot_tables();
    start_game_timer();
    prev_module = MAIN_STATE_NONE;
}

// The game's routines that the engine calls, handed down once at start-up.
static const sound_settings GAME_SOUND_SETTINGS = {
    settings_open_key, settings_close_key, settings_read_sound_guid, settings_read_midi_device,
    settings_read_midi_data};

int game_init(app_record *app) {
    file_set_lzss_unpacker(lzss_decompress);
    sound_set_settings(&GAME_SOUND_SETTINGS);
    g_started = STARTED_NONE;
    g_com_started = 0;
    battle_debug_display = 0;
    movie_ended = 0;
    if (GAME_MEMORY_TRACKING) mem_print_usage();

    g_main_record = create_main_record();
    main_state = MAIN_STATE_FIELD;

    g_started = STARTED_DISPLAY;
    if (!dx_initialize(app)) {
        report_failure("Failed to initialize DirectDraw and Direct3D\n");
        start_play();
        return 0;
    }

    init_paths();
    menu_texture_table_clear();
    pad_init(app);
    pad_set_repeat(200, 50);
    g_started = STARTED_INPUT;

    host_window window = app ? app->window : nullptr;
    sound_init(get_sound_path(), get_music_path(), window);
    midi_init(get_midi_path(), window);
    sound_load(SOUND_EFFECT_43, nullptr);
    g_started = STARTED_SOUND;

    if (!open_archives()) {
        main_state = MAIN_STATE_END_OF_PLAY;
        return 0;
    }
    g_started = STARTED_ARCHIVES;

    rsd_set_convert_mode(0);
    if (field_module.set_display_mode) field_module.set_display_mode(0, 2);
    char field_folder[GAME_PATH_SIZE + 8];
    game_path_join(field_folder, sizeof field_folder, get_data_path(), "field/");
    if (field_module.global_init) field_module.global_init(app, field_folder, field_folder);
    rsd_default_flags = RSD_FLAG_POSE_DRAW;
    movie_startup();
    uint32_t com_result = com_initialize();
    if (com_result != 0)
        movie_log("Failed to initialize COM (0x%8.8X)\n", com_result);
    else
        g_com_started = 1;
    host_show_cursor(0);
    if (GAME_MEMORY_TRACKING) mem_print_usage();
    g_started = STARTED_FIELD;

    init_projection(app);
    field_start_word = 0;
    load_kernel_data();
    menu_render_states_create();
    menu_defaults_init();
    clear_field_state_words();
    field_flag_word = 0;
    g_started = STARTED_MENUS;

    start_play();
    // With a save to continue from, play opens on the load screen.
    save_scan_files(0);
    if (file_status[0] == SAVE_FILE_PRESENT || file_status[1] == SAVE_FILE_PRESENT) {
        main_state = MAIN_STATE_LOAD_SCREEN;
        load_screen_at_startup = 1;
    }
    return 1;
}

void game_shutdown(app_record *app) {
    // Play that ends without the closing movie (the window closed) leaves the clock
    // running: stop it before the state it writes goes away.
    stop_game_timer();
    free_main_record(g_main_record, app);
    g_main_record = nullptr;
    free_paths();
    lgp_close_all();
    if (g_started >= STARTED_SOUND) {
        sound_shutdown();
        midi_shutdown();
        sound_free(SOUND_EFFECT_43);
    }
    if (g_started >= STARTED_INPUT) pad_shutdown();
    if (g_started >= STARTED_MENUS) menu_render_states_free();
    if (g_started >= STARTED_FIELD && field_module.global_exit) field_module.global_exit();
    if (wm_module.global_exit) wm_module.global_exit();
    if (GAME_MEMORY_TRACKING) {
        mem_print_usage();
        mem_dump();
    }
    if (g_started >= STARTED_FIELD) {
        movie_release_sound();
        movie_close();
        if (g_com_started) com_uninitialize();
        movie_cleanup();
    }
    g_com_started = 0;
    if (g_started >= STARTED_DISPLAY) dx_uninitialize(app);
    g_started = STARTED_NONE;
}

void init_projection(app_record *app) {
    float_vector3 offset = {0.0f, 1250.0f, 2500.0f};
    float_matrix world;
    mat_translation(&offset, &world);
    mat_set_world(&world, app);
}

void clear_screen_black(app_record *app) {
    gfx_set_viewport(0, 0, 640, 480, app);
    gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport_all(app);
    gfx_flip(app);
    gfx_clear_viewport_all(app);
}

void draw_gdi_text(int32_t x, int32_t y, const char *text, host_dc *dc) {
    if (!dc || !text) return;
    host_dc_set_bk_color(dc, 0xFF0000);
    host_dc_set_text_color(dc, 0x00FFFF);
    host_dc_text_out(dc, x, y, text, int32_t(strlen(text)));
}

void play_sound_exclusive(int32_t effect) {
    if (gs_sound_effects_off()) return;
    SoundAccessSection(SOUND_EFFECTS_STOP, 0, 0, 0, 0, 0);
    sound_play_cached(effect, 64, 127, 0);
}

int32_t get_resolution_mode(void) {
    return 2;
}

void clear_field_state_words(void) {
    field_state_words[0] = 0;
    field_state_words[1] = 0;
}
