// Registry values from a plain key=value text file. The file is named by the
// environment variable HARROWMERE_REGISTRY (default "harrowmere.reg" in the
// working folder) and holds the values of one key. Lines: "name=value", '#' or ';'
// comments. The file is parsed once and kept until it changes.
#pragma once

#include <cstddef>

// The one key the program opens.
constexpr const char HOST_REGISTRY_KEY[] = "HKEY_LOCAL_MACHINE\\Software\\Corvane\\Harrowmere";

using host_reg_key = struct host_reg_key_rec *;

// Opens a key read-only; null when the key is not the program's or the file is missing.
host_reg_key host_reg_open(const char *key_path);
// A key holding the values of registry file text already in memory.
host_reg_key host_reg_parse(const char *text, size_t size);
// Copies the value's text, zero-ended, into out. Returns 1 and the stored length
// (with the terminator) in *len; 0 when the value is missing or does not fit (then
// *len is the size needed).
int host_reg_query(host_reg_key key, const char *name, char *out, size_t capacity, size_t *len);
void host_reg_close(host_reg_key key);
// The file path in use (from the environment or the default).
const char *host_reg_file_path(void);
