// The settings texts made of any bytes: the first byte picks the reader. 0: a pointer
// file and the option file it names (separated by a FUZZ_PART_MARK line) read into an
// application record; 1: a registry file, parsed in memory and queried, then read
// through the game's folder and device settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "graphics/directx.h"
#include "graphics/options.h"
#include "host/host_registry.h"
#include "main/initpath.h"

namespace {

const std::filesystem::path &root() {
    static bool once = false;
    const std::filesystem::path &path = fuzz_root("fuzz_settings_root");
    if (!once) {
        once = true;
        setenv("HARROWMERE_REGISTRY", (path / "in.reg").c_str(), 1);
    }
    return path;
}

void read_options(std::string_view pointer, std::string_view options) {
    if (!fuzz_put(root() / "app.cfg", pointer) || !fuzz_put(root() / "opt.cfg", options)) return;
    app_record app{};
    gfx_options_parse("/app.cfg", &app);
}

void read_registry(std::string_view text) {
    static const char *names[] = {"DataDrive",  "AppPath",       "DataPath", "MoviePath",
                                  "Sound_GUID", "MIDI_DeviceID", "DD_GUID",  "MIDI_data",
                                  "",           "datapath"};
    host_reg_key key = host_reg_parse(text.data(), text.size());
    for (const char *name : names) {
        char out[300];
        size_t len = 0;
        host_reg_query(key, name, out, sizeof out, &len);
        host_reg_query(key, name, out, 4, &len);
        host_reg_query(key, name, nullptr, 0, &len);
    }
    host_reg_close(key);
    if (!fuzz_put(root() / "in.reg", text)) return;
    init_paths();
    get_vellorn_folder();
    get_sub_folder();
    if (settings_open_key()) {
        uint8_t guid[16];
        uint32_t device = 0;
        char dd[256], midi[256];
        settings_read_sound_guid(guid);
        settings_read_midi_device(&device);
        settings_read_dd_guid(dd);
        settings_read_midi_data(midi);
        settings_close_key();
    }
    free_paths();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    root();
    std::vector<std::string_view> parts = fuzz_parts(data + 1, size - 1, 2);
    if (data[0] & 1)
        read_registry(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    else
        read_options(parts[0], parts[1]);
    return 0;
}
