// Posing against hand-worked matrices: the root's rotation order and mirroring, bone
// offsets along the parent's length, the transform's scale, rotation and position,
// bone outputs, the bone models' matrices, lighting and drawing, and frame caches.
#include <gtest/gtest.h>

#include <cmath>

#include "polygon/anm/anm_fixture.h"
#include "graphics/light.h"
#include "support/capture.h"

using namespace anm_test;

namespace {

// Row-vector rotation about one axis, as the engine's matrices hold them.
float_matrix rot(int axis, double degrees) {
    float_matrix m;
    mat_identity(&m);
    double a = degrees * M_PI / 180.0;
    // Each axis takes the next two in cyclic order, (1,2), (2,0) or (0,1), so one sign pattern
    // serves all three. For Y by 90 degrees this sets m[2][0] = 1 and m[0][2] = -1, which turns
    // the row vector (1,0,0) into (0,0,-1).
    int i = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    int j = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    m.m[i][i] = float(cos(a));
    m.m[i][j] = float(sin(a));
    m.m[j][i] = float(-sin(a));
    m.m[j][j] = float(cos(a));
    return m;
}

// With row vectors the left factor acts first, so mul(child, parent) takes a child into its
// parent's space. Sums are kept in double so that the expected values add little rounding of their
// own.
float_matrix mul(const float_matrix &a, const float_matrix &b) {
    float_matrix r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double s = 0;
            for (int k = 0; k < 4; k++)
                s += double(a.m[i][k]) * b.m[k][j];
            r.m[i][j] = float(s);
        }
    return r;
}

// The tolerance absorbs float rounding in the sines and products. A mismatch does not stop the
// loops, so a failure lists each differing element.
void expect_near(const float_matrix &got, const float_matrix &want) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(got.m[i][j], want.m[i][j], 1e-5) << "at " << i << "," << j;
}

class pose_test : public anm_app_test {
  protected:
    anim *a = nullptr;
    skeleton *s = nullptr;
    anm_transform t;
    // Slot 0 belongs to the root and slot b + 1 to bone b, so A is in slot 1 and B in slot 2.
    float_vector3 positions[4];
    float_matrix matrices[4];

    // Bones A (root, file length 5) and B (child of A, file length 2).
    void SetUp() override {
        anm_app_test::SetUp();
        // Lengths are given negative, the form in which the skeleton reader stores positive file
        // lengths.
        s = make_skeleton({{"A", "root", -5.0f}, {"B", "A", -2.0f}});
        render_setup setup;
        render_setup_init(&setup);
        setup.load_models = 0;
        setup.flags = RSD_FLAG_POSE_POSITIONS | RSD_FLAG_POSE_MATRICES;
        skeleton_load_models(nullptr, s, &setup, app);
        const uint8_t order[4] = {0, 1, 2, 0};
        a = anim_create(2, 2, order);
        anm_transform_init(&t);
        t.positions = positions;
        t.matrices = matrices;
    }
    void TearDown() override {
        anim_free(a);
        skeleton_free(s);
        anm_app_test::TearDown();
    }
    void set_root(int frame, anim_root r) { anim_set_root_value(ANIM_ROOT_ALL, frame, &r, a); }
    void set_bone(int frame, int bone, float_vector3 r) {
        anim_set_bone_value(ANIM_BONE_ALL, frame, bone, &r, a);
    }
    // The posed root, saved by the skeleton.
    float_matrix posed_root() {
        // The flag makes the pose copy its root matrix into the skeleton. It stays set afterwards,
        // which does not disturb later poses in the same test.
        s->flags |= RSD_FLAG_SAVE_POSED_ROOT;
        EXPECT_EQ(anm_pose(0, a, &t, s, app), 1);
        return s->saved_posed_root;
    }
};

TEST_F(pose_test, RootRotationOrderAndMirroring) {
    uint32_t flags = 0x807B;
    anm_set_flags(&flags);
    set_root(0, {10, 20, 30, 1, 2, 3});
    float_matrix r;
    anm_root_matrix(&r, &a->frame_index[0], a, s);
    // X by -10, then Y by 20, then Z by -30: Rz x (Ry x Rx).
    float_matrix want = mul(rot(2, -30), mul(rot(1, 20), rot(0, -10)));
    // Mirroring negates the X and Y moves and keeps Z, so (1,2,3) becomes (-1,-2,3).
    want.m[3][0] = -1;
    want.m[3][1] = -2;
    want.m[3][2] = 3;
    expect_near(r, want);

    // Another order; without bits 0 and 4 neither rotation nor translation is applied.
    a->rotation_order[0] = 2;
    a->rotation_order[1] = 0;
    a->rotation_order[2] = 1;
    // Bit 4 alone applies the translation, here without mirroring; bit 0 alone, further down,
    // applies the rotation with its signs unchanged.
    flags = 0x10;
    anm_set_flags(&flags);
    anm_root_matrix(&r, &a->frame_index[0], a, s);
    float_matrix plain;
    mat_identity(&plain);
    plain.m[3][0] = 1;
    plain.m[3][1] = 2;
    plain.m[3][2] = 3;
    expect_near(r, plain);
    flags = 0x1;
    anm_set_flags(&flags);
    anm_root_matrix(&r, &a->frame_index[0], a, s);
    // The order 2, 0, 1 applies Z first, then X, then Y, so the Z rotation is the innermost
    // factor.
    expect_near(r, mul(rot(1, 20), mul(rot(0, 10), rot(2, 30))));
}

TEST_F(pose_test, ZeroAnglesBuildNoRotation) {
    app->stats = stats_create();
    set_root(0, {0, 45, 0, 0, 0, 0});
    float_matrix r;
    anm_root_matrix(&r, &a->frame_index[0], a, s);
    // Only Y is nonzero, so a single rotation is counted; zero angles skip the matrix work.
    EXPECT_EQ(app->stats->rotations, 1);
    expect_near(r, rot(1, 45));
    stats_free(app->stats);
    // The app record is still used by TearDown, so it must not keep a pointer to the freed
    // statistics.
    app->stats = nullptr;
}

TEST_F(pose_test, BonesMoveAlongTheParentsLength) {
    uint32_t flags = 0x807B;
    anm_set_flags(&flags);
    set_root(0, {0, 0, 0, 1, 2, 3});
    set_bone(0, 1, {0, 90, 0});
    float_matrix l;
    const float_matrix *got =
        anm_bone_matrix(1, &l, &a->frame_index[0].bones[1], &a->frame_index[0], a, &s->bones[1], s);
    float_matrix want = rot(1, 90);
    // The child is shifted along Z by its parent's length, -5, and not by its own -2.
    want.m[3][2] = -5;
    expect_near(*got, want);
    // Bone A has no parent to offset it and gets no rotation here, so its local matrix is the
    // identity.
    got = anm_bone_matrix(0, &l, nullptr, &a->frame_index[0], a, &s->bones[0], s);
    float_matrix identity;
    expect_near(*got, *mat_identity(&identity));

    // H(B) = L(B) x H(A); H(A) = L(A) x R, with R the mirrored root translation.
    flags = 0x807B | ANM_WORLD_OUTPUT;
    anm_set_flags(&flags);
    // A pose pushes and pops matrices on this shared stack; an unbalanced count would shift the
    // slots used by the next pose.
    const int32_t depth = app->matrix_stacks[0]->count;
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    EXPECT_EQ(app->matrix_stacks[0]->count, depth);
    float_matrix root;
    mat_identity(&root);
    root.m[3][0] = -1;
    root.m[3][1] = -2;
    root.m[3][2] = 3;
    expect_near(matrices[1], root);
    expect_near(matrices[2], mul(want, root));
    EXPECT_NEAR(positions[0].x, -1, 1e-6);
    // B's Z is the root's 3 plus the parent's length -5, giving -2.
    EXPECT_NEAR(positions[2].z, -2, 1e-6);
}

TEST_F(pose_test, WorldOutputKeepsAnAffineLastColumn) {
    uint32_t flags = 0x8000;
    anm_set_flags(&flags);
    // The scratch matrix is given a last column that is not affine, plus a translation of 10. The
    // outputs must carry the translation but end in 0 and 1. The value stays 10 rather than 10 / 2
    // = 5, so the column is replaced and not divided out.
    app->scratch_matrix.m[0][3] = 0.5f;
    app->scratch_matrix.m[3][3] = 2.0f;
    app->scratch_matrix.m[3][0] = 10.0f;
    ASSERT_EQ(anm_pose(1, a, &t, s, app), 1);
    for (int b = 1; b <= 2; b++) {
        EXPECT_EQ(matrices[b].m[0][3], 0.0f);
        EXPECT_EQ(matrices[b].m[3][3], 1.0f);
    }
    EXPECT_FLOAT_EQ(matrices[1].m[3][0], 10.0f);
    // Without the matrix flag the outputs stay untouched.
    matrices[1].m[3][0] = 99.0f;
    s->flags &= ~RSD_FLAG_POSE_MATRICES;
    // The 99 is a marker: it survives only if this pose does not write to the matrix outputs.
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    EXPECT_EQ(matrices[1].m[3][0], 99.0f);
}

TEST_F(pose_test, TransformScaleRotationAndPosition) {
    uint32_t flags = 0x10;
    anm_set_flags(&flags);
    set_root(0, {0, 0, 0, 1, 2, 3});
    // The scale acts after the root's own move, so the translation doubles too: (1,2,3) becomes
    // (2,4,6).
    t.scale = 2.0f;
    float_matrix want;
    mat_scale_uniform(2.0f, &want);
    want.m[3][0] = 2;
    want.m[3][1] = 4;
    want.m[3][2] = 6;
    expect_near(posed_root(), want);

    anm_transform_init(&t);
    t.scale_x = 1.0f; // scales of one change nothing
    float_matrix plain;
    mat_identity(&plain);
    plain.m[3][0] = 1;
    plain.m[3][1] = 2;
    plain.m[3][2] = 3;
    expect_near(posed_root(), plain);

    // Scaling one axis changes only that column: the X diagonal becomes 3 and the X move 1 x 3 =
    // 3, while Y and Z are unchanged.
    t.scale_x = 3.0f;
    float_matrix scaled = plain;
    scaled.m[0][0] = 3;
    scaled.m[3][0] = 3;
    expect_near(posed_root(), scaled);

    // The position is rotated by the Y rotation only with bit 10.
    anm_transform_init(&t);
    // The root is zeroed so that what follows shows the transform's contribution alone.
    set_root(0, {0, 0, 0, 0, 0, 0});
    t.rot_y = 90;
    t.position = {1, 0, 0};
    float_matrix turned = rot(1, 90);
    turned.m[3][0] = 1;
    expect_near(posed_root(), turned);
    flags = 0x10 | ANM_ROTATE_POSITION;
    anm_set_flags(&flags);
    // Turning the position (1,0,0) by 90 degrees about Y gives (0,0,-1).
    turned.m[3][0] = 0;
    turned.m[3][2] = -1;
    expect_near(posed_root(), turned);

    // Bit 14 multiplies in the transform's own matrix.
    anm_transform_init(&t);
    flags = 0x10 | ANM_TRANSFORM_MATRIX;
    anm_set_flags(&flags);
    // Initialising the transform leaves its matrix as the identity, so setting this one element
    // makes it a pure move of 5 along Y.
    t.matrix.m[3][1] = 5;
    float_matrix moved;
    mat_identity(&moved);
    moved.m[3][1] = 5;
    expect_near(posed_root(), moved);
}

TEST_F(pose_test, RefusedFrames) {
    // The animation has two frames, so 0 and 1 are the valid numbers and 2 is the first one
    // refused. A null animation or skeleton is refused too, but a null transform is accepted.
    EXPECT_EQ(anm_pose(2, a, &t, s, app), 0);
    EXPECT_EQ(anm_pose(-1, a, &t, s, app), 0);
    EXPECT_EQ(anm_pose(0, nullptr, &t, s, app), 0);
    EXPECT_EQ(anm_pose(0, a, &t, nullptr, app), 0);
    EXPECT_EQ(anm_pose(0, a, nullptr, s, app), 1);
}

TEST_F(pose_test, SkeletonsWithMoreBonesThanTheAnimation) {
    // One animated bone against a skeleton of two: posing must not read rotation data for the
    // second bone, either directly or after the cache is built from that skeleton.
    anim *small = anim_create(1, 1, nullptr);
    set_bone(0, 1, {0, 0, 0});
    EXPECT_EQ(anm_pose(0, small, &t, s, app), 1);
    anim_cache_frames(small, s);
    EXPECT_EQ(anm_pose(0, small, &t, s, app), 1);
    anim_free(small);
}

TEST_F(pose_test, ModelsGetTheirMatrixAreLitAndDrawn) {
    uint32_t flags = 0x807B | ANM_WORLD_OUTPUT;
    anm_set_flags(&flags);
    rsd_resource *r = bare_model();
    // The model hangs on bone 1, so the matrix it receives must equal output slot 2.
    attach(1, r, s);
    light_record *light = light_create_default();
    r->group->light_set = light;
    set_root(0, {0, 0, 0, 1, 2, 3});

    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    ASSERT_EQ(log().matrices.size(), 1u);
    expect_near(log().matrices[0].second, matrices[2]);
    EXPECT_TRUE(log().drawn.empty());
    EXPECT_TRUE(log().lit.empty());

    // Without these flags the first pose only set the model's matrix; with them the same call also
    // lights and draws it.
    s->flags |= RSD_FLAG_POSE_DRAW | RSD_FLAG_LIT;
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    EXPECT_EQ(log().drawn.size(), 1u);
    EXPECT_EQ(log().lit.size(), 1u);
    // Pointers are compared: the light refers to the model's own matrix, not to a copy.
    EXPECT_EQ(light->fog_matrix, matrix_set_get(0, r->matrices));
    // Clearing draw stops the pose from drawing, so the count stays at 1. The direct skeleton_draw
    // call below still draws and brings it to 2.
    s->draw = 0;
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    EXPECT_EQ(log().drawn.size(), 1u);

    skeleton_draw(s, app);
    EXPECT_EQ(log().drawn.size(), 2u);
    int visited = 0;
    skeleton_for_each_group(
        &visited, [](void *n, render_group *) { ++*static_cast<int *>(n); }, s);
    EXPECT_EQ(visited, 1);
    // The light is detached before it is freed because the group lives on until TearDown and would
    // otherwise hold a dead pointer.
    r->group->light_set = nullptr;
    light_free(1, light);
}

TEST_F(pose_test, CachedFramesPoseAsUncached) {
    uint32_t flags = 0x807B | ANM_WORLD_OUTPUT;
    anm_set_flags(&flags);
    set_root(1, {10, 20, 30, 1, 2, 3});
    set_bone(1, 0, {5, 0, -7});
    set_bone(1, 1, {0, 90, 12});
    ASSERT_EQ(anm_pose(1, a, &t, s, app), 1);
    // The values are copied because the next pose writes to the same output arrays.
    float_matrix uncached[3] = {matrices[0], matrices[1], matrices[2]};
    anim_cache_frames(a, s);
    ASSERT_EQ(a->cache_flag, 1);
    // The cache is what is read now: changing the frame data changes nothing.
    set_bone(1, 1, {0, 0, 0});
    ASSERT_EQ(anm_pose(1, a, &t, s, app), 1);
    // Each cached frame holds one root matrix and two bone matrices, so frame 1 starts at 1 x 3.
    EXPECT_EQ(a->current_cache, a->cache + 3);
    expect_near(matrices[1], uncached[1]);
    expect_near(matrices[2], uncached[2]);
}

TEST_F(pose_test, RootOffsetIsAddedWhenEnabled) {
    uint32_t flags = 0x807B;
    anm_set_flags(&flags);
    anm_root_offset offset = {0, 0, 30, 0, 1, 1, 1};
    s->root_offset = &offset;
    set_root(0, {0, 10, 0, 1, 2, 3});
    float_matrix disabled = posed_root();
    offset.enable = 1;
    float_matrix enabled = posed_root();
    // The offset's 30 degrees add to the root's 10, giving 40. Its move of (1,1,1) is added after
    // mirroring: (-1,-2,3) becomes (0,-1,4), where adding it first would give (-2,-3,4).
    float_matrix want = rot(1, 40);
    want.m[3][0] = 0;
    want.m[3][1] = -1;
    want.m[3][2] = 4;
    expect_near(enabled, want);
    EXPECT_NE(disabled.m[3][2], enabled.m[3][2]);
    // The offset is a local variable, so the skeleton must drop it before the test returns and
    // TearDown runs.
    s->root_offset = nullptr;
}

} // namespace

namespace {

TEST_F(pose_test, StackSlotsWithoutMatricesPoseNothing) {
    stack_record *stack = app->matrix_stacks[0];
    void *slot = stack->items[2];
    stack->items[2] = nullptr; // the first bone's slot
    std::string text;
    text = capture_debug([&] { EXPECT_EQ(anm_pose(0, a, &t, s, app), 0); });
    EXPECT_EQ(text, "ERROR: MATRIX STACK HAS NO MATRIX \n");
    EXPECT_EQ(stack->count, 1);
    // The slot is put back so that the stack is whole again when the fixture is torn down.
    stack->items[2] = slot;
}

} // namespace

namespace {

TEST_F(pose_test, ASetWithoutWorldMatrixGetsItsOwn) {
    uint32_t flags = 0x807B;
    anm_set_flags(&flags);
    rsd_resource *r = bare_model();
    mat_free(r->matrices->world);
    r->matrices->world = nullptr;
    attach(1, r, s);
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    float_matrix *world = matrix_set_get(0, r->matrices);
    ASSERT_NE(world, nullptr);
    stack_record *stack = app->matrix_stacks[0];
    // The new matrix must not be one of the stack's slots, since later poses overwrite those and
    // would move the model.
    for (int i = 0; i < stack->capacity; i++)
        EXPECT_NE(world, stack->items[i]);
    set_root(0, {0, 0, 0, 0, 7, 0});
    ASSERT_EQ(anm_pose(0, a, &t, s, app), 1);
    // The matrix is made once: a second pose with another root move writes into the same one
    // instead of allocating again.
    EXPECT_EQ(matrix_set_get(0, r->matrices), world);
}

} // namespace
