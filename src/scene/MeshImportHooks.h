// MeshImportHooks: the import of a mesh file into a new entity of the scene, which a scene clear with its
// flag set asks for. Implemented by the mesh library; while the program has none the context's pointer is
// null and nothing is imported.
#pragma once

class Entity;

class MeshImportHooks {
public:
    virtual ~MeshImportHooks() = default;

    virtual Entity* ImportMesh(const char* fileName) = 0;
};
