#include "scene/CurveController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ControllerTestContext.h"
#include "DrawTestContext.h"
#include "scene/ControllerSet.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/MotionPath.h"
#include "scene/Scene.h"

namespace {

constexpr uint32_t kLoopHue = ControllerCode(CurveController::kHue, CurveController::kLooping);

// Segments of 2, 5, 13 and 1 seconds, so the bisection runs 9, 11, 14 and 9 steps; the time tangents are not
// the chords, so time does not follow s linearly.
const std::vector<CurveKeySpec> kHermiteKeys = {
    {0.0f, 0.0f, 1.0f, 2.0f}, {2.0f, 1.0f, 2.0f, -1.0f}, {7.0f, 3.0f, 5.0f, 0.5f},
    {20.0f, -1.0f, 13.0f, 3.0f}, {21.0f, 0.0f, 1.0f, 1.0f},
};

class CurveControllerTest : public ::testing::Test {
protected:
    ControllerTestContext t;
};

// The values of a looping controller over the curve above at 0.7 s a frame, worked out in single precision
// from the rule: both time and value through the segment's Hermite curve with the stored tangents, the
// bisection's steps by segment duration, the value of its last evaluation, at most one key a frame. Each
// differs by more than 7e-5 from what one bisection step more or less, or one more evaluation at the final s,
// would give.
TEST_F(CurveControllerTest, LoopingValuesFollowTheHermiteBisection) {
    auto entity = t.MeshWithSurface();
    CurveController* controller = ControllerTestContext::AddController(*entity, 0, kLoopHue, kHermiteKeys);
    float& hue = entity->surfaces[0]->hsl.x;
    hue = 42.0f;
    t.frameTime = 0.7f;

    struct Vector {
        int frame;
        float value;
    } vectors[] = {
        {1, 42.0f},          // the loader left the cursor on the last key: a restart, nothing written
        {2, 0.765797079f},   // 9 steps
        {3, 1.0703826f},
        {4, 0.969979227f},   // 11 steps
        {8, 2.22570324f},
        {11, 2.99975443f},
        {13, 2.62699199f},   // 14 steps
        {18, 0.966990829f},
        {24, -0.697677255f},
        {30, -0.926374078f}, // the last segment, 9 steps
        {31, -0.926374078f}, // past the last key: restarts without writing
        {32, 0.765797079f},  // and plays again from the start
    };
    int frame = 0;
    for (const Vector& v : vectors) {
        while (frame < v.frame) {
            controller->Update(t.set);
            ++frame;
        }
        EXPECT_NEAR(hue, v.value, 5e-6f) << "frame " << v.frame;
    }
    EXPECT_FLOAT_EQ(controller->clock, 0.7f);
}

TEST_F(CurveControllerTest, AdvancesAtMostOneKeyAFrame) {
    auto entity = t.MeshWithSurface();
    CurveController* controller = ControllerTestContext::AddController(*entity, 0, kLoopHue, kHermiteKeys);
    t.frameTime = 0.7f;
    controller->Update(t.set);  // restart
    t.frameTime = 10.0f;        // clock 10 lies in the third segment; the cursor reaches only the second
    controller->Update(t.set);
    EXPECT_EQ(controller->keys.cursor, controller->keys.head->next);
    EXPECT_NEAR(entity->surfaces[0]->hsl.x, 2.99975443f, 5e-6f);
}

TEST_F(CurveControllerTest, ACurveOfThreeKeysNeverPlays) {
    auto entity = t.MeshWithSurface();
    CurveController* controller =
        ControllerTestContext::AddController(*entity, 0, kLoopHue, StraightKeys(3, 0.2f, 0.1f));
    entity->surfaces[0]->hsl.x = 0.9f;
    t.frameTime = 0.5f;
    for (int i = 0; i < 10; ++i) controller->Update(t.set);
    EXPECT_EQ(entity->surfaces[0]->hsl.x, 0.9f);
    EXPECT_EQ(controller->clock, 0.0f);
}

TEST_F(CurveControllerTest, TargetsBindByKind) {
    auto mesh = t.MeshWithSurface();
    EntitySurface* surface = mesh->surfaces[0];
    auto effect = std::make_unique<Entity>(EntityKind::Effect, &t.context);
    ASSERT_NE(effect->EffectPayload(), nullptr);
    auto bareMaterial = t.MeshWithSurface();
    delete bareMaterial->surfaces[0]->material;
    bareMaterial->surfaces[0]->material = nullptr;

    struct Case {
        Entity* entity;
        uint32_t code;
        const float* expected;
    } cases[] = {
        {mesh.get(), ControllerCode(25, 1), &surface->hsl.x},
        {mesh.get(), ControllerCode(26, 2), &surface->hsl.y},
        {mesh.get(), ControllerCode(27, 3), &surface->hsl.z},
        {mesh.get(), ControllerCode(28, 4), &surface->material->Diffuse.a},
        {mesh.get(), ControllerCode(29, 1), &surface->uScroll},
        {mesh.get(), ControllerCode(30, 1), &surface->vScroll},
        {mesh.get(), ControllerCode(25, 1) | CurveController::kMotionPathBit, &surface->hsl.x},
        {effect.get(), ControllerCode(34, 1), &t.values.values[1]},
        {effect.get(), ControllerCode(57, 1), &t.values.values[24]},
        // Nothing to drive:
        {mesh.get(), ControllerCode(24, 1), nullptr},
        {mesh.get(), ControllerCode(31, 1), nullptr},
        {mesh.get(), ControllerCode(33, 1), nullptr},
        {mesh.get(), ControllerCode(58, 1), nullptr},
        {mesh.get(), ControllerCode(34, 1), nullptr},           // no effect instance
        {mesh.get(), ControllerCode(25, 1, 1), nullptr},        // surface index at the surface count
        {mesh.get(), ControllerCode(25, 1, 200), nullptr},      // beyond the surface array
        {bareMaterial.get(), ControllerCode(28, 1), nullptr},   // alpha of a surface without material
        {bareMaterial.get(), ControllerCode(27, 1), &bareMaterial->surfaces[0]->hsl.z},
    };
    for (const Case& c : cases) {
        CurveController controller(0, c.entity, c.code);
        controller.BindTarget();
        EXPECT_EQ(controller.target, c.expected) << std::hex << c.code;
    }
    EXPECT_EQ(t.values.asked, effect->EffectPayload());
}

TEST_F(CurveControllerTest, TriggerModesFollowTheirChannel) {
    for (int channel = 0; channel < ControllerSet::kTriggerChannels; ++channel) {
        SCOPED_TRACE(channel);
        ControllerTestContext c;
        auto entity = c.MeshWithSurface();
        CurveController* controller = ControllerTestContext::AddController(
            *entity, 0, ControllerCode(CurveController::kHue, CurveController::kFirstTrigger + channel),
            StraightKeys(4, 0.2f, 0.2f));
        float& hue = entity->surfaces[0]->hsl.x;
        hue = 0.9f;
        c.frameTime = 0.5f;

        // Idle until the channel rises: its cursor stays on the last key.
        c.set.triggerChannels[(channel + 1) % 4] = 1.0f;
        for (int i = 0; i < 4; ++i) controller->Update(c.set);
        EXPECT_EQ(hue, 0.9f);

        // While the channel stays up the curve restarts every frame and never reaches its first key's time.
        c.set.triggerChannels[channel] = 0.5f;
        for (int i = 0; i < 4; ++i) controller->Update(c.set);
        EXPECT_EQ(hue, 0.9f);
        EXPECT_EQ(controller->clock, 0.0f);

        // Once it falls the curve plays through once, then rests.
        c.set.triggerChannels[channel] = 0.0f;
        std::vector<float> played;
        for (int i = 0; i < 10; ++i) {
            controller->Update(c.set);
            played.push_back(hue);
        }
        const std::vector<float> expected = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f};
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(played[i], expected[i], 1e-3f) << i;
    }
}

TEST_F(CurveControllerTest, ModesWithoutAPlayerNeverPlay) {
    for (int mode : {0, 8, 255}) {
        auto entity = t.MeshWithSurface();
        CurveController* controller =
            ControllerTestContext::AddController(*entity, 0, ControllerCode(25, mode), StraightKeys(4, 0.2f, 0.2f));
        controller->Restart();
        entity->surfaces[0]->hsl.x = 0.9f;
        t.frameTime = 0.5f;
        for (int i = 0; i < 4; ++i) controller->Update(t.set);
        EXPECT_EQ(entity->surfaces[0]->hsl.x, 0.9f) << mode;
        EXPECT_EQ(controller->clock, 0.0f) << mode;
    }
}

class VisibilityTest : public CurveControllerTest {
protected:
    static constexpr float kRadius = 1000.0f;  // local units
    void Near(Entity& entity) { entity.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 500.0f)); }
    void Far(Entity& entity) { entity.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 3000.0f)); }
    CurveController* Add(Entity& entity, int slot, int kind, int mode, const std::vector<CurveKeySpec>& keys) {
        CurveController* controller = ControllerTestContext::AddController(
            entity, slot, ControllerCode(kind, mode), keys);
        controller->radius = kRadius;
        return controller;
    }
    // One frame of every controller of the entity, in slot order.
    void Frame(Entity& entity) {
        for (CurveController* controller : entity.controllers) {
            if (controller) controller->Update(t.set);
        }
    }
    // Plays the frames and checks the property and the entity's state after each.
    void ExpectFrames(Entity& entity, const float& property, const std::vector<float>& values,
                      const std::vector<int>& states) {
        for (size_t i = 0; i < values.size(); ++i) {
            Frame(entity);
            EXPECT_NEAR(property, values[i], 1e-3f) << "frame " << i;
            EXPECT_EQ(entity.controllerState, states[i]) << "frame " << i;
        }
    }
};

TEST_F(VisibilityTest, AppearsOnceInRangeAndDisappearsOnceOutOfIt) {
    auto entity = t.MeshWithSurface();
    Far(*entity);
    Add(*entity, 0, CurveController::kHue, CurveController::kAppear, StraightKeys(4, 0.2f, 0.2f));
    Add(*entity, 1, CurveController::kSaturation, CurveController::kDisappear, StraightKeys(4, 0.1f, 0.1f));
    EntitySurface& surface = *entity->surfaces[0];
    surface.hsl = D3DXVECTOR3(0.9f, 0.9f, 0.9f);
    t.frameTime = 0.5f;

    // Far away the appear curve rests at its first value.
    Frame(*entity);
    EXPECT_EQ(surface.hsl.x, 0.2f);
    EXPECT_EQ(entity->controllerState, CurveController::kWaitingToAppear);

    Near(*entity);
    ExpectFrames(*entity, surface.hsl.x, {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.7f, 0.7f, 0.7f},
                 {2, 2, 2, 2, 2, 2, 2, 1, 1});
    EXPECT_EQ(surface.hsl.y, 0.9f);  // the disappear curve waits for the entity to leave

    Far(*entity);
    ExpectFrames(*entity, surface.hsl.y, {0.9f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.35f, 0.35f, 0.35f},
                 {3, 3, 3, 3, 3, 3, 3, 0, 0});
    EXPECT_EQ(surface.hsl.x, 0.2f);  // waiting to appear again, at its first value
}

// Every controller of an entity in the mode plays on the transition, and the shared state moves on only when
// the longest of them has ended.
TEST_F(VisibilityTest, TwoControllersOfOneModeBothPlay) {
    for (int mode : {CurveController::kAppear, CurveController::kDisappear}) {
        SCOPED_TRACE(mode);
        ControllerTestContext c;
        auto entity = c.MeshWithSurface();
        EntitySurface& surface = *entity->surfaces[0];
        const bool appear = mode == CurveController::kAppear;
        if (appear) {
            Far(*entity);
        } else {
            Near(*entity);
            entity->controllerState = CurveController::kAppeared;
        }
        auto* shortCurve =
            ControllerTestContext::AddController(*entity, 2, ControllerCode(25, mode), StraightKeys(4, 0.2f, 0.2f));
        auto* longCurve = ControllerTestContext::AddController(*entity, 5, ControllerCode(26, mode),
                                                               StraightKeys(4, 0.1f, 0.1f, 2.0f));
        shortCurve->radius = longCurve->radius = kRadius;
        c.frameTime = 0.5f;
        auto frame = [&] {
            shortCurve->Update(c.set);
            longCurve->Update(c.set);
        };
        // Time enough for either clock to run up before the transition.
        for (int i = 0; i < 20; ++i) frame();

        if (appear) {
            Near(*entity);
        } else {
            Far(*entity);
        }
        std::vector<int> states;
        for (int i = 0; i < 14; ++i) {
            frame();
            states.push_back(entity->controllerState);
            if (i == 4) {
                EXPECT_NEAR(surface.hsl.y, 0.1f + 0.1f * 2.5f, 1e-3f);
            }
        }
        EXPECT_NEAR(surface.hsl.x, 0.2f + 0.2f * 2.5f, 1e-3f);  // its last frame inside the curve
        EXPECT_NEAR(surface.hsl.y, 0.1f + 0.1f * 5.5f, 1e-3f);
        const int playing = appear ? CurveController::kPlayingAppear : CurveController::kPlayingDisappear;
        const int done = appear ? CurveController::kAppeared : CurveController::kWaitingToAppear;
        std::vector<int> expected(14, playing);
        expected[12] = expected[13] = done;  // the long curve's clock passes 6 s in the 13th frame
        EXPECT_EQ(states, expected);
    }
}

class TextureScrollTest : public ::testing::Test {
protected:
    TextureScrollTest() {
        t.frameTime = 0.5f;
        t.currentScene = &scene;
        entity = std::make_unique<Entity>(EntityKind::Mesh, &t.context);
        entity->vertexCount = 6;
        entity->vertices = new EntityVertex[6];
        entity->indices = new uint16_t[6]{0, 1, 2, 2, 3, 60};
        entity->surfaces[0] = new EntitySurface();
        entity->surfaceCount = 1;
        scene.renderer.RebuildBuffers(entity.get());
    }
    ~TextureScrollTest() override { entity.reset(); }

    std::vector<float> Us() const {
        std::vector<float> us;
        for (int i = 0; i < entity->vertexCount; ++i) us.push_back(entity->vertices[i].u);
        return us;
    }
    // Scrolls surface 0 at the rate for one frame of 0.5 s.
    void Scroll(int kind, float rate) {
        CurveController controller(0, entity.get(), ControllerCode(kind, CurveController::kLooping));
        controller.BindTarget();
        *controller.target = rate;
        controller.ApplyTextureScroll();
    }

    DrawTestContext t;
    Scene scene{&t.context};
    std::unique_ptr<Entity> entity;
};

TEST_F(TextureScrollTest, MovesTheRecordsOfTheIndexRangeOnly) {
    struct Case {
        int32_t first, count;
        std::vector<float> us;
    } cases[] = {
        {0, 3, {1, 1, 1, 0, 0, 0}},
        {2, 2, {0, 0, 2, 0, 0, 0}},  // a record named by two indices moves twice
        {3, 3, {0, 0, 1, 1, 0, 0}},  // index 60 names no record
        {0, 6, {1, 1, 2, 1, 0, 0}},
        // Ranges outside the six indices move nothing.
        {4, 3, {0, 0, 0, 0, 0, 0}},
        {-1, 2, {0, 0, 0, 0, 0, 0}},
        {0, 7, {0, 0, 0, 0, 0, 0}},
        {2147483647, 2, {0, 0, 0, 0, 0, 0}},
        {0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < entity->vertexCount; ++i) entity->vertices[i].u = 0.0f;
        entity->surfaces[0]->firstIndex = c.first;
        entity->surfaces[0]->indexCount = c.count;
        Scroll(CurveController::kUScroll, 2.0f);
        EXPECT_EQ(Us(), c.us) << c.first << " + " << c.count;
    }
}

TEST_F(TextureScrollTest, RewritesTheVertexBuffer) {
    entity->surfaces[0]->firstIndex = 0;
    entity->surfaces[0]->indexCount = 3;
    Scroll(CurveController::kVScroll, -1.0f);
    std::vector<EntityGeometryVertex> drawn = ReadVertices(entity->buffers[0].vertexBuffer, 6);
    EXPECT_EQ(drawn[1].v, -0.5f);
    EXPECT_EQ(drawn[3].v, 0.0f);
    EXPECT_EQ(drawn[1].u, 0.0f);
}

TEST_F(TextureScrollTest, OwnVerticesMoveInsteadOfTheEntitysRecords) {
    EntitySurface& surface = *entity->surfaces[0];
    surface.ownVertices = 1;
    surface.ownVertexCount = 2;
    surface.ownVertexRecords = new EntityVertex[2];
    surface.indexPairs = new uint16_t[2][2]{{0, 4}, {1, 5}};
    Scroll(CurveController::kUScroll, 1.0f);
    EXPECT_EQ(surface.ownVertexRecords[0].u, 0.5f);
    EXPECT_EQ(surface.ownVertexRecords[1].u, 0.5f);
    EXPECT_EQ(Us(), std::vector<float>(6, 0.0f));
}

TEST_F(TextureScrollTest, CurveValueIsARateAroundOneHalf) {
    entity->surfaces[0]->indexCount = 3;
    for (float value : {0.5f, 0.75f}) {
        for (int i = 0; i < entity->vertexCount; ++i) entity->vertices[i].u = 0.0f;
        CurveController controller(0, entity.get(), ControllerCode(CurveController::kUScroll, 1));
        controller.scale = 4.0f;
        for (const CurveKeySpec& k : StraightKeys(4, value, 0.0f)) {
            controller.keys.AddKey(D3DXVECTOR2(k.time, k.value), D3DXVECTOR2(k.timeTangent, k.valueTangent));
        }
        controller.BindTarget();
        controller.Restart();
        controller.Update(ControllerSet());
        EXPECT_NEAR(entity->surfaces[0]->uScroll, (value - 0.5f) * 4.0f, 1e-6f);
        // A value of one half is rate 0 and leaves the coordinates alone.
        EXPECT_NEAR(entity->vertices[0].u, (value - 0.5f) * 4.0f * 0.5f, 1e-6f) << value;
    }
}

TEST_F(CurveControllerTest, MotionPathBitDrivesThePathInsteadOfTheTarget) {
    auto entity = t.MeshWithSurface();
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, 10.0f, 0.0f, 0.0f);
    entity->motionPath = new MotionPath(transform, 0);
    for (int k = 0; k < 4; ++k) {
        auto* point = new MotionPathPoint;
        point->position = D3DXVECTOR3(0.0f, 0.0f, 100.0f * float(k));
        entity->motionPath->AddPoint(point);
    }
    entity->motionPath->BuildArcLengthTable();
    CurveController* controller = ControllerTestContext::AddController(
        *entity, 0, kLoopHue | CurveController::kMotionPathBit, StraightKeys(4, 0.0f, 0.25f));
    entity->surfaces[0]->hsl.x = 0.9f;
    t.frameTime = 2.0f;
    controller->Update(t.set);  // restart
    controller->Update(t.set);  // clock 2: fraction one half
    EXPECT_EQ(entity->surfaces[0]->hsl.x, 0.9f);
    EXPECT_NEAR(entity->Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(entity->Position().z, 150.0f, 0.2f);
}

}  // namespace
