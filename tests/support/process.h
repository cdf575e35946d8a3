// Running a command for a test: its exit code and everything it printed.
#pragma once

#include <string>

// Runs the command through the shell with standard error joined to standard output.
// Returns the exit status, or -1 when it did not exit normally.
int run_command(const std::string &command, std::string *output = nullptr);
