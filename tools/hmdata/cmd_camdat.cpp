// hmdata camscript and camdat: battle camera scripts assembled and disassembled, and the
// camera files packed from their readable form and dumped.
#include "hmdata.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camdat_writer.h"
#include "tool_file.h"

// Converts battle camera data between text and bytes through two commands of the same shape: check
// the argument count, read the whole input file, then convert in the direction the action word
// names. Assembling and packing write a file, while disassembling and dumping print to standard
// output. The conversions are done by the camscript and camdat helpers; when one refuses its
// input, the error string it filled goes through cam_fail, which makes it a message and exit
// status 1.
static int run_camscript(int argc, char **argv);
static int run_camdat(int argc, char **argv);

HMDATA_COMMAND(camscript_command, "camscript",
               "camscript asm eye|focus SOURCE OUT   (commands by name, ';' between them)\n"
               "camscript disasm eye|focus FILE\n",
               run_camscript);
HMDATA_COMMAND(camdat_command, "camdat",
               "camdat pack SOURCE OUT   (camera N / second / eye C: ... / focus C: ... lines)\n"
               "camdat dump FILE\n",
               run_camdat);

// Returns the exit status as well as printing, so a caller can report and leave in one statement.
// For refused input the path is passed as what, which reads "hmdata camdat: PATH: reason".
static int cam_fail(const char *command, const char *what, const std::string &detail) {
    fprintf(stderr, "hmdata %s: %s: %s\n", command, what, detail.c_str());
    return 1;
}

static int run_camscript(int argc, char **argv) {
    if (argc < 4) return hmdata_usage(&camscript_command, nullptr);
    // Anything that is not eye must be exactly focus; the helpers take the choice as 0 for eye and
    // 1 for focus.
    const bool eye = !strcmp(argv[2], "eye");
    if (!eye && strcmp(argv[2], "focus"))
        return hmdata_usage(&camscript_command, "the script is eye or focus");
    // The input is read before the action is looked at, so an unreadable file is reported ahead of
    // an unknown action.
    std::vector<uint8_t> input;
    if (!tool_read_file(argv[3], &input)) return cam_fail("camscript", "cannot read", argv[3]);
    if (!strcmp(argv[1], "asm")) {
        if (argc != 5) return hmdata_usage(&camscript_command, "asm takes a source and an output");
        std::vector<uint8_t> script;
        std::string error;
        if (!camscript_assemble(std::string(input.begin(), input.end()), eye ? 0 : 1, &script,
                                &error))
            return cam_fail("camscript", argv[3], error);
        if (!tool_write_file(argv[4], script.data(), script.size()))
            return cam_fail("camscript", "cannot write", argv[4]);
        return 0;
    }
    if (!strcmp(argv[1], "disasm")) {
        printf("%s\n", camscript_disassemble(input.data(), input.size(), eye ? 0 : 1).c_str());
        return 0;
    }
    return hmdata_usage(&camscript_command, "unknown action");
}

static int run_camdat(int argc, char **argv) {
    if (argc < 3) return hmdata_usage(&camdat_command, nullptr);
    std::vector<uint8_t> input;
    if (!tool_read_file(argv[2], &input)) return cam_fail("camdat", "cannot read", argv[2]);
    std::string error;
    camdat_file file;
    if (!strcmp(argv[1], "pack")) {
        if (argc != 4) return hmdata_usage(&camdat_command, "pack takes a source and an output");
        if (!camdat_assemble(std::string(input.begin(), input.end()), &file, &error))
            return cam_fail("camdat", argv[2], error);
        const std::vector<uint8_t> bytes = write_camdat(file);
        if (!tool_write_file(argv[3], bytes.data(), bytes.size()))
            return cam_fail("camdat", "cannot write", argv[3]);
        return 0;
    }
    if (!strcmp(argv[1], "dump")) {
        // The file is parsed whole before any text is printed, so a refused one leaves standard
        // output empty.
        if (!read_camdat(input.data(), input.size(), &file, &error))
            return cam_fail("camdat", argv[2], error);
        fputs(camdat_disassemble(file).c_str(), stdout);
        return 0;
    }
    return hmdata_usage(&camdat_command, "unknown action");
}
