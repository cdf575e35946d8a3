// hmdata menuscript: a scripted menu input stream, packed from its readable form (one code
// per line, menu_script_writer.h) or dumped to it.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "menu_script_writer.h"
#include "tool_file.h"

// Converts a menu input script between its readable text and its byte stream. The verb and the
// exact argument count together pick the direction, then the whole input file is read before
// either conversion starts. Dumped text goes to standard output and messages go to standard error,
// so redirected output holds nothing but the script.
static int run_menuscript(int argc, char **argv);

// The registration names run_menuscript, and that function names menuscript_command for its usage
// text, so the function is declared ahead of both.
HMDATA_COMMAND(menuscript_command, "menuscript", "menuscript pack SRC OUT\nmenuscript dump FILE\n",
               run_menuscript);

static int run_menuscript(int argc, char **argv) {
    int pack = argc == 4 && !strcmp(argv[1], "pack");
    int dump = argc == 3 && !strcmp(argv[1], "dump");
    if (!pack && !dump) return hmdata_usage(&menuscript_command, nullptr);
    std::vector<uint8_t> in;
    if (!tool_read_file(argv[2], &in)) {
        fprintf(stderr, "hmdata menuscript: cannot read %s\n", argv[2]);
        return 1;
    }
    if (dump) {
        std::string text = menu_script_dump(in.data(), in.size());
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!menu_script_pack(std::string(in.begin(), in.end()), &bytes, &error)) {
        fprintf(stderr, "hmdata menuscript: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!tool_write_file(argv[3], bytes.data(), bytes.size())) {
        fprintf(stderr, "hmdata menuscript: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
