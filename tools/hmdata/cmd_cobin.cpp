// hmdata cobin: the arena data file CO.BIN from its text form and back.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cobin_writer.h"
#include "tool_file.h"

// Turns CO.BIN into text and back, with a cobin_data value as the middle form in both directions.
// Dump unpacks the bytes and renders them as text to a file or standard output; pack parses the
// text and builds the bytes from it. The verb and the argument count are settled before the input
// is opened, and output starts only after the conversion has succeeded.
static int run_cobin(int argc, char **argv);

HMDATA_COMMAND(cobin_command, "cobin",
               "cobin pack TEXT OUT   (\"words COUNT\", \"word INDEX CODE POINTS\" lines, "
               "\"extra HEX\")\n"
               "cobin dump COBIN [TEXT]\n",
               run_cobin);

static int cobin_fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata cobin: %s: %s\n", what, detail.c_str());
    return 1;
}

static int run_cobin(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&cobin_command, nullptr);
    const bool dump = !strcmp(argv[1], "dump"), pack = !strcmp(argv[1], "pack");
    if (!dump && !pack) return hmdata_usage(&cobin_command, "unknown verb");
    // The verb and the word before it are counted too: dump has 3 arguments, or 4 with a TEXT
    // output, and pack has exactly 4.
    if ((dump && argc != 3 && argc != 4) || (pack && argc != 4))
        return hmdata_usage(&cobin_command, "wrong arguments");
    std::vector<uint8_t> input;
    if (!tool_read_file(argv[2], &input)) return cobin_fail("cannot read", argv[2]);
    cobin_data data;
    std::string error;
    if (dump) {
        if (!cobin_unpack(input.data(), input.size(), &data, &error))
            return cobin_fail(argv[2], error);
        const std::string text = cobin_text(data);
        if (argc == 3) {
            fputs(text.c_str(), stdout);
            return 0;
        }
        if (!tool_write_file(argv[3], reinterpret_cast<const uint8_t *>(text.data()), text.size()))
            return cobin_fail("cannot write", argv[3]);
        return 0;
    }
    std::vector<uint8_t> file;
    // Packing runs only when the text parsed, so error holds the message of whichever step failed.
    if (!cobin_from_text(std::string(input.begin(), input.end()), &data, &error) ||
        !cobin_pack(data, &file, &error))
        return cobin_fail(argv[2], error);
    if (!tool_write_file(argv[3], file.data(), file.size()))
        return cobin_fail("cannot write", argv[3]);
    return 0;
}
