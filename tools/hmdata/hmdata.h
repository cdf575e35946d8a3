// hmdata: one subcommand per data format. Each format's file registers its subcommand
// with HMDATA_COMMAND; main dispatches on the first argument.
#pragma once

#include <cstddef>

struct hmdata_command {
    const char *name;
    const char *usage; // lines after "hmdata ", each ending in "\n"
    // argv[0] is the subcommand's name; returns the exit status.
    int (*run)(int argc, char **argv);
};

int hmdata_register(const hmdata_command *command);
// Prints the message and the command's usage to standard error; returns 2.
int hmdata_usage(const hmdata_command *command, const char *message);
// A dump's check that its input is the section it reads: the section its reading would
// write back has the input's size. Otherwise one line on standard error and 1; 0 when
// it matches.
int hmdata_refuse_size(const hmdata_command *command, const char *path, const char *kind,
                       size_t size, size_t expected);

#define HMDATA_COMMAND(id, name, usage, run)                                                       \
    static const hmdata_command id = {name, usage, run};                                           \
    static const int id##_registered = hmdata_register(&id)
