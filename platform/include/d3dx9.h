// d3dx9.h of the Linux layer: the D3DX utility library the program includes as one header. The Direct3D
// core and the D3DX core and texture parts come from their own headers as they are added to the layer.
#pragma once
#if __has_include("d3d9.h")
#include "d3d9.h"
#endif
#include "d3dx9math.h"
#if __has_include("d3dx9core.h")
#include "d3dx9core.h"
#endif
#if __has_include("d3dx9tex.h")
#include "d3dx9tex.h"
#endif
