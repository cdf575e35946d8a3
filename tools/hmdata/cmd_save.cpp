// hmdata save: save files.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "save_writer.h"
#include "tool_file.h"

// Prints a save file as text, or builds one from text. Both directions read the input file whole
// and share one error string, which the conversion fills for the message. Packing also hands over
// the folder of the text file, and the output is written after the conversion has succeeded.
static int run_save(int argc, char **argv);

HMDATA_COMMAND(save_command, "save", "save dump FILE\nsave pack TEXT OUT\n", run_save);

static int run_save(int argc, char **argv) {
    const bool dump = argc == 3 && !strcmp(argv[1], "dump");
    const bool pack = argc == 4 && !strcmp(argv[1], "pack");
    if (!dump && !pack) return hmdata_usage(&save_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata save: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string error;
    if (dump) {
        std::string text;
        if (!save_file_dump(in, &text, &error)) {
            fprintf(stderr, "hmdata save: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    std::string folder = argv[2];
    size_t slash = folder.rfind('/');
    // Keeps what stands before the last slash: "saves/a.txt" gives "saves", and a bare "a.txt"
    // gives ".", the current folder.
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    std::vector<uint8_t> out;
    if (!save_file_from_text(std::string(in.begin(), in.end()), folder, &out, &error)) {
        fprintf(stderr, "hmdata save: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[3], out.data(), out.size())) {
        fprintf(stderr, "hmdata save: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
