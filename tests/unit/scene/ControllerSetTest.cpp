/*
 * Exercises the set that plays curve controllers: which ones Rebuild collects and in what order,
 * which ones UpdateAll plays, and the point ControllerRangePoint gives for an entity. Entities get
 * controllers through AddController, go into the list and reach the set by Rebuild. Two updates
 * then show in the surface's hue whether a controller played. The range tests use cell units,
 * where one cell is 5000 local units wide.
 */
#include "scene/ControllerSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControllerTestContext.h"
#include "ListItems.h"
#include "base/CursorList.h"
#include "scene/CurveController.h"
#include "scene/Entity.h"
#include "scene/MotionPath.h"
#include "scene/World.h"

namespace {

constexpr uint32_t kLoopHue = ControllerCode(CurveController::kHue, CurveController::kLooping);

std::vector<CurveController*> Listed(const ControllerSet& set) { return ListItems<CurveController>(set.controllers); }

class ControllerSetTest : public ::testing::Test {
protected:
    ControllerTestContext t;
    CursorList all;  // the scene's entity list; the test owns the entities
};

TEST_F(ControllerSetTest, RebuildListsAndBindsEveryControllerInEntityAndSlotOrder) {
    auto first = t.MeshWithSurface();
    auto silent = t.MeshWithSurface();
    auto second = t.MeshWithSurface();
    CurveController* a = ControllerTestContext::AddController(*first, 9, kLoopHue, StraightKeys(4, 0, 0.1f));
    CurveController* b = ControllerTestContext::AddController(*first, 2, kLoopHue, StraightKeys(4, 0, 0.1f));
    CurveController* c = ControllerTestContext::AddController(*second, 0, kLoopHue, StraightKeys(4, 0, 0.1f));
    // Controllers of an entity without the tracks flag stay out.
    ControllerTestContext::AddController(*silent, 0, kLoopHue, StraightKeys(4, 0, 0.1f));
    silent->hasControllers = 0;
    // AddController has already bound them; clearing the targets lets the checks below prove that
    // Rebuild binds.
    a->target = b->target = c->target = nullptr;
    for (Entity* e : {first.get(), silent.get(), second.get()}) all.Append(e);

    t.set.controllers.Append(c);  // a leftover of an earlier load
    t.set.Rebuild(all);
    // b sits in slot 2 and a in slot 9, so b comes first although it was added later. c appears
    // once, because Rebuild drops what the set held before.
    EXPECT_EQ(Listed(t.set), (std::vector<CurveController*>{b, a, c}));
    EXPECT_EQ(a->target, &first->surfaces[0]->hsl.x);
    EXPECT_EQ(c->target, &second->surfaces[0]->hsl.x);

    // An entity's destructor takes its controllers out through the controller hooks.
    first.reset();
    // The hook has also deleted a and b, so neither may be read from here on.
    EXPECT_EQ(Listed(t.set), (std::vector<CurveController*>{c}));
    t.set.Clear();
    EXPECT_TRUE(Listed(t.set).empty());
    all.Clear();
}

// Only the controllers of entities within 0.8 cell units (4000 local units) of the camera play.
TEST_F(ControllerSetTest, UpdatesOnlyControllersNearTheCamera) {
    // The diagonal cases call for straight-line distance: 2800 x sqrt(2) is about 3960 and plays,
    // 2900 x sqrt(2) is about 4101 and doesn't, though each axis stays below 4000.
    struct Case {
        D3DXVECTOR3 position;
        bool plays;
    } cases[] = {
        {{0.0f, 0.0f, 3990.0f}, true},
        {{0.0f, 2800.0f, -2800.0f}, true},
        {{0.0f, 0.0f, 4010.0f}, false},
        {{-2900.0f, 0.0f, 2900.0f}, false},
    };
    std::vector<std::unique_ptr<Entity>> entities;
    for (const Case& c : cases) {
        entities.push_back(t.MeshWithSurface());
        entities.back()->SetPosition(c.position);
        entities.back()->surfaces[0]->hsl.x = 0.9f;
        ControllerTestContext::AddController(*entities.back(), 0, kLoopHue, StraightKeys(4, 0.2f, 0.2f));
        all.Append(entities.back().get());
    }
    t.set.Rebuild(all);
    t.frameTime = 0.5f;
    t.set.UpdateAll();  // restarts
    t.set.UpdateAll();
    // After the restart the second update moves the clock by 0.5, giving 0.2 + 0.2 x 0.5 = 0.3. A
    // skipped controller leaves the 0.9 set beforehand.
    for (size_t i = 0; i < entities.size(); ++i) {
        EXPECT_NEAR(entities[i]->surfaces[0]->hsl.x, cases[i].plays ? 0.3f : 0.9f, 1e-3f) << i;
    }
    all.Clear();
}

TEST_F(ControllerSetTest, RangePointOfACameraRelativeEntityIsAtTheEyeInTheCurrentCell) {
    // The camera has left cell 6, and the scene has no camera entity.
    t.MoveCameraTo(D3DXVECTOR3(1.5f, 0.5f, 0.5f));
    ASSERT_NE(t.world->currentCell, 6);
    auto entity = t.MeshWithSurface();
    entity->placementKind = EntityPlacement::CameraRelative;
    entity->cell = 6;
    entity->sphereCentre = D3DXVECTOR3(0.0f, 0.0f, 1000.0f);
    const D3DXVECTOR3 point = ControllerRangePoint(*entity, *t.world);
    EXPECT_NEAR(point.x, t.world->cameraPoint.x, 1e-5f);
    EXPECT_NEAR(point.z, t.world->cameraPoint.z + 0.2f, 1e-5f);

    entity->surfaces[0]->hsl.x = 0.9f;
    ControllerTestContext::AddController(*entity, 0, kLoopHue, StraightKeys(4, 0.2f, 0.2f));
    all.Append(entity.get());
    t.set.Rebuild(all);
    t.frameTime = 0.5f;
    t.set.UpdateAll();
    t.set.UpdateAll();
    // Measured from cell 6 the entity would be about one cell unit from the camera, beyond 0.8,
    // and its hue would stay at 0.9.
    EXPECT_NEAR(entity->surfaces[0]->hsl.x, 0.3f, 1e-3f);
    all.Clear();
}

TEST_F(ControllerSetTest, RangePointOfAnEntityOnAPathIsThePathsTranslation) {
    auto entity = t.MeshWithSurface();
    entity->cell = 6;
    entity->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    D3DXMATRIX transform;
    D3DXMatrixTranslation(&transform, 2500.0f, -1000.0f, 500.0f);
    entity->motionPath = new MotionPath(transform, 0);
    const D3DXVECTOR3 point = ControllerRangePoint(*entity, *t.world);
    // The translation is divided by 5000 and added to the middle of cell 6: 2500 gives 0.5, -1000
    // gives -0.2 and 500 gives 0.1.
    EXPECT_NEAR(point.x, 0.5f + 0.5f, 1e-5f);
    EXPECT_NEAR(point.y, 0.5f - 0.2f, 1e-5f);
    EXPECT_NEAR(point.z, 0.5f + 0.1f, 1e-5f);
}

}  // namespace
