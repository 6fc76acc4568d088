// The beam machinery: the turn table, the directions successive beams leave in, a sprite's move and turns
// along its path (one turn per step), where plate and cube beams part at the last division, the limit of a
// path, the closed-shell clear, and that every path is freed and rebased exactly once however its sprites
// died.
#include <gtest/gtest.h>

#include <vector>

#include "effects/engine/BeamPaths.h"
#include "effects/engine/ShellOpenness.h"
#include "PlateEffectContext.h"

namespace {

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

D3DXVECTOR3 DirectionOf(const BeamElement& e) { return MatrixRow(e.frame, 2); }
D3DXVECTOR3 PositionOf(const BeamElement& e) { return MatrixRow(e.frame, 3); }

// An instance of no entity holding hand-made sprites and paths; what it still holds is freed at the end.
struct BareBeams {
    EffectInstance instance{nullptr, nullptr};
    ~BareBeams() { FreeElements(instance); }

    // A path of the divisions (time, turn), not advanced again in this pass (frame).
    static BeamPath* Path(std::vector<BeamDivision> divisions, int frame) {
        auto* path = new BeamPath(frame);
        path->divisionCount = int32_t(divisions.size());
        for (size_t i = 0; i < divisions.size(); ++i) path->divisions[i] = divisions[i];
        path->limit = 100;
        path->done = 1;
        return path;
    }
    // A sprite of the path at the origin heading along +z, born at the clock.
    BeamElement* Sprite(BeamPath* path, float speed) {
        auto* sprite = new BeamElement();
        sprite->path = path;
        ++path->liveCount;
        sprite->speed = speed;
        sprite->birthTime = instance.clock;
        sprite->next = instance.elements;
        instance.elements = sprite;
        ++instance.elementCount;
        return sprite;
    }
};

class BeamPathsTest : public ::testing::Test {
protected:
    PlateEffectContext t;
    BeamRules plateRules;
    BeamValues values;
    const BeamEmitter emitter = MakeBeamEmitter(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(0, 1, 0));

    void Step(EffectInstance& instance, const BeamRules& rules, float dt) {
        instance.clock += dt;
        StepBeamSprites(*t.manager, instance, emitter, rules, values, dt);
    }
};

TEST_F(BeamPathsTest, EachTurnSendsTheDirectionToOneAxisOfTheFrame) {
    D3DXMATRIX frame;
    // A frame whose rows are distinct axes: right +y, up +z, direction +x.
    MatrixFromBasis(&frame, D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(5, 6, 7));
    const struct {
        int turn;
        D3DXVECTOR3 direction;
    } kCases[] = {{0, {0, 0, 1}},  {1, {0, 0, -1}}, {2, {0, 1, 0}}, {3, {0, -1, 0}},
                  {4, {1, 0, 0}},  {5, {-1, 0, 0}}, {6, {1, 0, 0}}, {-1, {1, 0, 0}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.turn);
        D3DXMATRIX turned;
        D3DXMatrixMultiply(&turned, &TurnMatrix(c.turn), &frame);
        ExpectNear(MatrixRow(turned, 2), c.direction);
        ExpectNear(MatrixRow(turned, 3), D3DXVECTOR3(5, 6, 7));  // the position stays
        D3DXVECTOR3 right = MatrixRow(turned, 0), up = MatrixRow(turned, 1), forward = MatrixRow(turned, 2);
        EXPECT_NEAR(D3DXVec3Dot(&right, &up), 0.0f, 1e-6f);
        EXPECT_NEAR(D3DXVec3Dot(&up, &forward), 0.0f, 1e-6f);
    }
}

TEST_F(BeamPathsTest, SuccessiveBeamsLeaveAlongTheSixAxesOfTheTurnedEntityInTurn) {
    Entity* entity = t.AddBuiltinPlates(40);
    D3DXMatrixRotationY(&entity->placement, D3DX_PI / 2);  // the entity faces +x
    t.manager->CreateEffect(entity);
    EffectInstance& instance = t.InstanceOf(entity);
    D3DXVECTOR3 position, direction, up;
    instance.values[kPlateSysRadius] = 0.1f;
    ASSERT_TRUE(PrepareBeamUpdate(entity, kPlateSysRadius, &position, &direction, &up));
    EXPECT_FLOAT_EQ(instance.radius, 100.0f);
    EXPECT_FLOAT_EQ(entity->sphereRadius, 100.0f);
    const BeamEmitter turned = MakeBeamEmitter(position, direction, up);
    ExpectNear(MatrixRow(turned.frame, 2), D3DXVECTOR3(1, 0, 0));
    ExpectNear(MatrixRow(turned.frame, 0), D3DXVECTOR3(0, 0, 1));  // D^ x U

    values.beamRate = 1.0f;
    values.cap = 100;
    const D3DXVECTOR3 kExpected[] = {{0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const D3DXVECTOR3& expected : kExpected) {
        const BeamElement* before = instance.elements;
        instance.clock += 1.001f;
        EmitBeams(*t.manager, instance, turned, plateRules, values);
        ASSERT_NE(instance.elements, before) << "one beam a second";
        EXPECT_EQ(instance.elements->next, before);
        EXPECT_EQ(instance.elements->head, 1);
        ExpectNear(DirectionOf(*instance.elements), expected);
    }
}

TEST_F(BeamPathsTest, ASpritePassingTwoDivisionsInOneStepTurnsOnceAndOnceMoreInTheNextOnItsTrack) {
    BareBeams beams;
    BeamPath* path = beams.Path({{0.1f, 0}, {0.15f, 2}, {5.0f, 0}}, t.frameCount);
    BeamElement* sprite = beams.Sprite(path, 100.0f);
    Step(beams.instance, plateRules, 0.2f);
    EXPECT_EQ(sprite->number, 1);
    ExpectNear(PositionOf(*sprite), D3DXVECTOR3(0, 10, 10));  // 10 along +z, round the corner, 10 up
    ExpectNear(DirectionOf(*sprite), D3DXVECTOR3(0, 1, 0));
    Step(beams.instance, plateRules, 0.0f);
    EXPECT_EQ(sprite->number, 2);
    ExpectNear(PositionOf(*sprite), D3DXVECTOR3(5, 5, 10));  // back to the second corner, 5 to the frame's right
    ExpectNear(DirectionOf(*sprite), D3DXVECTOR3(1, 0, 0));
    Step(beams.instance, plateRules, 0.0f);
    EXPECT_EQ(sprite->number, 2) << "no division passed";
}

TEST_F(BeamPathsTest, PlateBeamsDieAtTheirLastDivisionWhileCubeBeamsTurnThereAndRunOnAccelerating) {
    BeamRules cubeRules;
    cubeRules.cubeBeams = true;
    values.speed = 100.0f;
    values.acceleration = 50.0f;
    for (const BeamRules* rules : {&plateRules, &cubeRules}) {
        SCOPED_TRACE(rules->cubeBeams ? "cube beams" : "plate beams");
        BareBeams beams;
        BeamPath* path = beams.Path({{0.1f, 0}, {0.2f, 1}}, t.frameCount);
        BeamElement* sprite = beams.Sprite(path, 100.0f);
        BeamElement* other = beams.Sprite(path, 100.0f);
        other->birthTime = -10.0f;  // long past its fade
        for (int i = 0; i < 4; ++i) Step(beams.instance, *rules, 0.06f);
        if (!rules->cubeBeams) {
            EXPECT_EQ(beams.instance.elements, nullptr) << "both died: the fade, the last division";
            EXPECT_EQ(beams.instance.elementCount, 0);
            EXPECT_NE(beams.instance.freeElements, nullptr);
            continue;
        }
        ASSERT_EQ(beams.instance.elements, sprite);
        EXPECT_EQ(sprite->next, nullptr);
        EXPECT_EQ(beams.instance.elementCount, 1);
        EXPECT_EQ(sprite->number, 2) << "turned at the last division too";
        EXPECT_NEAR(sprite->speed, 100.0f + 0.24f * 50.0f, 1e-3f);
        ExpectNear(DirectionOf(*sprite), D3DXVECTOR3(0, 0, 1));  // up, then the turned frame's down: ahead again
        EXPECT_EQ(path->liveCount, 1);
    }
}

TEST_F(BeamPathsTest, APathThatReachedItsLimitStaysDoneWhenItsSpritesDie) {
    BareBeams beams;
    BeamPath* path = beams.Path({{10.0f, 0}}, t.frameCount - 1);
    path->done = 0;
    path->limit = 3;
    BeamElement* head = beams.Sprite(path, 0.0f);
    values.elementRate = 1000.0f;
    values.cap = 100;
    values.fadeRate = 0.0f;
    Step(beams.instance, plateRules, 0.01f);  // 10 sprites due, room for 2
    EXPECT_EQ(path->liveCount, 3);
    EXPECT_EQ(path->done, 1);
    EXPECT_EQ(head->head, 1);
    EXPECT_EQ(beams.instance.elements->elementNumber, 3);
    beams.instance.elements->birthTime = -1e6f;
    values.fadeRate = 1.0f;
    head->birthTime = beams.instance.clock;
    beams.instance.elements->next->birthTime = beams.instance.clock;
    for (int i = 0; i < 3; ++i) {
        ++t.frameCount;
        Step(beams.instance, plateRules, 0.01f);
    }
    EXPECT_EQ(path->liveCount, 2);
    EXPECT_EQ(beams.instance.elementCount, 2);
}

TEST_F(BeamPathsTest, EveryPathIsRebasedOnceAndFreedOnceEvenWhenTheSpriteThatAdvancedItDied) {
    Entity* entity = t.AddBuiltinPlates(40);
    t.manager->CreateEffect(entity);
    EffectInstance& instance = t.InstanceOf(entity);
    // Two paths; the first one's newest sprite is the first of it that the walk meets, and it dies at the
    // last division in the step in which it advanced its path.
    BeamPath* dying = BareBeams::Path({{0.01f, 0}}, t.frameCount);
    BeamPath* living = BareBeams::Path({{100.0f, 0}}, t.frameCount);
    for (BeamPath* path : {living, dying, living, dying}) {
        auto* sprite = new BeamElement();
        sprite->path = path;
        ++path->liveCount;
        sprite->birthTime = instance.clock - (path == dying ? 0.005f : 0.0f);
        sprite->next = instance.elements;
        instance.elements = sprite;
        ++instance.elementCount;
    }
    instance.elements->birthTime = instance.clock - 1.0f;  // the newest of `dying`: past its only division
    ++t.frameCount;
    values.cap = 0;
    Step(instance, plateRules, 0.001f);
    EXPECT_EQ(instance.elementCount, 3);
    EXPECT_EQ(dying->liveCount, 1);
    for (const BeamElement* e = instance.elements; e; e = e->next) {
        if (e->path == dying) {
            EXPECT_EQ(e->head, 0) << "the path has no head now";
        }
    }

    const float runningBefore[2] = {dying->runningTime, living->runningTime};
    instance.clock = 50.0f;
    RebasePlateTimes(instance, 45.0f);
    EXPECT_FLOAT_EQ(dying->runningTime, runningBefore[0] - 35.0f);
    EXPECT_FLOAT_EQ(living->runningTime, runningBefore[1] - 35.0f);
    EXPECT_FLOAT_EQ(instance.clock, 15.0f);
    EXPECT_EQ(dying->liveCount, 1) << "the marks are gone";
    EXPECT_EQ(living->liveCount, 2);
    // The scene's deletion releases the instance: each path once (a leak or a double delete fails the run).
}

TEST_F(BeamPathsTest, AClosedLinkedShellClearsTheBeamsAndFreesTwentyPooledSpritesAStep) {
    Entity* entity = t.AddBuiltinPlates(40);
    Entity* shell = t.AddEffect("the shell");
    EffectInstance& shellInstance = t.InstanceOf(shell);
    // The stub type's Release leaves its state block alone.
    std::unique_ptr<EffectStateBlock> shellState(new EffectStateBlock(4, 4, 7, 0, 0));
    shellInstance.stateBlock = shellState.get();
    EffectInstance& instance = t.InstanceOf(entity);
    instance.AddLink("the shell");
    t.manager->LinkEffects(*t.scene);  // resolves and creates the linked effect
    ASSERT_TRUE(instance.Created());

    shellInstance.stateBlock->floats[kShellOpenness] = 0.5f;
    t.Passes(300, {entity});
    ASSERT_GT(instance.elementCount, 40);
    const int live = instance.elementCount;
    EXPECT_EQ(LinkedShellOpenness(instance), 0.5f);

    shellInstance.stateBlock->floats[kShellOpenness] = 0.0f;
    t.Pass({entity});
    EXPECT_EQ(instance.elements, nullptr);
    EXPECT_EQ(instance.elementCount, 0);
    EXPECT_EQ(instance.lastEmission, 0.0f);
    EXPECT_FLOAT_EQ(instance.clock, t.frameTime * instance.values[kPlateTimeAdjust]);
    EXPECT_EQ(instance.plateCount, 0);
    auto pooled = [&] {
        int n = 0;
        for (const BeamElement* e = instance.freeElements; e; e = e->next) ++n;
        return n;
    };
    EXPECT_EQ(pooled(), live - 20);
    t.Pass({entity});
    EXPECT_EQ(pooled(), live - 40);

    // Open again: it starts from the empty state, its first beam due one interval later.
    shellInstance.stateBlock->floats[kShellOpenness] = 1.0f;
    t.Passes(100, {entity});
    EXPECT_GT(instance.elementCount, 0);
}

TEST_F(BeamPathsTest, ASpritesSizeRisesToThePeakAlongItsBeamAndFallsBehindIt) {
    const struct {
        float f, peak, atten, factor;
    } kCases[] = {
        {0.1f, 0.2f, 1.0f, 0.3826834f},  // sin(f / peak x pi/4)
        {0.2f, 0.2f, 1.0f, 1.0f},        // the falling side starts at 1
        {0.6f, 0.2f, 1.0f, (0.9238795f - 0.7071068f) * 3.4142136f},  // cos(pi/8), halfway down
        {1.0f, 0.2f, 1.0f, 0.0f},
        {1.0f, 0.2f, 0.5f, 0.5f},        // half the shape
        {0.3f, 0.7f, 0.0f, 1.0f},        // no shape at all
        {1.0f, 1.0f, 1.0f, 1.0f},        // a peak at the very end
        {0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.f << " " << c.peak << " " << c.atten);
        BeamLook look;
        look.radPeak = c.peak;
        look.attenShape = c.atten;
        EXPECT_NEAR(BeamShapeFactor(c.f, look), c.factor, 1e-5f);
    }
}

TEST_F(BeamPathsTest, ASpriteIsDrawnAtItsSizeInTheColourOfItsLifeFacingTheCamera) {
    Entity* entity = t.AddBuiltinPlates(40);
    entity->SetPosition(D3DXVECTOR3(100, 0, 0));
    t.manager->CreateEffect(entity);
    t.world->Place(entity, entity->cell);
    t.world->Cull();
    EffectInstance& instance = t.InstanceOf(entity);
    BeamPath* path = BareBeams::Path({{1.0f, 0}}, t.frameCount);
    path->limit = 4;
    auto* sprite = new BeamElement();
    sprite->path = path;
    path->liveCount = 1;
    sprite->elementNumber = 2;
    sprite->life = 0.5f;
    sprite->colour1 = D3DXCOLOR(1, 0, 0, 1);
    sprite->colour2 = D3DXCOLOR(0, 0, 1, 1);
    SetTranslation(sprite->frame, D3DXVECTOR3(3, 4, 5));
    instance.elements = sprite;
    instance.elementCount = 1;

    BeamLook look;
    look.sizeBase = 2.0f;
    look.radPeak = 0.25f;
    look.attenShape = 0.8f;
    t.devices[0].ClearCalls();
    DrawBeamSprites(*t.manager, entity, look, 1.0f);
    const std::vector<orv::test::RecordedCall> draws = t.devices[0].CallsOf("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 6 * sizeof(EffectVertex));
    const auto* v = reinterpret_cast<const EffectVertex*>(draws[0].vertices.data());
    const float size = 2.0f * (1.0f - 0.5f * 0.8f) * BeamShapeFactor(0.5f, look);
    ExpectNear(D3DXVECTOR3(v[0].x, v[0].y, v[0].z), D3DXVECTOR3(3 + size, 4 + size, 5));  // up + right
    ExpectNear(D3DXVECTOR3(v[5].x, v[5].y, v[5].z), D3DXVECTOR3(3 - size, 4 - size, 5));
    EXPECT_EQ(v[0].colour, 0xFF800080u) << "halfway from colour 2 to colour 1";
    // Sprite positions are cell-local already: the world transform moves them by the slot's offset alone.
    const D3DXMATRIX world = t.devices[0].CallsOf("SetTransform").back().matrix;
    ExpectNear(D3DXVECTOR3(world._41, world._42, world._43),
               t.scene->renderer.SlotOffset(t.world->SlotOfEntity(entity)));
}

}  // namespace
