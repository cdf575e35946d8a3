// hmdata kbattle: the fields the battle reads in kernel.bin (commands, attacks, the battle
// rules section, items, weapons, armour, accessories, orbs) dumped as text, and such text
// applied to a kernel.bin.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_battle_writer.h"
#include "tool_file.h"

// Turns the battle data of a kernel archive into text and puts such text back. Both verbs start by
// unpacking an existing archive into sections; dump renders these as text, while pack applies the
// text to them and packs the whole set again. Pack therefore needs a kernel as its base and cannot
// build one from text alone. The output is written last, after the steps before it have succeeded.
static int run_kbattle(int argc, char **argv);

HMDATA_COMMAND(kbattle_command, "kbattle",
               "kbattle dump KERNEL [TEXT]   (\"section ID\" lines, then \"group index field "
               "values\")\n"
               "kbattle pack TEXT KERNEL OUT   (the text's fields written into KERNEL's "
               "sections)\n",
               run_kbattle);

// Returns 1 so that a caller can report the failure and leave with the exit status in one
// statement.
static int kbattle_fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata kbattle: %s: %s\n", what, detail.c_str());
    return 1;
}

static int run_kbattle(int argc, char **argv) {
    if (argc < 2) return hmdata_usage(&kbattle_command, nullptr);
    std::vector<uint8_t> input, text;
    std::vector<kernel_section> sections;
    std::string error;
    const bool dump = !strcmp(argv[1], "dump"), pack = !strcmp(argv[1], "pack");
    if (!dump && !pack) return hmdata_usage(&kbattle_command, "unknown verb");
    if ((dump && argc != 3 && argc != 4) || (pack && argc != 5))
        return hmdata_usage(&kbattle_command, "wrong arguments");
    // The archive is the first operand of dump but the second of pack, where the text comes before
    // it.
    const char *kernel = dump ? argv[2] : argv[3];
    if (!tool_read_file(kernel, &input)) return kbattle_fail("cannot read", kernel);
    if (!kernel_archive_unpack(input.data(), input.size(), &sections, &error))
        return kbattle_fail(kernel, error);
    if (dump) {
        const std::string out = kernel_battle_text(sections);
        if (argc == 3) {
            fputs(out.c_str(), stdout);
            return 0;
        }
        if (!tool_write_file(argv[3], reinterpret_cast<const uint8_t *>(out.data()), out.size()))
            return kbattle_fail("cannot write", argv[3]);
        return 0;
    }
    if (!tool_read_file(argv[2], &text)) return kbattle_fail("cannot read", argv[2]);
    std::vector<uint8_t> archive;
    // The sections are changed in place, and packed only if the text was accepted; both calls
    // report through the same error string.
    if (!kernel_battle_from_text(std::string(text.begin(), text.end()), &sections, &error) ||
        !kernel_archive_pack(sections, &archive, &error))
        return kbattle_fail(argv[2], error);
    if (!tool_write_file(argv[4], archive.data(), archive.size()))
        return kbattle_fail("cannot write", argv[4]);
    return 0;
}
