// Animations: the binary animation file (a 36-byte header, then per frame the root
// rotation and translation and every bone's rotation, little-endian floats), its reader
// for dumps, and animation text (a header block, an optional root_coordinate section
// and one section per bone, each a run of channel blocks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct anim_writer_frame {
    float root[6];            // rotation x, y, z (degrees), translation x, y, z
    std::vector<float> bones; // three rotations per bone
};

struct anim_writer_binary {
    int32_t version = 1;
    int32_t frame_count = 0; // the header's count; frames beyond it are still written
    int32_t bone_count = 0;
    uint8_t order[4] = {0, 1, 2, 0};
    std::vector<anim_writer_frame> frames;
};

// The frames' bone vectors are padded or cut to bone_count x 3 values.
std::vector<uint8_t> anim_write_binary(const anim_writer_binary &a);
// 0 when the bytes are shorter than the header or the frames their counts name.
int anim_read_binary(const uint8_t *data, size_t size, anim_writer_binary *out);
std::string anim_dump_binary(const anim_writer_binary &a);

struct anim_writer_channel {
    std::string key; // ":TX" ... ":RZ"
    std::vector<std::string> values;
};

struct anim_writer_text {
    int32_t frames = 0;
    int32_t bones = 0;
    std::string order = "XYZ";
    std::string resolution; // empty: not given
    bool root = true;       // write the root_coordinate section
    std::vector<anim_writer_channel> root_channels;
    std::vector<std::string> bone_names;
    std::vector<std::vector<anim_writer_channel>> bone_channels;
};

std::string anim_write_text(const anim_writer_text &t);
