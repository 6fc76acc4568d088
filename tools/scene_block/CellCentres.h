// The centre of a world cell in cell units, from its index: bits 0-2 the cell's octant in its block of
// 2 x 2 x 2 cells, bits 3-5 the block's octant in the world; octant k has the signs of row k below.
#pragma once

namespace sceneblock {

struct CellPoint {
    double x, y, z;
};

inline CellPoint CellCentre(int cell) {
    static const int kSigns[8][3] = {{1, 1, 1},   {1, -1, 1},  {-1, -1, 1}, {-1, 1, 1},
                                     {1, 1, -1},  {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}};
    const int* block = kSigns[(cell >> 3) & 7];
    const int* inBlock = kSigns[cell & 7];
    return {block[0] + 0.5 * inBlock[0], block[1] + 0.5 * inBlock[1], block[2] + 0.5 * inBlock[2]};
}

// Local units per cell unit.
constexpr double kCellUnits = 5000.0;

}  // namespace sceneblock
