// A scene context over fields of the test's own, standing in for the application object's, with a camera
// at the origin of cell 6 looking along +z through a 640 x 480 perspective view.
#pragma once
#include <d3dx9math.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "base/CursorList.h"
#include "scene/SceneContext.h"
#include "scene/World.h"

struct SceneTestContext {
    D3DXVECTOR3 cameraPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXMATRIX cameraMatrix;
    int orthographic = 0;
    float zoom = 11.55f;
    float aspect = 640.0f / 480.0f;
    float fieldOfViewInUse = 3.14159265f / 3.0f;
    float nearPlane = 3.0f;
    float farPlane = 5000.0f;
    UINT backBufferWidth = 640;
    UINT backBufferHeight = 480;
    World* world = nullptr;
    SceneEntityList effects;
    SceneEntityList collidable;
    SceneEntityList dynamic;
    SceneEntityList cameraRelative;
    SceneContext context;

    SceneTestContext() {
        D3DXMatrixIdentity(&cameraMatrix);
        context.cameraPosition = &cameraPosition;
        context.cameraMatrix = &cameraMatrix;
        context.orthographic = &orthographic;
        context.zoom = &zoom;
        context.aspect = &aspect;
        context.fieldOfViewInUse = &fieldOfViewInUse;
        context.nearPlane = &nearPlane;
        context.farPlane = &farPlane;
        context.backBufferWidth = &backBufferWidth;
        context.backBufferHeight = &backBufferHeight;
        context.world = &world;
        context.effects = &effects;
        context.collidable = &collidable;
        context.dynamic = &dynamic;
        context.cameraRelative = &cameraRelative;
    }

    // Builds the world the context points at, as the application does at every scene load.
    World& MakeWorld() {
        ownedWorld.reset();
        world = nullptr;
        ownedWorld = std::make_unique<World>(&context);
        world = ownedWorld.get();
        world->MoveCamera(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        return *world;
    }

    // Moves the camera so that its point lands on p (cell units).
    void MoveCameraTo(const D3DXVECTOR3& p) {
        world->MoveCamera((p - world->cameraPoint) * World::kCellToLocal);
    }

    std::unique_ptr<World> ownedWorld;
};

// The index of the cell centred at centre (cell units), or -1.
inline int CellAt(const World& world, const D3DXVECTOR3& centre) {
    for (int i = 0; i < World::kCellCount; ++i) {
        if (world.leaves[i] && world.leaves[i]->centre == centre) return i;
    }
    return -1;
}

inline void PrintTo(const D3DXVECTOR3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
