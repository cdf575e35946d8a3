// hmdata: packs, unpacks and lists the program's data formats.
#include "hmdata.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps the list of subcommands and hands the command line to the one named by the first argument.
// Registrations fill the list before main runs; main then either prints every usage, runs the
// match, or reports an unknown name with status 2.
constexpr int MAX_COMMANDS = 64;

// The list and its count live inside functions so that registrations from other files' static
// initialization can use them before main starts.
const hmdata_command *&command_at(int i) {
    static const hmdata_command *commands[MAX_COMMANDS];
    return commands[i];
}

int &command_count() {
    static int count = 0;
    return count;
}

void print_usage(FILE *out) {
    fprintf(out, "usage:\n");
    for (int i = 0; i < command_count(); i++) {
        const char *line = command_at(i)->usage;
        while (*line) {
            const char *end = strchr(line, '\n');
            // The last line may lack its newline; the length then runs to the string's end.
            int n = end ? int(end - line) : int(strlen(line));
            fprintf(out, "  hmdata %.*s\n", n, line);
            line += n + (end ? 1 : 0);
        }
    }
}

} // namespace

int hmdata_register(const hmdata_command *command) {
    // A command past the limit is left out, and only the 0 returned tells so.
    if (command_count() >= MAX_COMMANDS) return 0;
    command_at(command_count()++) = command;
    return 1;
}

int hmdata_usage(const hmdata_command *command, const char *message) {
    if (message) fprintf(stderr, "hmdata %s: %s\n", command->name, message);
    fprintf(stderr, "usage:\n");
    const char *line = command->usage;
    while (*line) {
        const char *end = strchr(line, '\n');
        int n = end ? int(end - line) : int(strlen(line));
        fprintf(stderr, "  hmdata %.*s\n", n, line);
        line += n + (end ? 1 : 0);
    }
    return 2;
}

int hmdata_refuse_size(const hmdata_command *command, const char *path, const char *kind,
                       size_t size, size_t expected) {
    if (size == expected) return 0;
    fprintf(stderr, "hmdata %s: %s is not a %s: %zu bytes where one of its contents has %zu\n",
            command->name, path, kind, size, expected);
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 2 || !strcmp(argv[1], "help") || !strcmp(argv[1], "-h") ||
        !strcmp(argv[1], "--help")) {
        print_usage(stdout);
        return 0;
    }
    // Shifting by one makes the subcommand's name its argv[0].
    for (int i = 0; i < command_count(); i++)
        if (!strcmp(command_at(i)->name, argv[1])) return command_at(i)->run(argc - 1, argv + 1);
    fprintf(stderr, "hmdata: unknown format %s\n", argv[1]);
    print_usage(stderr);
    return 2;
}
