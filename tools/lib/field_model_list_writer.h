// Writes a field's model list (section 2 of the field file, or the loose development
// form) from plain parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct field_model_list_anim {
    std::string name;
    uint16_t speed_factor = 1;
};

struct field_model_list_model {
    std::string name;
    int16_t value = 0;
    std::string skeleton;       // 8 characters in the section form, padded with zeros
    std::string scale = "4096"; // 4 characters
    uint8_t light_colour[3][3] = {};
    int16_t light_dir[3][3] = {};
    uint8_t ambient[3] = {};
    std::vector<field_model_list_anim> anims;
};

struct field_model_list_input {
    uint16_t reserved = 0;
    uint16_t value = 0;
    std::vector<field_model_list_model> models;
};

// The list's bytes: 1, or 0 with a message when a text does not fit its field. The loose
// form writes the skeleton as a length and a path.
int field_model_list_write(const field_model_list_input &in, int loose, std::vector<uint8_t> *out,
                           std::string *error);

// The list read back from its bytes: 1, or 0 with a message when they are cut short or
// hold more than 16 models or 64 animations a model.
int field_model_list_read(const uint8_t *data, size_t size, int loose, field_model_list_input *out,
                          std::string *error);

// The text form, one record a line ("#" starts a comment):
//   list RESERVED VALUE
//   model NAME VALUE SKELETON SCALE
//   light R G B X Y Z          (three, in order, after their model)
//   ambient R G B
//   anim NAME SPEED_FACTOR
// Names are single words; "" stands for an empty one.
std::string field_model_list_text(const field_model_list_input &in);
int field_model_list_parse_text(const std::string &text, field_model_list_input *out,
                                std::string *error);
