// The scene's render passes on a real device of the layer, into an offscreen target: a textured cube with the
// application's default render states shows its lit ambient colour times its texture and disappears when the
// camera turns away from it; the markers of sound sources and anchors draw as wireframes in their colours.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/ColorFunctions.h"
#include "base/RenderStateManager.h"
#include "scene/Entity.h"
#include "scene/EntitySurface.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "support/WindowDevice.h"
#include "unit/scene/SceneTestContext.h"

namespace {

constexpr UINT kSize = 64;
constexpr D3DCOLOR kClear = 0xFF000000;
constexpr D3DCOLOR kTexelLeft = 0xFFFFFFFF;
constexpr D3DCOLOR kTexelRight = 0xFF4080FF;

class TextureServices : public TextureHooks {
public:
    IDirect3DTexture9* ResourceTexture(int slot) override { return slot == 0 ? cubeTexture : nullptr; }
    IDirect3DTexture9* MarkerTexture() override { return markerTexture; }
    IDirect3DTexture9* cubeTexture = nullptr;
    IDirect3DTexture9* markerTexture = nullptr;
};

int Channel(D3DCOLOR c, int shift) { return int((c >> shift) & 0xFF); }

bool Near(D3DCOLOR a, D3DCOLOR b, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// texel x colour channel by channel, as the modulate stage gives it.
D3DCOLOR Modulate(D3DCOLOR texel, float r, float g, float b) {
    auto scale = [](int c, float f) { return DWORD(c * f + 0.5f); };
    return 0xFF000000 | scale(Channel(texel, 16), r) << 16 | scale(Channel(texel, 8), g) << 8 |
           scale(Channel(texel, 0), b);
}

class SceneRenderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.Create(kSize, kSize), D3D_OK);
        device = window.device;
        ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                             nullptr),
                  D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        services.cubeTexture = MakeTexture(kTexelLeft, kTexelRight);
        services.markerTexture = MakeTexture(0xFFFFFFFF, 0xFFFFFFFF);
        ASSERT_NE(services.cubeTexture, nullptr);

        t.farPlane = 5000.0f;
        t.aspect = 1.0f;
        t.currentDevice = device;
        t.renderStates = &manager;
        t.SetHooks({.textures = &services});
        t.MakeWorld();
        scene = std::make_unique<Scene>(&t.context);
    }

    void TearDown() override {
        scene.reset();
        if (services.cubeTexture) services.cubeTexture->Release();
        if (services.markerTexture) services.markerTexture->Release();
        if (target) target->Release();
    }

    // An 8 x 8 texture whose left half is one colour and right half another.
    IDirect3DTexture9* MakeTexture(D3DCOLOR left, D3DCOLOR right) {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
            return nullptr;
        }
        D3DLOCKED_RECT rect{};
        if (SUCCEEDED(texture->LockRect(0, &rect, nullptr, 0))) {
            for (int y = 0; y < 8; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch);
                for (int x = 0; x < 8; ++x) row[x] = x < 4 ? left : right;
            }
            texture->UnlockRect(0);
        }
        return texture;
    }

    // A cube of half size h centred on the origin of its model space, as a triangle list whose outer faces
    // wind clockwise, each face textured 0..1 with u along its first axis.
    Entity* MakeCube(float h, const D3DXVECTOR3& position) {
        auto* cube = new Entity(EntityKind::Mesh, &t.context);
        scene->AddEntity(cube);
        struct Face {
            D3DXVECTOR3 normal, a, b;
        } faces[6] = {
            {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        };
        cube->primitive = D3DPT_TRIANGLELIST;
        cube->vertexCount = 36;
        cube->vertices = new EntityVertex[36];
        cube->indices = new uint16_t[36];
        int n = 0;
        for (const Face& f : faces) {
            const D3DXVECTOR3 c = f.normal * h;
            const D3DXVECTOR3 corners[4] = {c - f.a * h + f.b * h, c + f.a * h + f.b * h, c + f.a * h - f.b * h,
                                            c - f.a * h - f.b * h};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                cube->vertices[n].position = corners[k];
                cube->vertices[n].u = uv[k][0];
                cube->vertices[n].v = uv[k][1];
                cube->indices[n] = uint16_t(n);
                ++n;
            }
        }
        auto* surface = new EntitySurface(0, &services);
        surface->indexCount = 36;
        cube->surfaces[0] = surface;
        cube->surfaceCount = 1;
        cube->SetPosition(position);
        EXPECT_EQ(scene->renderer.RebuildBuffers(cube), S_OK);
        scene->renderer.ComposeWorld(cube);
        scene->renderer.ComputeSphere(cube);
        t.world->Place(cube, cube->cell);
        return cube;
    }

    // One frame as the application draws it: states, clear, camera transforms, culling, the passes.
    std::vector<DWORD> DrawFrame() {
        D3DXMatrixInverse(&t.viewMatrix, nullptr, &t.cameraMatrix);
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovLH(&projection, t.fieldOfViewInUse, t.aspect, t.nearPlane, t.farPlane);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_VIEW, &t.viewMatrix);
        // The states the frame's first state block leaves (this target has no depth buffer).
        device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 8);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        // Fog that starts far beyond the scene, as the frame's fog states leave near objects clear.
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(10000.0f));
        device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(20000.0f));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        t.world->Cull();
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        EXPECT_EQ(scene->Render(), S_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        return ReadTarget();
    }

    std::vector<DWORD> ReadTarget() {
        std::vector<DWORD> pixels;
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (!copy) return pixels;
        D3DLOCKED_RECT rect{};
        if (SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
            SUCCEEDED(copy->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
            pixels.resize(size_t(kSize) * kSize);
            for (UINT y = 0; y < kSize; ++y)
                std::memcpy(&pixels[size_t(y) * kSize], static_cast<const BYTE*>(rect.pBits) + y * rect.Pitch,
                            kSize * 4);
            copy->UnlockRect();
        }
        copy->Release();
        // The X8 byte of the target says nothing.
        for (DWORD& p : pixels) p |= 0xFF000000;
        return pixels;
    }

    static D3DCOLOR At(const std::vector<DWORD>& pixels, UINT x, UINT y) { return pixels[size_t(y) * kSize + x]; }

    static int CountNear(const std::vector<DWORD>& pixels, D3DCOLOR colour) {
        int count = 0;
        for (DWORD p : pixels) count += Near(p, colour, 40) ? 1 : 0;
        return count;
    }

    orv::test::WindowDevice window;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* target = nullptr;
    SceneTestContext t;
    RenderStateManager manager{&device};
    TextureServices services;
    std::unique_ptr<Scene> scene;
};

TEST_F(SceneRenderingTest, TexturedCubeShowsItsLitAmbientColourTimesItsTexture) {
    Entity* cube = MakeCube(100.0f, D3DXVECTOR3(0.0f, 0.0f, 500.0f));
    // A yellow ambient colour: the hsl differs from the applied one, so drawing refreshes the material.
    cube->surfaces[0]->hsl = D3DXVECTOR3(1.0f / 6.0f, 1.0f, 0.5f);
    D3DCOLORVALUE ambient{};
    HslToRgb(&ambient, cube->surfaces[0]->hsl);

    std::vector<DWORD> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    EXPECT_EQ(t.quitRequested, 0);
    EXPECT_EQ(t.world->queues[0].count, 1);
    EXPECT_EQ(scene->triangleCount, 12);
    // The front face spans about 14 pixels either side of the centre; its left half is the texture's left
    // half, its right half the right.
    const D3DCOLOR left = Modulate(kTexelLeft, ambient.r, ambient.g, ambient.b);
    const D3DCOLOR right = Modulate(kTexelRight, ambient.r, ambient.g, ambient.b);
    EXPECT_TRUE(Near(At(pixels, 25, 32), left)) << std::hex << At(pixels, 25, 32) << " " << left;
    EXPECT_TRUE(Near(At(pixels, 39, 32), right)) << std::hex << At(pixels, 39, 32) << " " << right;
    EXPECT_TRUE(Near(At(pixels, 25, 26), left)) << std::hex << At(pixels, 25, 26);
    EXPECT_EQ(At(pixels, 2, 2), kClear);
    EXPECT_EQ(At(pixels, 61, 61), kClear);
}

TEST_F(SceneRenderingTest, CubeIsCulledWhenTheCameraTurnsAwayAndDrawnAgainWhenItTurnsBack) {
    MakeCube(100.0f, D3DXVECTOR3(0.0f, 0.0f, 500.0f));
    std::vector<DWORD> pixels = DrawFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_NE(At(pixels, 32, 32), kClear);

    D3DXMatrixRotationY(&t.cameraMatrix, D3DX_PI);  // looking along -z, the cube behind
    pixels = DrawFrame();
    EXPECT_EQ(t.world->queues[0].count, 0);
    EXPECT_EQ(scene->triangleCount, 0);
    for (DWORD p : pixels) ASSERT_EQ(p, kClear);

    D3DXMatrixIdentity(&t.cameraMatrix);
    pixels = DrawFrame();
    EXPECT_NE(At(pixels, 32, 32), kClear);
}

TEST_F(SceneRenderingTest, MarkersDrawAsWireframesInTheColoursOfTheirKinds) {
    struct Case {
        EntityKind kind;
        BYTE markerFlag;
        D3DCOLOR colour;
    } cases[] = {{EntityKind::Sound, 0, 0xFF0000FF}, {EntityKind::Anchor, 0, 0xFF00FFFF},
                 {EntityKind::Sound, 1, 0xFFFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        scene->Clear(0);
        t.MakeWorld();
        auto* marker = new Entity(c.kind, &t.context);
        scene->AddEntity(marker);
        scene->renderer.MakeMarkerMesh(marker);
        marker->placementKind = EntityPlacement::Static;
        if (c.kind == EntityKind::Sound) {
            // Stood up to face the camera: the triangle (-250, 250), (-250, -250), (250, 250) at z = 1000.
            D3DXMatrixRotationX(&marker->local, -D3DX_PI / 2.0f);
            marker->SetPosition(D3DXVECTOR3(-250.0f, -250.0f, 1000.0f));
        } else {
            // An anchor lies in the camera's horizontal plane: below the eye it is seen from above.
            marker->SetPosition(D3DXVECTOR3(0.0f, -150.0f, 300.0f));
        }
        scene->renderer.ComposeWorld(marker);
        marker->sphereCentre = marker->Position();
        marker->sphereRadius = 800.0f;
        t.world->Place(marker, marker->cell);
        marker->markerFlag = c.markerFlag;  // filing in the octree clears it

        std::vector<DWORD> pixels = DrawFrame();
        ASSERT_FALSE(pixels.empty());
        int coloured = CountNear(pixels, c.colour);
        int other = 0;
        for (DWORD p : pixels) other += (p != kClear && !Near(p, c.colour, 40)) ? 1 : 0;
        EXPECT_GT(coloured, 8);
        EXPECT_EQ(other, 0);
        if (c.kind == EntityKind::Sound) {
            // Wireframe: the triangle's inside stays clear, its upper edge is drawn.
            EXPECT_EQ(At(pixels, 25, 23), kClear);
            int edge = 0;
            for (UINT x = 20; x < 44; ++x) edge += (Near(At(pixels, x, 18), c.colour, 40) || Near(At(pixels, x, 19), c.colour, 40)) ? 1 : 0;
            EXPECT_GT(edge, 16);
        }
    }
}

}  // namespace

// A screen device other than the first: the cube is drawn from that device's buffers with the texture its
// slot names at drawing time, disappears while the device is lost and is back after the restore.
TEST_F(SceneRenderingTest, CubeOnASecondScreenDeviceDrawsWithThatDevicesObjectsAcrossALoss) {
    t.deviceSlot = 1;
    ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
    Entity* cube = MakeCube(100.0f, D3DXVECTOR3(0.0f, 0.0f, 500.0f));
    ASSERT_NE(cube->buffers[1].vertexBuffer, nullptr);

    // The slot's texture changes after the surface was built, as another device's set would answer.
    constexpr D3DCOLOR kOther = 0xFF20C040;
    IDirect3DTexture9* built = services.cubeTexture;
    services.cubeTexture = MakeTexture(kOther, kOther);
    ASSERT_NE(services.cubeTexture, nullptr);
    std::vector<DWORD> pixels = DrawFrame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(At(pixels, 25, 32), kOther)) << std::hex << At(pixels, 25, 32);
    EXPECT_TRUE(Near(At(pixels, 39, 32), kOther)) << std::hex << At(pixels, 39, 32);
    built->Release();

    scene->InvalidateDeviceObjects();
    EXPECT_EQ(cube->buffers[1].vertexBuffer, nullptr);
    pixels = DrawFrame();
    for (DWORD p : pixels) ASSERT_EQ(p, kClear);

    ASSERT_EQ(scene->RestoreDeviceObjects(), S_OK);
    pixels = DrawFrame();
    EXPECT_TRUE(Near(At(pixels, 25, 32), kOther)) << std::hex << At(pixels, 25, 32);
}
