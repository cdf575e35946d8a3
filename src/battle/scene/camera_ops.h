// The battle camera's script commands: code, name and operand forms, one table for the
// eye scripts and one for the focus scripts. The interpreter takes the operand lengths
// from here and the assembler and disassembler the names. Operands: 'b' a signed byte,
// 'u' an unsigned byte, 'w' a signed 16-bit little-endian word.
#pragma once

#include <cstdint>
#include <cstring>

struct camera_op {
    uint8_t code;
    const char *name;
    const char *operands;
};

inline constexpr camera_op camera_eye_ops[] = {
    {0xD5, "sound", "w"},
    {0xD6, "flash", ""},
    {0xD7, "scene_byte", "bb"},
    {0xD8, "aim_damage", "ubwwwu"},
    {0xD9, "live", ""},
    {0xDA, "eased", ""},
    {0xDB, "straight", ""},
    {0xDC, "turn", ""},
    {0xDD, "scene_cam", "u"},
    {0xDE, "cam_extra", "b"},
    {0xDF, "cam_targets", ""},
    {0xE0, "to_point", "bu"},
    {0xE1, "scene", ""},
    {0xE2, "to_scene", "u"},
    {0xE3, "aim", "bbwwwu"},
    {0xE4, "aim_acting", "bwwwu"},
    {0xE5, "aim_camera", "bwwwu"},
    {0xE6, "move", "wwwu"},
    {0xE7, "follow_acting", "bwwwu"},
    {0xE9, "follow_camera", "bwwwu"},
    {0xEB, "follow", "bbwwwu"},
    {0xEF, "place", "bbwww"},
    {0xF0, "place_acting", "bwww"},
    {0xF1, "no_turn", ""},
    {0xF2, "around_acting", "bww"},
    {0xF3, "around_camera", "bww"},
    {0xF4, "wait", ""},
    {0xF5, "wait_n", "u"},
    {0xF7, "place_camera", "bwww"},
    {0xF8, "orbit", "wwwwww"},
    {0xF9, "set", "www"},
    {0xFE, "loop", ""},
    {0xFF, "hold", ""},
};

inline constexpr camera_op camera_focus_ops[] = {
    {0xD8, "aim_damage", "ubwwwu"},
    {0xD9, "live", ""},
    {0xDB, "eased", ""},
    {0xDC, "straight", ""},
    {0xDD, "scene_cam", "u"},
    {0xDE, "cam_extra", "b"},
    {0xDF, "cam_targets", ""},
    {0xE0, "to_point", "bu"},
    {0xE1, "scene", ""},
    {0xE2, "to_scene", "u"},
    {0xE3, "aim", "bbwwwu"},
    {0xE4, "aim_acting", "bwwwu"},
    {0xE5, "aim_camera", "bwwwu"},
    {0xE6, "move", "wwwu"},
    {0xE8, "follow_acting", "bwwwu"},
    {0xEA, "follow_camera", "bwwwu"},
    {0xEC, "follow", "bbwwwu"},
    {0xF0, "place", "bbwww"},
    {0xF4, "wait", ""},
    {0xF5, "wait_n", "u"},
    {0xF8, "place_camera", "bwww"},
    {0xF9, "place_acting", "bwww"},
    {0xFA, "set", "www"},
    {0xFE, "loop", ""},
    {0xFF, "hold", ""},
};

// The eye (focus 0) or focus (focus 1) table and its length.
inline const camera_op *camera_ops_of(int focus, int *count) {
    *count = focus ? int(sizeof camera_focus_ops / sizeof *camera_focus_ops)
                   : int(sizeof camera_eye_ops / sizeof *camera_eye_ops);
    return focus ? camera_focus_ops : camera_eye_ops;
}

// The command of `code`, or null: a data byte that ends the step.
inline const camera_op *camera_find_op(int focus, uint8_t code) {
    int n;
    const camera_op *ops = camera_ops_of(focus, &n);
    for (int i = 0; i < n; i++)
        if (ops[i].code == code) return &ops[i];
    return nullptr;
}

inline const camera_op *camera_find_op_named(int focus, const char *name) {
    int n;
    const camera_op *ops = camera_ops_of(focus, &n);
    for (int i = 0; i < n; i++)
        if (!strcmp(ops[i].name, name)) return &ops[i];
    return nullptr;
}

// Bytes of a command's operands.
inline int camera_operand_bytes(const camera_op *op) {
    int n = 0;
    for (const char *p = op->operands; *p; p++)
        n += *p == 'w' ? 2 : 1;
    return n;
}
