// CellNode and CellImage: the three-level tree of the world's 64 cells and the 27 periodic copies of the
// world through which cells near its faces are seen.
#pragma once
#include <d3dx9math.h>

#include <cstdint>

struct CellNode {
    uint8_t depth = 0;           // 1 root, 2 block, 3 cell
    D3DXVECTOR3 corners[8] = {};  // centre + half size x the signs of octant k
    D3DXVECTOR3 centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // cell units
    float radius = 0.0f;          // half size x 1.9, a little beyond the cube's half diagonal
    CellNode* children[8] = {};
    int32_t index = 0;            // cell index in cells, octant in blocks, 0 at the root
    float halfSize = 0.0f;
    int32_t central = 0;          // a cell of the eight around the world's origin
};

struct CellImage {
    D3DXVECTOR3 cameraRelative = D3DXVECTOR3(0.0f, 0.0f, 0.0f);  // the camera point minus offset
    D3DXVECTOR3 offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);          // each component -4, 0 or 4
    int32_t nearCamera = 0;  // cameraRelative lies within 3.55 cell units of the origin
};
