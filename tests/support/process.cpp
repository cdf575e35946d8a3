/*
 * Reads the command's output to its end before pclose collects the exit status, so a full pipe
 * cannot stall the child.
 */
#include "support/process.h"

#include <cstdio>
#include <sys/wait.h>

int run_command(const std::string &command, std::string *output) {
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
