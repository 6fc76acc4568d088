// The entity renderer against the recording device: the marker mesh, the buffers and their failures, the
// transforms, the surface drawing with its material step, and the wireframe markers.
#include "scene/EntityRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ColorFunctions.h"
#include "base/MathHelper.h"
#include "scene/Scene.h"
#include "DrawTestContext.h"

using orv::test::RecordedCall;

namespace {

// Compares element by element with an absolute tolerance, which leaves room for rounding in
// translations of several hundred units.
bool SameMatrix(const D3DMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-3f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance) return false;
    return true;
}

class EntityRendererTest : public ::testing::Test {
protected:
    EntityRendererTest() {
        // Three textures make slots 0 to 2 valid for the surfaces of the tests.
        t.MakeTextures(3);
        scene = std::make_unique<Scene>(&t.context);
    }

    EntityRenderer& renderer() { return scene->renderer; }

    // The fixture owns the entity and hands out a plain pointer. That pointer survives later
    // calls, since growing the vector moves the unique_ptrs and not the entities.
    Entity* Make(EntityKind kind) {
        entities.push_back(std::make_unique<Entity>(kind, &t.context));
        return entities.back().get();
    }

    // A mesh of count vertices at (i, 2i, 3i) with u = i, v = -i, drawn as primitive with one surface over
    // all of them; buffers built.
    Entity* MakeMesh(int count, int primitive) {
        Entity* entity = Make(EntityKind::Mesh);
        entity->primitive = primitive;
        entity->vertexCount = count;
        entity->vertices = new EntityVertex[size_t(count)];
        entity->indices = new uint16_t[size_t(count)];
        for (int i = 0; i < count; ++i) {
            entity->vertices[i].position = D3DXVECTOR3(float(i), 2.0f * i, 3.0f * i);
            entity->vertices[i].u = float(i);
            entity->vertices[i].v = -float(i);
            entity->indices[i] = uint16_t(i);
        }
        // The surface spans all count indices, so a test that wants several separate ranges
        // shortens this one first and then adds the others.
        AddSurface(entity, 0, count, 0);
        EXPECT_EQ(renderer().RebuildBuffers(entity), S_OK);
        return entity;
    }

    // Appends at surfaceCount and raises it. The buffers need no rebuild, because a surface only
    // names a range of indices; slot picks the texture, so slot 2 draws with textures[2].
    EntitySurface* AddSurface(Entity* entity, int first, int count, int slot) {
        auto* surface = new EntitySurface(slot, &t.services);
        surface->firstIndex = first;
        surface->indexCount = count;
        entity->surfaces[entity->surfaceCount++] = surface;
        return surface;
    }

    // The name of every call from the first SetTransform on, as a compact trace.
    std::vector<std::string> Trace() const {
        // Covers whatever the device has recorded since its last ClearCalls. A run of render,
        // stage and sampler state calls shrinks to one "states" entry, so the expected order does
        // not depend on how many states the manager has to send.
        std::vector<std::string> out;
        for (const RecordedCall& call : t.device.calls) {
            if (call.Is("SetRenderState") || call.Is("SetTextureStageState") || call.Is("SetSamplerState")) {
                if (out.empty() || out.back() != "states") out.push_back("states");
            } else {
                out.push_back(call.method);
            }
        }
        return out;
    }

    // Members are destroyed in reverse order: first the entities, then the scene, and last the
    // context with the device that their buffers were made on.
    DrawTestContext t;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(EntityRendererTest, MarkerMeshHasThreeVerticesAndOneSurfaceByKind) {
    struct Case {
        EntityKind kind;
        bool textured;
    } cases[] = {{EntityKind::Mesh, true},    {EntityKind::Anchor, false}, {EntityKind::Sound, false},
                 {EntityKind::Effect, true},  {EntityKind::Camera, false}};
    for (const Case& c : cases) {
        Entity* entity = Make(c.kind);
        // Were the vertices divided by the scale, as RebuildBuffers does, the 500 below would read
        // back as 250.
        entity->scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
        renderer().MakeMarkerMesh(entity);
        SCOPED_TRACE(int(c.kind));
        ASSERT_EQ(entity->vertexCount, 3);
        ASSERT_EQ(entity->surfaceCount, 1);
        ASSERT_NE(entity->surfaces[0], nullptr);
        EXPECT_EQ(entity->surfaces[0]->Texture(&t.services), c.textured ? t.services.textures[0] : nullptr);
        EXPECT_STREQ(entity->surfaces[0]->name, c.textured ? "" : "ENTITY");
        std::vector<EntityGeometryVertex> vertices = ReadVertices(entity->buffers[0].vertexBuffer, 3);
        // The columns are x, y, z, u and v: a right triangle with legs of 500 in the plane y = 0.
        const float expected[3][5] = {{0, 0, 500, 0, 0}, {0, 0, 0, 0, 1}, {500, 0, 500, 1, 0}};
        for (int j = 0; j < 3; ++j) {
            // Written at their stored size, whatever the scale.
            EXPECT_EQ(vertices[j].x, expected[j][0]);
            EXPECT_EQ(vertices[j].z, expected[j][2]);
            EXPECT_EQ(vertices[j].u, expected[j][3]);
            EXPECT_EQ(vertices[j].v, expected[j][4]);
            EXPECT_EQ(entity->vertices[j].shown, 1);
            EXPECT_EQ(entity->vertices[j].markerColour, 0xFFFF64FFu);
            EXPECT_EQ(entity->indices[j], j);
        }
        EXPECT_EQ(ReadIndices(entity->buffers[0].indexBuffer, 3), (std::vector<uint16_t>{0, 1, 2}));
        EXPECT_EQ(entity->vertices[0].selected, 0);
        EXPECT_EQ(entity->vertices[2].selected, 1);
    }
}

TEST_F(EntityRendererTest, RebuiltBuffersHoldPositionsUnscaledAndKeepAZeroScaleAxis) {
    Entity* entity = MakeMesh(4, D3DPT_TRIANGLESTRIP);
    // Set so that the last check can show the rebuild clearing it.
    entity->vertices[3].selected = 1;
    // Vertex 3 is stored at (3, 6, 9). Dividing by the scale gives 3 / 2 = 1.5 and 9 / 0.5 = 18,
    // while the zero on y leaves 6 as it is.
    entity->scale = D3DXVECTOR3(2.0f, 0.0f, 0.5f);
    ASSERT_EQ(renderer().RebuildBuffers(entity), S_OK);
    std::vector<EntityGeometryVertex> vertices = ReadVertices(entity->buffers[0].vertexBuffer, 4);
    EXPECT_FLOAT_EQ(vertices[3].x, 1.5f);
    EXPECT_FLOAT_EQ(vertices[3].y, 6.0f);  // zero scale: kept, not divided
    EXPECT_FLOAT_EQ(vertices[3].z, 18.0f);
    EXPECT_FLOAT_EQ(vertices[3].v, -3.0f);
    EXPECT_EQ(entity->vertices[3].selected, 0);
}

TEST_F(EntityRendererTest, FailedBufferCreationLeavesNothingToDraw) {
    // The two creation failures and the two lock failures take different paths: after a failed
    // lock, a buffer that was already created has to be released as well.
    const char* failures[] = {"CreateVertexBuffer", "CreateIndexBuffer", "VertexBuffer::Lock", "IndexBuffer::Lock"};
    for (const char* method : failures) {
        SCOPED_TRACE(method);
        Entity* entity = MakeMesh(4, D3DPT_TRIANGLESTRIP);
        // Counted after MakeMesh has built a working pair, so that pair is in the number and its
        // release shows as minus 2.
        const int liveBefore = t.device.LiveObjects();
        t.device.FailNext(method, E_OUTOFMEMORY);
        EXPECT_EQ(renderer().RebuildBuffers(entity), E_OUTOFMEMORY);
        EXPECT_EQ(entity->buffers[0].vertexBuffer, nullptr);
        EXPECT_EQ(entity->buffers[0].indexBuffer, nullptr);
        EXPECT_EQ(t.device.LiveObjects(), liveBefore - 2);  // the old pair released, no half-made one kept
        t.device.ClearCalls();
        // With both buffers null, drawing is not an error: it succeeds and issues no draw call.
        EXPECT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
        EXPECT_TRUE(t.Draws().empty());
    }
}

TEST_F(EntityRendererTest, MeshWorldTransformIsLocalScalePlacementMovedBySlotThenView) {
    World& world = t.MakeWorld();
    // Slot 0 of the visible cells is the one passed to Draw, so its offset is the one that should
    // show in the matrix.
    world.visibleCount = 1;
    world.visibleCells[0].offset = D3DXVECTOR3(100.0f, 200.0f, 300.0f);
    Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    D3DXMatrixRotationY(&entity->local, 0.5f);
    D3DXMatrixRotationX(&entity->placement, 0.25f);
    // The rotation functions overwrite a whole matrix, translation row included, so a position
    // kept in it has to be set after them.
    entity->SetPosition(D3DXVECTOR3(10.0f, 20.0f, 30.0f));
    entity->scale = D3DXVECTOR3(2.0f, 3.0f, 4.0f);
    D3DXMatrixRotationZ(&t.viewMatrix, 0.1f);

    ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    D3DXMATRIX scaling, expected;
    D3DXMatrixScaling(&scaling, 2.0f, 3.0f, 4.0f);
    // D3DX multiplies row vectors, so the leftmost matrix acts first: local, then scale, then
    // placement.
    expected = entity->local * scaling * entity->placement;
    // The cell offset goes into the translation row before the view is multiplied in, so the view
    // rotates the offset too. Added afterwards, it would come out unrotated.
    expected._41 += 100.0f;
    expected._42 += 200.0f;
    expected._43 += 300.0f;
    expected = expected * t.viewMatrix;
    std::vector<RecordedCall> transforms = t.device.CallsOf("SetTransform");
    // A single call means that the view is already folded into the world matrix and not sent as a
    // transform of its own.
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0].type, DWORD(D3DTS_WORLD));
    EXPECT_TRUE(SameMatrix(transforms[0].matrix, expected));
}

TEST_F(EntityRendererTest, CameraRelativeMeshIsPulledBackByTheWarpAndCarriedByTheCameraEntityWhenOrthographic) {
    Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    entity->placementKind = EntityPlacement::CameraRelative;
    entity->SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    t.cameraAxes[1] = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    t.cameraPosition = D3DXVECTOR3(5.0f, 5.0f, 5.0f);
    Entity* camera = Make(EntityKind::Camera);
    camera->SetPosition(D3DXVECTOR3(-5.0f, 0.0f, 0.0f));

    struct Case {
        int warpActive;
        int orthographic;
        bool cameraEntity;
        D3DXVECTOR3 row3;
    } cases[] = {
        {0, 0, true, D3DXVECTOR3(1, 2, 3)},
        {1, 0, true, D3DXVECTOR3(1, 2 - 0.5f * 400, 3)},
        {0, 1, true, D3DXVECTOR3(1, 7, 8)},
        {0, 1, false, D3DXVECTOR3(1, 2, 3)},  // no camera entity (just after a clear): nothing added
    };
    for (const Case& c : cases) {
        t.warpActive = c.warpActive;
        t.warpRamp = 0.5f;
        t.orthographic = c.orthographic;
        t.cameraEntity = c.cameraEntity ? camera : nullptr;
        t.device.ClearCalls();
        // Slot -1 names no visible cell, so no cell offset enters the matrix.
        ASSERT_EQ(renderer().Draw(entity, 0, -1, 1.0f), S_OK);
        std::vector<RecordedCall> transforms = t.device.CallsOf("SetTransform");
        ASSERT_EQ(transforms.size(), 1u);
        EXPECT_NEAR(transforms[0].matrix._41, c.row3.x, 1e-3f);
        EXPECT_NEAR(transforms[0].matrix._42, c.row3.y, 1e-3f);
        EXPECT_NEAR(transforms[0].matrix._43, c.row3.z, 1e-3f);
    }
}

TEST_F(EntityRendererTest, TriangleListSurfaceSetsItsStatesThenDrawsItsRange) {
    Entity* entity = MakeMesh(9, D3DPT_TRIANGLELIST);
    // MakeMesh gave this surface all nine indices. Cut to 0..2, it leaves 3..8 to the second
    // surface.
    entity->surfaces[0]->indexCount = 3;
    EntitySurface* second = AddSurface(entity, 3, 6, 2);
    // Differs from the first surface's record, so the cull mode found on the device after the draw
    // shows whose states were set last.
    second->renderStates->cullMode = D3DCULL_CW;
    t.device.ClearCalls();

    ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    // Transform, vertex format and buffers are set once for the entity; material, texture and
    // states come again for each surface, ahead of its draw.
    const std::vector<std::string> expected = {
        "SetTransform", "SetFVF", "SetStreamSource", "SetIndices",
        "SetMaterial", "SetTexture", "states", "DrawIndexedPrimitive",
        "SetMaterial", "SetTexture", "states", "DrawIndexedPrimitive"};
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(t.device.CallsOf("SetFVF")[0].value, DWORD(D3DFVF_XYZ | D3DFVF_TEX1));
    EXPECT_EQ(t.device.CallsOf("SetStreamSource")[0].value, 20u);
    std::vector<RecordedCall> draws = t.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, DWORD(D3DPT_TRIANGLELIST));
    EXPECT_EQ(draws[0].start, 0u);
    // For a draw, value is the number of triangles: 3 indices make 1 here, and the 6 of the second
    // surface make 2.
    EXPECT_EQ(draws[0].value, 1u);
    EXPECT_EQ(draws[1].start, 3u);
    EXPECT_EQ(draws[1].value, 2u);
    EXPECT_EQ(draws[1].vertices.size(), 9u * 20u);  // the whole entity's vertices are in reach
    std::vector<RecordedCall> textures = t.device.CallsOf("SetTexture");
    EXPECT_EQ(textures[1].object, t.services.textures[2]);
    EXPECT_EQ(t.device.CurrentRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(t.device.CurrentRenderState(D3DRS_LIGHTING), DWORD(TRUE));
    EXPECT_EQ(t.device.CurrentRenderState(D3DRS_CLIPPLANEENABLE), 0u);  // the record was applied
    EXPECT_EQ(scene->triangleCount, 3);
}

TEST_F(EntityRendererTest, TriangleCounterGrowsByIndexCountOverThree) {
    Entity* entity = MakeMesh(12, D3DPT_TRIANGLELIST);
    entity->surfaces[0]->indexCount = 8;  // 2 triangles, integer division
    AddSurface(entity, 8, 4, 0);           // 1
    ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    // Each surface is rounded down by itself. Dividing the sum of 12 indices once would give 4.
    EXPECT_EQ(scene->triangleCount, 3);
}

TEST_F(EntityRendererTest, SurfaceRangeOutsideTheBuffersIsNotDrawn) {
    struct Case {
        int first, count;
        bool drawn;
    } cases[] = {{0, 9, true}, {6, 3, true}, {7, 3, false}, {-3, 3, false}, {0, 2, false}, {0, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
        Entity* entity = MakeMesh(9, D3DPT_TRIANGLELIST);
        entity->surfaces[0]->firstIndex = c.first;
        entity->surfaces[0]->indexCount = c.count;
        t.device.ClearCalls();
        // A range that cannot be drawn is skipped and not reported, so Draw succeeds in every
        // case.
        EXPECT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
        EXPECT_EQ(t.Draws().size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(EntityRendererTest, SurfaceWithOwnVerticesDrawsFromItsOwnBuffersThenRebindsTheEntitys) {
    Entity* entity = MakeMesh(6, D3DPT_TRIANGLELIST);
    EntitySurface* surface = entity->surfaces[0];
    surface->ownVertices = 1;
    surface->ownVertexCount = 3;
    surface->ownVertexRecords = new EntityVertex[3];
    // Each pair holds the surface's own vertex first and the entity's record it copies second: own
    // vertex 0 takes record 5.
    surface->indexPairs = new uint16_t[3][2]{{0, 5}, {1, 4}, {2, 9}};  // 9 names no record
    surface->firstIndex = 0;
    surface->indexCount = 3;
    entity->scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    // This call also creates the surface's own buffers, which the next line relies on.
    EXPECT_EQ(renderer().UpdateVertexBuffer(entity), 1);
    ASSERT_NE(surface->ownBuffers[0].vertexBuffer, nullptr);
    std::vector<EntityGeometryVertex> own = ReadVertices(surface->ownBuffers[0].vertexBuffer, 3);
    // Record 5 has x = 5 and record 4 has z = 3 * 4 = 12. The pair naming record 9 of six copies
    // nothing, so own vertex 2 stays at zero.
    EXPECT_EQ(own[0].x, 5.0f);
    EXPECT_EQ(own[1].z, 12.0f);
    EXPECT_EQ(own[2].x, 0.0f);

    t.device.ClearCalls();
    ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    std::vector<RecordedCall> streams = t.device.CallsOf("SetStreamSource");
    // The entity's buffer is bound first, then the surface's own, then the entity's again, so that
    // a following surface without own vertices would find the right one.
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[0].object, entity->buffers[0].vertexBuffer);
    EXPECT_EQ(streams[1].object, surface->ownBuffers[0].vertexBuffer);
    EXPECT_EQ(streams[2].object, entity->buffers[0].vertexBuffer);
    ASSERT_EQ(t.Draws().size(), 1u);
    EXPECT_EQ(t.Draws()[0].object, surface->ownBuffers[0].vertexBuffer);
}

TEST_F(EntityRendererTest, StripDrawsTheWholeStripOncePerSurface) {
    Entity* entity = MakeMesh(5, D3DPT_TRIANGLESTRIP);
    AddSurface(entity, 0, 3, 1);
    // Six indices are more than the five in the buffer, yet the surface is drawn: a strip ignores
    // the surface ranges.
    AddSurface(entity, 0, 6, 2);
    t.device.ClearCalls();
    ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    std::vector<RecordedCall> draws = t.Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (const RecordedCall& draw : draws) {
        EXPECT_EQ(draw.type, DWORD(D3DPT_TRIANGLESTRIP));
        EXPECT_EQ(draw.start, 0u);
        // Five vertices make 5 - 2 = 3 triangles, whatever the surface's index count.
        EXPECT_EQ(draw.value, 3u);
    }
    std::vector<RecordedCall> textures = t.device.CallsOf("SetTexture");
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[1].object, t.services.textures[1]);
    EXPECT_EQ(textures[2].object, t.services.textures[2]);
    // The counter goes by each surface's index count over three, not by the triangles drawn: 5 /
    // 3, 3 / 3 and 6 / 3 give 4, although the strips draw 9.
    EXPECT_EQ(scene->triangleCount, 1 + 1 + 2);
}

TEST_F(EntityRendererTest, StripOrFanWithFewerThanThreeVerticesDrawsNothing) {
    for (int primitive : {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN}) {
        for (int count : {0, 1, 2}) {
            Entity* entity = MakeMesh(3, primitive);
            entity->vertexCount = count;  // buffers still there, but too few vertices for a triangle
            t.device.ClearCalls();
            EXPECT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
            EXPECT_TRUE(t.Draws().empty()) << primitive << " with " << count;
            // Put back to the real size of the arrays, since the entity lives on in the fixture.
            entity->vertexCount = 3;
        }
    }
}

TEST_F(EntityRendererTest, MaterialIsRefreshedOnlyWhenHslChangedAndKeepsItsClampedAlpha) {
    struct Case {
        bool change;
        float alpha;
        float expectedAlpha;
    } cases[] = {{false, 3.0f, 3.0f}, {true, 3.0f, 1.0f}, {true, -0.5f, 0.0f}, {true, 0.25f, 0.25f}};
    for (const Case& c : cases) {
        Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);
        EntitySurface* surface = entity->surfaces[0];
        surface->material->Ambient = {0.2f, 0.4f, 0.6f, c.alpha};
        // A difference between hsl and appliedHsl is what triggers the refresh.
        if (c.change) surface->hsl = D3DXVECTOR3(0.5f, 1.0f, 0.5f);
        ASSERT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
        D3DCOLORVALUE expected = {0.2f, 0.4f, 0.6f, c.expectedAlpha};
        if (c.change) {
            HslToRgb(&expected, surface->hsl);
            // Set after the conversion, so the expected alpha is the one from the table whatever
            // HslToRgb does with that member.
            expected.a = c.expectedAlpha;
        }
        EXPECT_FLOAT_EQ(surface->material->Ambient.r, expected.r);
        EXPECT_FLOAT_EQ(surface->material->Ambient.g, expected.g);
        EXPECT_FLOAT_EQ(surface->material->Ambient.b, expected.b);
        EXPECT_FLOAT_EQ(surface->material->Ambient.a, expected.a);
        // After the draw the two agree again, so the next draw would not convert a second time.
        EXPECT_FALSE(Vec3Differ(surface->hsl, surface->appliedHsl));
        D3DMATERIAL9 onDevice{};
        t.device.GetMaterial(&onDevice);
        // The device must have received the material after its refresh, not the values from before
        // it.
        EXPECT_FLOAT_EQ(onDevice.Ambient.a, expected.a);
    }
}

TEST_F(EntityRendererTest, FailedDrawIsReturnedAtOnce) {
    Entity* entity = MakeMesh(9, D3DPT_TRIANGLELIST);
    entity->surfaces[0]->indexCount = 3;
    AddSurface(entity, 3, 3, 0);
    t.device.ClearCalls();
    t.device.FailNext("DrawIndexedPrimitive", D3DERR_INVALIDCALL);
    EXPECT_EQ(renderer().Draw(entity, 0, 0, 1.0f), D3DERR_INVALIDCALL);
    // The failed call is recorded too, so one draw means that the second surface was never tried.
    EXPECT_EQ(t.Draws().size(), 1u);
}

TEST_F(EntityRendererTest, HiddenEntityDrawsNothing) {
    Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    entity->hidden = 1;
    t.device.ClearCalls();
    EXPECT_EQ(renderer().Draw(entity, 0, 0, 1.0f), S_OK);
    // No calls at all: the hidden flag is looked at before any transform or state is set.
    EXPECT_TRUE(t.device.calls.empty());
}

TEST_F(EntityRendererTest, WireframeFlagDrawsFlatColoursWithoutTheRecord) {
    Entity* plain = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    Entity* flagged = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    flagged->markerFlag = 1;
    Entity* last = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    last->markerFlag = 1;
    // This entity has its marker flag set as well, so its colour shows that being the last import
    // wins over the flag.
    scene->lastImported = last;
    struct Case {
        Entity* entity;
        D3DCOLORVALUE colour;
    } cases[] = {{plain, {1, 1, 0, 0.5f}}, {flagged, {0, 1, 0, 0.5f}}, {last, {1, 0, 1, 0.5f}}};
    for (const Case& c : cases) {
        t.device.ClearCalls();
        ASSERT_EQ(renderer().Draw(c.entity, 1, 0, 0.5f), S_OK);
        D3DMATERIAL9 material{};
        t.device.GetMaterial(&material);
        EXPECT_EQ(material.Diffuse.r, c.colour.r);
        EXPECT_EQ(material.Diffuse.g, c.colour.g);
        EXPECT_EQ(material.Ambient.b, c.colour.b);
        EXPECT_EQ(material.Ambient.a, 0.5f);
        EXPECT_EQ(t.device.CurrentRenderState(D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
        // Applying a surface's record would send texture stage states; their absence shows that it
        // was left out.
        EXPECT_TRUE(t.device.CallsOf("SetTextureStageState").empty());
        EXPECT_EQ(t.Draws().size(), 1u);
    }
}

TEST_F(EntityRendererTest, MarkersAreLitWireframesInTheColourOfTheirKind) {
    t.services.markerTexture = t.services.textures[1];
    // The texture now sits in both textures and markerTexture, and the context releases each of
    // them once. Without this extra reference it would be released once too often.
    t.services.markerTexture->AddRef();
    struct Case {
        EntityKind kind;
        BYTE markerFlag;
        int orthographic;
        bool drawn;
        D3DCOLORVALUE colour;
    } cases[] = {
        {EntityKind::Anchor, 0, 0, true, {0, 1, 1, 1}}, {EntityKind::Sound, 0, 0, true, {0, 0, 1, 1}},
        {EntityKind::Camera, 0, 0, false, {}},          {EntityKind::Camera, 0, 1, true, {0, 1, 1, 1}},
        {EntityKind::Sound, 1, 0, true, {1, 0, 0, 1}},  {EntityKind::Anchor, 1, 0, true, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        Entity* entity = Make(c.kind);
        renderer().MakeMarkerMesh(entity);
        entity->markerFlag = c.markerFlag;
        t.orthographic = c.orthographic;
        t.device.ClearCalls();
        EXPECT_EQ(renderer().Draw(entity, 0, 0, 0.75f), S_OK);
        std::vector<RecordedCall> draws = t.Draws();
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        // The checks below read what a draw leaves on the device, so they mean nothing without
        // one.
        if (!c.drawn) continue;
        EXPECT_EQ(draws[0].type, DWORD(D3DPT_TRIANGLELIST));
        EXPECT_EQ(draws[0].value, 1u);
        D3DMATERIAL9 material{};
        t.device.GetMaterial(&material);
        EXPECT_EQ(material.Diffuse.r, c.colour.r);
        EXPECT_EQ(material.Diffuse.g, c.colour.g);
        EXPECT_EQ(material.Ambient.b, c.colour.b);
        // The alpha comes from Draw's last argument and not from the colour table, whose alpha is
        // 1.
        EXPECT_EQ(material.Ambient.a, 0.75f);
        EXPECT_EQ(t.device.CurrentRenderState(D3DRS_FILLMODE), DWORD(D3DFILL_WIREFRAME));
        EXPECT_EQ(t.device.CurrentRenderState(D3DRS_LIGHTING), DWORD(TRUE));
        EXPECT_EQ(t.device.CurrentTexture(0), t.services.markerTexture);
    }
}

TEST_F(EntityRendererTest, MarkerOfALaterRangeAddsNoBaseOffsetToItsIndices) {
    Entity* sound = Make(EntityKind::Sound);
    renderer().MakeMarkerMesh(sound);
    // Six vertices, surface 0 drawing the second triangle (indices 3..5 name vertices 3..5).
    delete[] sound->vertices;
    delete[] sound->indices;
    sound->vertexCount = 6;
    sound->vertices = new EntityVertex[6];
    sound->indices = new uint16_t[6]{0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) sound->vertices[i].position = D3DXVECTOR3(float(i), 0.0f, 0.0f);
    // The buffers still hold the three vertices of the marker mesh, so they must be rebuilt before
    // a range up to index 5 can be drawn.
    ASSERT_EQ(renderer().RebuildBuffers(sound), S_OK);
    sound->surfaces[0]->firstIndex = 3;
    sound->surfaces[0]->indexCount = 3;
    t.device.ClearCalls();
    ASSERT_EQ(renderer().DrawNonMesh(sound, 0, 1.0f), S_OK);
    std::vector<RecordedCall> draws = t.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The indices already name absolute vertices. With the range's start passed as base vertex
    // too, index 3 would reach vertex 3 + 3 = 6, one past the end.
    EXPECT_EQ(draws[0].index, 0u);  // base vertex
    EXPECT_EQ(draws[0].start, 3u);
    // The recorded bytes cover only the three vertices of the range, at 20 bytes each.
    ASSERT_EQ(draws[0].vertices.size(), 3u * 20u);
    float firstX = 0.0f;
    // The recording holds raw bytes, and a vertex begins with its x, so the first four bytes are
    // the x of the first vertex in reach.
    std::memcpy(&firstX, draws[0].vertices.data(), sizeof(float));
    EXPECT_EQ(firstX, 3.0f);  // the range's first vertex, not vertex 6

    // A range past the vertices draws nothing.
    sound->surfaces[0]->firstIndex = 4;
    t.device.ClearCalls();
    // 4 + 3 = 7 passes the six vertices, so the range is skipped while the call still succeeds.
    EXPECT_EQ(renderer().DrawNonMesh(sound, 0, 1.0f), S_OK);
    EXPECT_TRUE(t.Draws().empty());
}

TEST_F(EntityRendererTest, MarkerScaleGrowsWithDistanceByKind) {
    t.cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 1000.0f);
    struct Case {
        EntityKind kind;
        int orthographic;
        float scale;
    } cases[] = {
        {EntityKind::Anchor, 0, 3000.0f / 3500.0f}, {EntityKind::Camera, 0, 3000.0f / 1500.0f},
        {EntityKind::Sound, 0, 1.0f},               {EntityKind::Camera, 1, 11.55f / 1500.0f},
    };
    for (const Case& c : cases) {
        Entity* entity = Make(c.kind);
        entity->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 2000.0f));
        t.orthographic = c.orthographic;
        EXPECT_NEAR(renderer().DistanceScale(entity), c.scale, 1e-4f) << int(c.kind);
    }
    // The last case left the orthographic view on.
    t.orthographic = 0;
    World& world = t.MakeWorld();
    world.visibleCount = 1;
    world.visibleCells[0].offset = D3DXVECTOR3(0.0f, 4000.0f, 0.0f);
    Entity* effect = Make(EntityKind::Effect);
    effect->SetPosition(D3DXVECTOR3(3000.0f, 0.0f, 0.0f));
    // Position and cell offset add up to (3000, 4000, 0), which is 5000 long and gives 5000 / 1000
    // = 5. The camera's z of 1000 does not enter, or the length would be about 5099.
    EXPECT_NEAR(renderer().DistanceScaleAt(effect, 0), 5.0f, 1e-4f);
}

TEST_F(EntityRendererTest, CameraMarkerIsScaledAndPlacedAtTheViewer) {
    t.orthographic = 1;
    // In the orthographic view the scale is zoom / 1500, so the matrix below shows the entity's
    // own scale of 2 alone.
    t.zoom = 1500.0f;  // distance scale 1
    t.cameraPosition = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    Entity* camera = Make(EntityKind::Camera);
    renderer().MakeMarkerMesh(camera);
    camera->scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
    camera->SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    t.device.ClearCalls();
    ASSERT_EQ(renderer().Draw(camera, 0, 0, 1.0f), S_OK);
    std::vector<RecordedCall> transforms = t.device.CallsOf("SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_NEAR(transforms[0].matrix._11, 2.0f, 1e-4f);
    // The viewer's position is added to the entity's: 10 + 1 = 11 on x and 0 + 3 = 3 on z.
    EXPECT_NEAR(transforms[0].matrix._41, 11.0f, 1e-4f);
    EXPECT_NEAR(transforms[0].matrix._43, 3.0f, 1e-4f);
}

TEST_F(EntityRendererTest, EffectEntityIsDrawnOnlyThroughTheRenderOfACreatedInstance) {
    struct Case {
        bool created, hasRender;
        int renders;
    } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases) {
        Entity* effect = Make(EntityKind::Effect);
        // Gives the entity buffers that could be drawn, so the absence of draws below shows that
        // the renderer leaves them alone.
        renderer().MakeMarkerMesh(effect);
        FakeEffect& fake = FakeServices::Of(*effect);
        fake.created = c.created;
        fake.hasRender = c.hasRender;
        t.device.ClearCalls();
        EXPECT_EQ(renderer().Draw(effect, 0, 0, 1.0f), S_OK);
        // Both conditions are needed: an instance not yet created is skipped even though it has a
        // render callback, and so is a created one without it.
        EXPECT_EQ(fake.renders, c.renders);
        EXPECT_EQ(fake.rendered, c.renders);
        EXPECT_TRUE(t.Draws().empty());
    }
}

TEST_F(EntityRendererTest, SphereIsTheMeanAndFarthestPointUnderTheWorldTransform) {
    Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);  // (0,0,0), (1,2,3), (2,4,6)
    D3DXMatrixTranslation(&entity->placement, 100.0f, 0.0f, 0.0f);
    D3DXMatrixScaling(&entity->local, 2.0f, 2.0f, 2.0f);
    // Must come before ComputeSphere, which measures the vertices under the world matrix composed
    // here.
    renderer().ComposeWorld(entity);
    renderer().ComputeSphere(entity);
    // The mean of the vertices is (1, 2, 3). Doubled by local and moved by placement, it becomes
    // (102, 4, 6).
    EXPECT_NEAR(entity->sphereCentre.x, 102.0f, 1e-4f);
    EXPECT_NEAR(entity->sphereCentre.z, 6.0f, 1e-4f);
    // The farthest vertices are (1, 2, 3) from the mean, a length of sqrt(14), which the scale of
    // 2 doubles.
    EXPECT_NEAR(entity->sphereRadius, 2.0f * std::sqrt(14.0f), 1e-3f);

    Entity* empty = Make(EntityKind::Mesh);
    renderer().ComputeSphere(empty);
    // Without vertices there is no mean to divide out, and the sphere is a point at the origin.
    EXPECT_EQ(empty->sphereRadius, 0.0f);
    EXPECT_EQ(empty->sphereCentre, D3DXVECTOR3(0, 0, 0));
}

TEST_F(EntityRendererTest, BakedTransformMovesTheRecordsAroundTheSphereCentre) {
    Entity* entity = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    D3DXMatrixTranslation(&entity->placement, 100.0f, 0.0f, 0.0f);
    // The three calls build on each other: the sphere needs the world matrix, and the bake needs
    // both the matrix and the sphere's centre.
    renderer().ComposeWorld(entity);
    renderer().ComputeSphere(entity);
    renderer().BakeTransform(entity);
    // The world puts vertex 0 at x = 100 and the centre at 101, so the record becomes -1. On z,
    // vertex 2 is at 6 and the centre at 3, which leaves 3.
    EXPECT_NEAR(entity->vertices[0].position.x, -1.0f, 1e-4f);
    EXPECT_NEAR(entity->vertices[2].position.z, 3.0f, 1e-4f);
    // The placement takes over the centre, so record plus placement still gives the old world
    // position: -1 + 101 = 100.
    EXPECT_NEAR(entity->placement._41, 101.0f, 1e-4f);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&entity->local));

    Entity* dynamic = MakeMesh(3, D3DPT_TRIANGLESTRIP);
    dynamic->placementKind = EntityPlacement::Dynamic;
    // A world matrix that would visibly move the records if a dynamic entity were baked.
    D3DXMatrixTranslation(&dynamic->world, 100.0f, 0.0f, 0.0f);
    renderer().BakeTransform(dynamic);
    EXPECT_EQ(dynamic->vertices[1].position, D3DXVECTOR3(1, 2, 3));
}

TEST_F(EntityRendererTest, UpdatedVertexBufferIsLockedWithoutSysLockAndDividedByScaleExceptForEffects) {
    struct Case {
        EntityKind kind;
        float x;
    } cases[] = {{EntityKind::Mesh, 1.0f}, {EntityKind::Effect, 2.0f}};
    for (const Case& c : cases) {
        Entity* entity = Make(c.kind);
        renderer().MakeMarkerMesh(entity);
        // Set after the marker mesh is made, so only the update below works with this scale.
        entity->scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
        entity->vertices[1].position = D3DXVECTOR3(2.0f, 0.0f, 0.0f);
        // Drops the locks made while building the marker mesh, so only the one from the update is
        // counted.
        t.device.ClearCalls();
        renderer().UpdateVertexBuffer(entity);
        // Collected before ReadVertices, which locks the same buffer and would add a call of its
        // own.
        std::vector<RecordedCall> locks = t.device.CallsOf("VertexBuffer::Lock");
        ASSERT_EQ(locks.size(), 1u);
        EXPECT_EQ(locks[0].value, DWORD(D3DLOCK_NOSYSLOCK));
        // x is stored as 2 with a scale of 2: a mesh writes 2 / 2 = 1, an effect writes the 2
        // unchanged.
        EXPECT_EQ(ReadVertices(entity->buffers[0].vertexBuffer, 3)[1].x, c.x);
    }
}

}  // namespace
