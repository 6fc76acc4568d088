// One scene drawn on two screen devices: every device draws with its own buffers and its own resource
// textures, and losing one device releases only that device's objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "support/RecordingDevice.h"
#include "SceneTestContext.h"

using orv::test::RecordedCall;
using orv::test::RecordingDevice;

namespace {

constexpr int kDevices = 2;

// Resource textures of slot 0 for each device, answered from the current device's set as the application
// does.
class PerDeviceServices : public TextureHooks {
public:
    explicit PerDeviceServices(const unsigned& slot) : slot_(slot) {}
    IDirect3DTexture9* ResourceTexture(int slot) override { return slot == 0 ? textures[slot_] : nullptr; }
    IDirect3DTexture9* MarkerTexture() override { return nullptr; }
    IDirect3DTexture9* textures[kDevices] = {};

private:
    const unsigned& slot_;
};

class SceneDevicesTest : public ::testing::Test {
protected:
    SceneDevicesTest() : services(t.deviceSlot) {
        t.SetHooks({.textures = &services});
        for (int d = 0; d < kDevices; ++d) {
            devices[d].CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &services.textures[d], nullptr);
        }
        scene = std::make_unique<Scene>(&t.context);
    }
    ~SceneDevicesTest() override {
        scene.reset();
        for (IDirect3DTexture9* texture : services.textures) texture->Release();
    }

    void Select(int d) {
        t.currentDevice = &devices[d];
        t.deviceSlot = unsigned(d);
    }

    // A six-vertex triangle-list mesh of the scene with a textured surface over its first triangle and a
    // surface with its own copy of the second, built while device `on` is current.
    Entity* MakeMesh(int on) {
        Select(on);
        auto* entity = new Entity(EntityKind::Mesh, &t.context);
        scene->AddEntity(entity);
        entity->primitive = D3DPT_TRIANGLELIST;
        entity->vertexCount = 6;
        entity->vertices = new EntityVertex[6];
        entity->indices = new uint16_t[6];
        for (int i = 0; i < 6; ++i) {
            entity->vertices[i].position = D3DXVECTOR3(float(i), 1.0f, 2.0f);
            entity->indices[i] = uint16_t(i);
        }
        auto* textured = new EntitySurface(0, &services);
        auto* own = new EntitySurface(0, &services);
        own->ownVertices = 1;
        own->ownVertexCount = 3;
        own->ownVertexRecords = new EntityVertex[3];
        own->indexPairs = new uint16_t[3][2]{{0, 3}, {1, 4}, {2, 5}};
        entity->surfaces[0] = textured;
        entity->surfaces[1] = own;
        entity->surfaceCount = 2;
        EXPECT_EQ(scene->renderer.RebuildBuffers(entity), S_OK);
        EXPECT_EQ(scene->renderer.RebuildSurfaceBuffers(entity, own), S_OK);
        return entity;
    }

    void RestoreBoth() {
        for (int d = 0; d < kDevices; ++d) {
            Select(d);
            ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
        }
    }

    // Every buffer and texture a draw of the entity on device d binds.
    std::vector<const void*> BoundBy(int d, Entity* entity) {
        Select(d);
        for (RecordingDevice& device : devices) device.ClearCalls();
        EXPECT_EQ(scene->renderer.Draw(entity, 0, 0, 1.0f), S_OK);
        std::vector<const void*> bound;
        for (const RecordedCall& call : devices[d].calls) {
            if (call.Is("SetStreamSource") || call.Is("SetIndices") || call.Is("SetTexture")) {
                bound.push_back(call.object);
            }
        }
        return bound;
    }

    // The buffers and texture that device d's set holds for the entity.
    std::vector<const void*> SetOf(int d, Entity* entity) {
        const EntitySurface* own = entity->surfaces[1];
        return {entity->buffers[d].vertexBuffer, entity->buffers[d].indexBuffer, services.textures[d],
                own->ownBuffers[d].vertexBuffer, own->ownBuffers[d].indexBuffer};
    }

    // Device d draws both surfaces of the entity and binds nothing but objects of its own set, all made.
    void ExpectDrawsWithItsOwnSet(int d, Entity* entity) {
        SCOPED_TRACE("device " + std::to_string(d));
        const std::vector<const void*> mine = SetOf(d, entity);
        for (const void* object : mine) EXPECT_NE(object, nullptr);
        const std::vector<const void*> bound = BoundBy(d, entity);
        ASSERT_FALSE(bound.empty());
        for (const void* object : bound) {
            bool ownedHere = false;
            for (const void* candidate : mine) ownedHere = ownedHere || candidate == object;
            EXPECT_TRUE(ownedHere) << "binds an object that is not the device's own";
        }
        EXPECT_EQ(devices[d].CallsOf("DrawIndexedPrimitive").size(), 2u);
        EXPECT_EQ(devices[1 - d].calls.size(), 0u) << "the drawing reached the other device";
    }

    RecordingDevice devices[kDevices];  // declared first: what is made on them dies before them
    SceneTestContext t;
    PerDeviceServices services;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneDevicesTest, AnEntityDrawnOnADeviceBindsOnlyThatDevicesBuffersAndTextures) {
    // Entities made before a device is restored get buffers on it at its restore; those made later, on
    // every restored device, whichever device is current.
    for (bool madeFirst : {true, false}) {
        SCOPED_TRACE(madeFirst ? "made before the restore" : "made after the restore");
        scene = std::make_unique<Scene>(&t.context);
        Entity* entity = nullptr;
        if (madeFirst) entity = MakeMesh(0);
        RestoreBoth();
        if (!madeFirst) entity = MakeMesh(0);

        for (int d = 0; d < kDevices; ++d) ExpectDrawsWithItsOwnSet(d, entity);
    }
}

TEST_F(SceneDevicesTest, LosingADeviceReleasesOnlyItsObjectsAndItsRestoreMakesThemAgain) {
    Entity* entity = MakeMesh(0);
    RestoreBoth();
    const int liveA = devices[0].LiveObjects();
    const int liveB = devices[1].LiveObjects();
    const std::vector<const void*> setB = SetOf(1, entity);

    Select(0);
    scene->InvalidateDeviceObjects();
    // The marker buffer, the entity's two buffers and the own surface's two.
    EXPECT_EQ(devices[0].LiveObjects(), liveA - 5);
    EXPECT_EQ(devices[1].LiveObjects(), liveB);
    EXPECT_EQ(scene->MarkerBuffer(), nullptr);
    EXPECT_EQ(entity->buffers[0].vertexBuffer, nullptr);
    EXPECT_EQ(entity->surfaces[1]->ownBuffers[0].vertexBuffer, nullptr);
    EXPECT_EQ(SetOf(1, entity), setB);
    EXPECT_TRUE(BoundBy(0, entity).empty());  // nothing left to draw on the lost device
    ExpectDrawsWithItsOwnSet(1, entity);

    // A rebuild while A is lost does not make buffers on it.
    Select(1);
    EXPECT_EQ(scene->renderer.RebuildBuffers(entity), S_OK);
    EXPECT_EQ(entity->buffers[0].vertexBuffer, nullptr);
    EXPECT_EQ(devices[0].LiveObjects(), liveA - 5);

    Select(0);
    ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
    EXPECT_EQ(devices[0].LiveObjects(), liveA);
    EXPECT_NE(scene->MarkerBuffer(), nullptr);
    ExpectDrawsWithItsOwnSet(0, entity);
}

}  // namespace
