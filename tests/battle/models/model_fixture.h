// What the battle model tests share: a data root with a model-building application
// record installed, and turning animations made by the animation writer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "amp_writer.h"
#include "file/file_fixture.h"
#include "model_app.h"

// An animation of `rotations` entries whose root rises a unit a frame from 50 and turns
// about x by `step` units a frame; with more than one entry the last also turns about z.
inline amp_writer_anim turning_anim(int rotations, int frames, int step) {
    amp_writer_anim a;
    for (int f = 0; f < frames; f++) {
        amp_writer_frame frame{};
        frame.translation[1] = int16_t(50 + f);
        frame.rotations.assign(size_t(rotations), {0, 0, 0});
        frame.rotations[0][0] = int16_t(f * step);
        if (rotations > 1) frame.rotations[size_t(rotations) - 1][2] = int16_t(512 + f * 8);
        a.frames.push_back(frame);
    }
    return a;
}

// The same as an animation file's bytes.
inline std::vector<uint8_t> turning_amp(int rotations, int frames, int step) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(amp_encode(turning_anim(rotations, frames, step), &out, &error)) << error;
    return out;
}

// The same as an entry of an animation pack.
inline amp_pack_entry turning_entry(int rotations, int frames, int step) {
    amp_pack_entry e;
    std::string error;
    EXPECT_TRUE(amp_pack_entry_of(turning_anim(rotations, frames, step), &e, &error)) << error;
    return e;
}

class model_test : public data_root_test {
  protected:
    void SetUp() override {
        data_root_test::SetUp();
        app = std::make_unique<model_app>();
    }
    void TearDown() override {
        app.reset();
        data_root_test::TearDown();
    }
    std::unique_ptr<model_app> app;
};
