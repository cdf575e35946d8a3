// hmdata ai: AI script containers assembled from their readable form and disassembled.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai_asm.h"
#include "tool_file.h"

// Turns AI script text into a binary container, or a container back into text on standard output.
// Both actions take their input from argv[2], which is read whole before the action word is
// judged, so an unreadable input is reported ahead of an unknown action. The forward declaration
// is needed because the registration names run_ai, while run_ai names the registered command in
// its usage calls.
static int run_ai(int argc, char **argv);

HMDATA_COMMAND(ai_command, "ai",
               "ai asm [--fill] SOURCE OUT   (owners/owner/slot lines, labels, opcodes by "
               "name; --fill pads to the source's \"fill BYTE SIZE\" line)\n"
               "ai disasm FILE [OFFSET SIZE]   (a container, or one inside a larger file)\n",
               run_ai);

// Returns the exit code 1, so a caller can report and leave in one statement.
static int ai_fail(const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata ai: %s: %s\n", what, detail.c_str());
    return 1;
}

static int run_ai(int argc, char **argv) {
    // "asm --fill": the option comes out of the way of the file arguments.
    std::vector<char *> args(argv, argv + argc);
    // Only the place directly after "asm" counts. With "asm --fill S O" argc is 5; dropping the
    // option makes it 4 and puts S back at argv[2].
    const int with_fill = argc > 2 && !strcmp(argv[1], "asm") && !strcmp(argv[2], "--fill");
    if (with_fill) args.erase(args.begin() + 2);
    argc = int(args.size());
    argv = args.data();
    if (argc < 3) return hmdata_usage(&ai_command, nullptr);
    std::vector<uint8_t> input;
    if (!tool_read_file(argv[2], &input)) return ai_fail("cannot read", argv[2]);
    std::string error;
    if (!strcmp(argv[1], "asm")) {
        if (argc != 4) return hmdata_usage(&ai_command, "asm takes a source and an output");
        std::vector<uint8_t> block;
        // Nothing is written until assembly has succeeded, so a faulty source leaves an existing
        // output untouched.
        if (!ai_assemble(std::string(input.begin(), input.end()), &block, &error, with_fill))
            return ai_fail(argv[2], error);
        if (!tool_write_file(argv[3], block.data(), block.size()))
            return ai_fail("cannot write", argv[3]);
        return 0;
    }
    if (!strcmp(argv[1], "disasm")) {
        size_t offset = 0, size = input.size();
        if (argc == 5) {
            // Base 0 takes decimal as well as 0x numbers.
            offset = strtoul(argv[3], nullptr, 0);
            size = strtoul(argv[4], nullptr, 0);
            // The offset is tested first so that the subtraction cannot wrap. In a 100-byte file,
            // offset 90 with size 20 is refused, since 20 is more than the 10 bytes left.
            if (offset > input.size() || size > input.size() - offset)
                return ai_fail(argv[2], "the range lies outside the file");
        } else if (argc != 3) {
            return hmdata_usage(&ai_command, "disasm takes a file and an optional range");
        }
        std::string text;
        if (!ai_disassemble(input.data() + offset, size, &text, &error))
            return ai_fail(argv[2], error);
        fputs(text.c_str(), stdout);
        return 0;
    }
    return hmdata_usage(&ai_command, "unknown action");
}
