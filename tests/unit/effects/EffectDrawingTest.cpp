// The shared drawing functions: camera-facing sprites and the scratch matrix, the effect world transform and
// render states, the proxy quad and its facing, and the marker.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/EntityRenderer.h"
#include "EffectTestContext.h"

using orv::test::RecordedCall;

namespace {

// Checks drawing by what reaches a recording device: the fixture adds one effect, the tests call
// the manager's drawing functions, then read back recorded calls, vertex bytes and matrices.
// SetEffectWorldTransform leaves the inverse of the effect's transform in scratchMatrix, which
// lets sprites cancel the entity's scale. The recorded calls accumulate, so tests that count them
// clear the log first.
constexpr float kProxyU[6] = {1, 1, 0, 0, 1, 0};
// Read in pairs with kProxyU: corners 0 to 2 and 3 to 5 are two triangles, and the shared diagonal
// repeats corner 2 as 3 and corner 1 as 4.
constexpr float kProxyV[6] = {0, 1, 0, 0, 1, 1};

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

D3DXVECTOR3 At(const EffectVertex& v) { return D3DXVECTOR3(v.x, v.y, v.z); }

class EffectDrawingTest : public ::testing::Test {
protected:
    EffectDrawingTest() {
        t.RestoreAll();
        entity = t.AddEffect();
    }
    // Sprite i of the stub sits at (i, 0, 0) with half-size 5; the vertices of its first draw.
    std::vector<EffectVertex> RenderedVertices(int sprites) {
        // Clearing first makes draws[0] the first draw of this render and not one left from an
        // earlier call.
        t.devices[0].ClearCalls();
        t.manager->sprites = sprites;
        t.manager->RenderEffect(*entity);
        std::vector<RecordedCall> draws = t.devices[0].CallsOf("DrawPrimitive");
        std::vector<EffectVertex> out;
        // No draw gives an empty vector, so callers assert the size before they index into it.
        if (draws.empty()) return out;
        out.resize(draws[0].vertices.size() / sizeof(EffectVertex));
        std::memcpy(out.data(), draws[0].vertices.data(), out.size() * sizeof(EffectVertex));
        return out;
    }
    // Takes the most recent SetTransform of any kind, so call it straight after the code that sets
    // the world matrix. At least one such call must have been recorded, since back() needs a
    // non-empty vector.
    D3DXMATRIX LastWorld() const { return t.devices[0].CallsOf("SetTransform").back().matrix; }

    EffectTestContext t;
    Entity* entity = nullptr;
};

TEST_F(EffectDrawingTest, ASpriteHasSixCornersFacingTheCameraWithTheEntitysTextureCoordinates) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 c(1.0f, 2.0f, 3.0f);
    const D3DXVECTOR3 up(0.0f, 5.0f, 0.0f), right(5.0f, 0.0f, 0.0f);
    // With c = (1, 2, 3) and half-size 5, corner 0 is (6, 7, 3) and corner 1 is (6, -3, 3). The
    // order matters, because the texture coordinates are matched by index.
    const D3DXVECTOR3 corners[6] = {c + up + right, c - up + right, c + up - right,
                                    c + up - right, c - up + right, c - up - right};
    t.manager->BuildProxyQuad(entity);
    // Values that differ for each record, unlike the quad's own 0 and 1, show that the sprite
    // reads the entity's records by index.
    for (int i = 0; i < 6; ++i) {
        entity->vertices[i].u = 0.1f * float(i);
        entity->vertices[i].v = 0.2f * float(i);
    }
    Entity* bare = t.AddEffect();  // no records: the proxy quad's coordinates
    for (Entity* source : {entity, bare}) {
        SCOPED_TRACE(source == entity ? "six records" : "no records");
        // The seventh vertex is a zeroed guard: its colour stays 0 only if WriteSprite stops after
        // six.
        EffectVertex vertices[7] = {};
        EffectVertex* cursor = vertices;
        t.manager->WriteSprite(c, cursor, 5.0f, source, identity, 0x80FF0000);
        // WriteSprite advances the caller's cursor, so successive sprites can be written one
        // behind the other.
        EXPECT_EQ(cursor, vertices + 6);
        for (int i = 0; i < 6; ++i) {
            ExpectNear(At(vertices[i]), corners[i]);
            EXPECT_EQ(vertices[i].colour, 0x80FF0000u);
            EXPECT_FLOAT_EQ(vertices[i].u, source == entity ? 0.1f * float(i) : kProxyU[i]);
            EXPECT_FLOAT_EQ(vertices[i].v, source == entity ? 0.2f * float(i) : kProxyV[i]);
        }
        EXPECT_EQ(vertices[6].colour, 0u) << "wrote past six vertices";
    }
}

TEST_F(EffectDrawingTest, ScaledEntitiesSpreadTheirSpritesButKeepTheirSize) {
    // The world matrix doubles everything, so a corner offset of 5 has to be written as 2.5 to
    // come out as 5 again. The centres get no such correction and move apart.
    entity->scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
    const std::vector<EffectVertex> vertices = RenderedVertices(2);
    ASSERT_EQ(vertices.size(), 12u);
    const D3DXMATRIX world = LastWorld();
    auto toWorld = [&](const D3DXVECTOR3& p) {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &p, &world);
        return out;
    };
    // Subtracting the transformed origin removes the translation, so only the scale is compared.
    const D3DXVECTOR3 origin = toWorld(D3DXVECTOR3(0, 0, 0));
    ExpectNear(toWorld(D3DXVECTOR3(1, 0, 0)) - origin, D3DXVECTOR3(2, 0, 0));  // sprite 1's centre, twice as far
    // Corner 0 of sprite 1 lies up + right of its centre by the unscaled half-size.
    ExpectNear(toWorld(At(vertices[6])) - toWorld(D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(5, 5, 0));
}

TEST_F(EffectDrawingTest, TheWorldTransformMovesThroughTheSlotOffsetAndTheView) {
    entity->SetPosition(D3DXVECTOR3(10, 20, 30));
    D3DXMatrixTranslation(&t.viewMatrix, 0, 0, 7);
    t.world->Place(entity, entity->cell);
    t.world->Cull();
    // The offset is read from the renderer after Place and Cull, so the expectation doesn't depend
    // on which slot the cell was given.
    const D3DXVECTOR3 offset = t.scene->renderer.SlotOffset(t.world->SlotOfEntity(entity));
    t.manager->SetEffectWorldTransform(entity);
    const D3DXMATRIX world = LastWorld();
    // The translation is the sum of three parts: the view's 7 turns the entity's z of 30 into 37,
    // then the slot offset is added.
    ExpectNear(D3DXVECTOR3(world._41, world._42, world._43), D3DXVECTOR3(10, 20, 37) + offset);
}

TEST_F(EffectDrawingTest, ASingularTransformGivesAnIdentityScratchMatrix) {
    Entity* regular = t.AddEffect();
    // A scale of 4 makes the inverse 0.25, which can't be mistaken for the identity expected
    // below.
    regular->scale = D3DXVECTOR3(4.0f, 4.0f, 4.0f);
    t.manager->SetEffectWorldTransform(regular);
    EXPECT_NEAR(t.manager->scratchMatrix._11, 0.25f, 1e-6f);
    // One zero axis is enough to make the matrix singular, so both a single zero and all zeros are
    // tried.
    for (const D3DXVECTOR3& factor : {D3DXVECTOR3(0, 1, 1), D3DXVECTOR3(0, 0, 0)}) {
        // Refills the scratch matrix with the 0.25 inverse on each pass, so a failed inversion
        // that left the old contents in place would be noticed.
        t.manager->SetEffectWorldTransform(regular);
        t.manager->SetEffectWorldTransform(entity, factor);  // a closed shell's openness of 0
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        EXPECT_EQ(t.manager->scratchMatrix, identity) << "not the previous effect's inverse";
    }
}

TEST_F(EffectDrawingTest, RenderStatesComeFromSurfaceZeroAndAnEntityWithoutSurfacesAppliesNone) {
    t.devices[0].CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t.services.textures[0].emplace_back(),
                               nullptr);
    entity->surfaces[0]->renderStates->alphaBlendEnable = 1;
    t.devices[0].ClearCalls();
    t.manager->SetEffectRenderStates(entity);
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(t.devices[0].CurrentTexture(0), t.services.textures[0][0]);

    Entity* bare = t.AddEffect();
    delete bare->surfaces[0];
    // The pointer is cleared and the count zeroed together, so the entity doesn't keep a pointer
    // to the deleted surface.
    bare->surfaces[0] = nullptr;
    bare->surfaceCount = 0;
    t.devices[0].ClearCalls();
    t.manager->SetEffectRenderStates(bare);
    EXPECT_TRUE(t.devices[0].CallsOf("SetTexture").empty());
    // Lighting is set whether or not there is a surface, and the shared vertex buffer is still
    // bound; only the surface's own states and texture drop out.
    EXPECT_EQ(t.devices[0].CallsOf("SetRenderState").size(), 1u) << "only lighting";
    EXPECT_EQ(t.devices[0].CallsOf("SetStreamSource").back().object, t.manager->SharedBuffer()->buffer);
}

TEST_F(EffectDrawingTest, TheProxyQuadHasItsSixRecordsAndBuffersOnEveryDevice) {
    // The scale of 3 is there to show that it is not baked in: x must be written as 40, not 120.
    entity->scale = D3DXVECTOR3(3.0f, 3.0f, 3.0f);
    entity->SetPosition(D3DXVECTOR3(5, 6, 7));
    t.manager->BuildProxyQuadOfSize(entity, 40.0f);
    const struct {
        float x, y, u, v;
    } expected[6] = {{40, 40, 1, 0}, {-40, 40, 1, 1}, {40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 1, 1}, {-40, -40, 0, 1}};
    ASSERT_EQ(entity->vertexCount, 6);
    for (int j = 0; j < 6; ++j) {
        const EntityVertex& record = entity->vertices[j];
        EXPECT_EQ(record.position, D3DXVECTOR3(expected[j].x, expected[j].y, 0.0f));
        EXPECT_EQ(record.u, expected[j].u);
        EXPECT_EQ(record.v, expected[j].v);
        EXPECT_EQ(record.shown, 1);
        EXPECT_EQ(record.markerColour, 0xFFFF64FFu);
        // Only the last of the six records is marked as selected.
        EXPECT_EQ(record.selected, j == 5 ? 1 : 0);
        EXPECT_EQ(entity->indices[j], j);
    }
    EXPECT_EQ(entity->surfaces[0]->firstIndex, 0);
    EXPECT_EQ(entity->surfaces[0]->indexCount, 6);
    EXPECT_EQ(entity->sphereCentre, D3DXVECTOR3(5, 6, 7));
    for (int d = 0; d < 2; ++d) {
        SCOPED_TRACE(d);
        const std::vector<EntityGeometryVertex> written = [&] {
            std::vector<EntityGeometryVertex> out(6);
            void* data = nullptr;
            IDirect3DVertexBuffer9* buffer = entity->buffers[d].vertexBuffer;
            // If the buffer is null or can't be locked, the copy stays zeroed and the checks below
            // fail instead of reading through a null pointer.
            if (buffer && SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
                std::memcpy(out.data(), data, sizeof(EntityGeometryVertex) * 6);
                buffer->Unlock();
            }
            return out;
        }();
        ASSERT_NE(entity->buffers[d].vertexBuffer, nullptr);
        ASSERT_NE(entity->buffers[d].indexBuffer, nullptr);
        // Written at full size: the scale is applied when drawn.
        for (int j = 0; j < 6; ++j) EXPECT_EQ(written[size_t(j)].x, expected[j].x);
    }
}

TEST_F(EffectDrawingTest, FacingTurnsTheRecordsToTheViewerAsTheMirrorOfTheBuiltQuad) {
    t.manager->BuildProxyQuad(entity);
    // D3DXMatrixRotationZ overwrites the whole matrix, translation row included, so the position
    // is set after it.
    D3DXMatrixRotationZ(&entity->placement, 3.14159265f / 2.0f);  // the entity turned a quarter
    entity->SetPosition(D3DXVECTOR3(50, 0, 0));
    t.manager->FaceProxyQuadToCamera(entity);
    // Camera up (0, 1, 0) and right (1, 0, 0) seen from the turned entity: up is +x, right is -y.
    const D3DXVECTOR3 up(100, 0, 0), right(0, -100, 0);
    // The corner order is that of WriteSprite. Corner 0 is right + up = (100, -100, 0) in the
    // entity's own space.
    const D3DXVECTOR3 faced[6] = {right + up, right - up, up - right, up - right, right - up, -up - right};
    for (int j = 0; j < 6; ++j) ExpectNear(entity->vertices[j].position, faced[j]);
    EXPECT_EQ(entity->vertices[0].u, 1.0f) << "texture coordinates stay";

    // Unturned, the faced quad mirrors the built one on its diagonal.
    Entity* plain = t.AddEffect();
    t.manager->BuildProxyQuad(plain);
    std::vector<D3DXVECTOR3> built;
    // Facing rewrites the records in place, so the built positions are copied out first.
    for (int j = 0; j < 6; ++j) built.push_back(plain->vertices[j].position);
    t.manager->FaceProxyQuadToCamera(plain);
    for (int j = 0; j < 6; ++j) {
        // Mirroring on the diagonal swaps x and y: record 1 is built at (-100, 100) and faced at
        // (100, -100).
        ExpectNear(plain->vertices[j].position, D3DXVECTOR3(built[size_t(j)].y, built[size_t(j)].x, 0.0f));
    }

    // Fewer than six records are not faced.
    Entity* small = t.AddEffect();
    // Three records are too few for the six corner writes, so their positions must stay at zero.
    small->vertexCount = 3;
    small->vertices = new EntityVertex[3];
    t.manager->FaceProxyQuadToCamera(small);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(small->vertices[j].position, D3DXVECTOR3(0, 0, 0));
}

TEST_F(EffectDrawingTest, TheMarkerIsAGreenWireframeOfTheMarkerMeshWhenThereIsOne) {
    t.devices[0].ClearCalls();
    // A missing marker mesh counts as success: the call returns S_OK and draws nothing.
    EXPECT_EQ(t.manager->DrawMarker(entity), S_OK);
    EXPECT_TRUE(t.devices[0].CallsOf("DrawIndexedPrimitive").empty()) << "no marker mesh, no marker";

    auto* marker = new Entity(EntityKind::Mesh, &t.context);
    t.scene->renderer.MakeMarkerMesh(marker);
    t.manager->markerEntity = marker;
    t.scene->markerAlpha = 0.5f;
    // Zeroed so that the count afterwards is this draw's single triangle.
    t.scene->triangleCount = 0;
    ASSERT_EQ(t.manager->DrawMarker(entity), S_OK);
    const std::vector<RecordedCall> draws = t.devices[0].CallsOf("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, DWORD(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].value, 1u);
    EXPECT_EQ(t.scene->triangleCount, 1);
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
    // Unlike the effects themselves, the marker is drawn lit, because Direct3D's fixed-function
    // pipeline uses the material colours only with lighting on.
    EXPECT_EQ(t.devices[0].CurrentRenderState(D3DRS_LIGHTING), DWORD(TRUE));
    const D3DMATERIAL9& material = *t.manager->material;
    EXPECT_EQ(material.Diffuse.g, 1.0f);
    EXPECT_EQ(material.Ambient.b, 0.3f);
    // The material's alpha follows the scene's markerAlpha, set to 0.5 above.
    EXPECT_EQ(material.Diffuse.a, 0.5f);
    // The geometry comes from the shared marker mesh; the entity passed in supplies no vertex
    // buffer.
    EXPECT_EQ(t.devices[0].CallsOf("SetStreamSource").back().object, marker->buffers[0].vertexBuffer);
}

}  // namespace
