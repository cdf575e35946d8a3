// Debug output and DirectX result checking.
#pragma once

#include <cstdint>
#include <cstdio>

struct log_file {
    int32_t on;
    int32_t to_debugger;
    int32_t reopen;
    const char *path;
    FILE *stream;
};

void debug_print(const char *text);
// debug_print of a formatted text (formatted into a bounded buffer).
void debug_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
int dx_check(uint32_t code, const char *file, int line);
const char *dx_error_text(uint32_t code);
log_file *log_file_create(int reopen, const char *path);
log_file *log_file_create_reopen(const char *path);
void log_file_write(const char *text, log_file *log);
int log_file_close(log_file *log);
