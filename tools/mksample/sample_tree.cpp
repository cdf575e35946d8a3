// The sample data tree: the six archives start-up opens, the kernel files, the start
// state inside the field archive, and the registry file that points the game at it.
// The paths are the program's defaults, so that the tree works without the registry
// file too.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "audio_writer.h"
#include "bytes/bytes.h"
#include "avi_writer.h"
#include "lgp_writer.h"
#include "sample.h"
#include "sample_fx.h"
#include "sample_wm.h"
#include "tool_file.h"

namespace {

// Each doubled backslash is one backslash in the written file. The array also holds a terminating
// zero, which the last write of sample_write_tree leaves out by taking sizeof minus one.
const char REGISTRY_TEXT[] =
    "# Harrowmere settings (HKEY_LOCAL_MACHINE\\Software\\Corvane\\Harrowmere)\n"
    "DataDrive=C:\n"
    "AppPath=\\kv3\\\n"
    "DataPath=\\kv3\\data\\\n"
    "MoviePath=\\kv3\\data\\movies\\\n"
    "MIDI_DeviceID=0\n";

// The length comes from strlen, so the entry holds the text without its terminating zero, and a
// zero inside the text would cut it short.
lgp_writer_file text_file(const char *name, const char *text) {
    return {name, std::vector<uint8_t>(text, text + strlen(text))};
}

// A camera track of `words` 32-bit words: records of ten words that move a camera along
// a line, one per movie frame.
lgp_writer_file camera_track(const char *name, int words) {
    std::vector<uint8_t> data;
    // The writer keeps a pointer to the vector and the words land there, so data must stay alive
    // and in place until the loop ends.
    byte_writer w(&data);
    for (int i = 0; i < words; i++) {
        // The count need not be a multiple of ten: 300 words make 30 whole records, while 95 make
        // nine and leave a tenth with only its first five words.
        int frame = i / 10, word = i % 10;
        // Words 0 to 2 of a record grow by 16 a frame and the other seven by 4. Word 12 is frame
        // 1, word 2, so 2000 + 16 = 2016; word 23 is frame 2, word 3, so 3000 + 8 = 3008.
        w.u32(uint32_t(word * 1000 + frame * (word < 3 ? 16 : 4)));
    }
    return {name, data};
}

// Returns 1 on success and 0 on failure, so that calls chain with &&. The error is set only on
// failure, as the path followed by the archive writer's own reason.
int write_archive(const std::string &path, const std::vector<lgp_writer_file> &files,
                  std::string *error) {
    std::string why;
    if (!lgp_write_file(path.c_str(), files, &why)) {
        *error = path + ": " + why;
        return 0;
    }
    return 1;
}

// Follows the same 1 or 0 convention as write_archive, but the file writer gives no reason, so the
// message names just the path.
int write_file(const std::string &path, const std::vector<uint8_t> &data, std::string *error) {
    if (!tool_write_file(path.c_str(), data.data(), data.size())) {
        *error = path + ": cannot write";
        return 0;
    }
    return 1;
}

// The effects (audio.fmt, audio.dat) and the music (music.idx and its WAV files).
int write_sounds(const std::string &data, std::string *error) {
    // This call takes no error string, so its message is made here; sample_music_files below is
    // handed the caller's.
    if (!audio_write_sample(data + "/sound", data + "/music")) {
        *error = data + "/sound: the sample sounds could not be written";
        return 0;
    }
    return sample_music_files(data + "/music", error);
}

} // namespace

// Makes the folders first, then builds the kernel files and archive lists in memory, then writes
// them out. It stops at the first failure with 0 and a message in error, which must not be null;
// whatever was written by then stays on disk.
int sample_write_tree(const std::string &root, std::string *error) {
    const std::string data = root + "/kv3/data";
    std::error_code code;
    for (const char *folder :
         {"moviecam", "battle", "menu", "field", "kernel", "movies", "sound", "music", "wm"}) {
        // Missing parents are made too, and a folder that already exists is no error, so the tool
        // can run again over an earlier tree. Failures arrive in code instead of as an exception.
        std::filesystem::create_directories(data + "/" + folder, code);
        if (code) {
            *error = data + "/" + folder + ": " + code.message();
            return 0;
        }
    }

    std::vector<uint8_t> kernel, window, demo, arena;
    if (!sample_kernel_bin(&kernel, error) || !sample_window_bin(&window, error) ||
        !sample_demo_bin(&demo, error) || !sample_co_bin(&arena, error))
        return 0;
    // This is the bare slot for the field archive; the complete save file with its several slots
    // is built separately by sample_save_file in the final chain.
    std::vector<uint8_t> save = sample_demo_save();
    std::vector<lgp_writer_file> field_files = {{"kv3demo.sav", save}}, menu_files;
    std::vector<lgp_writer_file> wm_files;
    const char *readme = "Sample archive. Its contents come with the module that reads it.\n";
    std::vector<lgp_writer_file> battle_files = {text_file("readme.txt", readme)};
    if (!sample_battle_models(data, &battle_files, error)) return 0;
    std::vector<lgp_writer_file> magic_files = {text_file("readme.txt", readme)};
    // One list passes through all the effect, summon and creature steps, so mdemo.lgp can be
    // written only after the last of them.
    if (!sample_write_effects(data, error) || !sample_effect_archive(data, &magic_files, error) ||
        !sample_write_fx(data, &magic_files, error) ||
        !sample_write_fx_extra(data, &magic_files, error) ||
        !sample_summon_models(&magic_files, error) || !sample_selm_creature(&magic_files, error))
        return 0;
    if (!sample_pelo_creature(&magic_files, error) || !sample_kesp_creature(&magic_files, error))
        return 0;
    if (!sample_vorne_creature(&magic_files, error) || !sample_extra_models(&magic_files, error))
        return 0;
    // The menu list is likewise shared by two steps, and both must finish before menu_us.lgp is
    // written.
    if (!sample_field_files(&field_files, error) || !sample_menu_files(&menu_files, error) ||
        !sample_btlmenu_files(&menu_files, error) || !sample_wm_archive(&wm_files, error))
        return 0;
    // The chain runs left to right and ends at the first 0, so error keeps the message of the step
    // that failed. It relies on the folders made above.
    return write_archive(data + "/moviecam/moviecam.lgp",
                         {camera_track("fmc00.cam", 300), camera_track("fmc01.cam", 95),
                          camera_track("fm1_00.cam", 200), sample_field_movie_track()},
                         error) &&
           write_archive(data + "/battle/bdemo.lgp", battle_files, error) &&
           write_archive(data + "/battle/mdemo.lgp", magic_files, error) &&
           write_archive(data + "/menu/menu_us.lgp", menu_files, error) &&
           write_archive(data + "/field/fchar.lgp", {text_file("readme.txt", readme)}, error) &&
           write_archive(data + "/field/fdemo.lgp", field_files, error) &&
           write_archive(data + "/wm/world_us.lgp", wm_files, error) &&
           sample_wm_terrain(data + "/wm", error) &&
           write_file(data + "/kernel/kernel.bin", kernel, error) &&
           write_file(data + "/battle/demo.bin", demo, error) &&
           write_file(data + "/battle/CO.BIN", arena, error) &&
           write_file(data + "/kernel/window.bin", window, error) && write_sounds(data, error) &&
           sample_write_field_figure(root, error) && sample_write_marker(data, error) &&
           sample_write_battle_cameras(data, error) &&
           avi_write_sample_movies(data + "/movies", error) &&
           sample_write_field_movie(data + "/movies", error) &&
           write_file(root + "/" + SAMPLE_SAVE_FILE, sample_save_file(), error) &&
           write_file(root + "/harrowmere.reg",
                      std::vector<uint8_t>(REGISTRY_TEXT, REGISTRY_TEXT + sizeof REGISTRY_TEXT - 1),
                      error);
}
