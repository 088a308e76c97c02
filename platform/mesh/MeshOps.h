// Operations on meshes: welding equal vertices, face adjacency, reordering for the vertex cache,
// splitting into 16-bit pieces, and where a ray meets a triangle. Each keeps every triangle with its winding; a mesh whose
// indices point past its vertices is refused (null or false), never read out of bounds.
#pragma once

#include "platform/mesh/Mesh.h"

#include <memory>
#include <vector>

namespace mesh {

// How far two values of a usage may lie apart and still count as equal when welding.
struct WeldEpsilons {
    float position = 0.0f;
    float blendWeights = 0.0f;
    float normal = 0.0f;
    float pSize = 0.0f;
    float specular = 0.0f;
    float diffuse = 0.0f;
    float texCoord[8] = {};
    float tangent = 0.0f;
    float binormal = 0.0f;
    float tessFactor = 0.0f;
};

enum WeldFlag : uint32_t {
    // Vertices that match in some elements only get those elements made equal (the first
    // vertex's values); vertices then equal in all are merged.
    kWeldPartialMatches = 0x2,
};

enum OptimizeFlag : uint32_t {
    kOptCompact = 0x01000000,      // drop vertices no face uses
    kOptAttrSort = 0x02000000,     // faces sorted by attribute (stable), table rebuilt
    kOptVertexCache = 0x04000000,  // faces of each attribute run ordered for the post-transform cache
};

// Whether every index is below the vertex count.
bool IndicesValid(const Mesh& m);

// Merges vertices in place and drops the merged ones; survivors keep their order. With no
// epsilons and no flags only bitwise-equal vertices merge. Elements without an epsilon
// (blend indices, anything not a float) must be bitwise equal. False (mesh unchanged) when the
// mesh's indices are invalid.
bool WeldVertices(Mesh& m, uint32_t flags = 0, const WeldEpsilons* epsilons = nullptr);

// Three entries per face: the face across each edge (corner k to corner k+1), or kNoFace.
// Corners whose positions lie within `epsilon` on every axis count as one point. Empty when the
// indices are invalid.
std::vector<uint32_t> GenerateAdjacency(const Mesh& m, float epsilon);

// A reordered copy. `vertexRemap`, when given, receives per new vertex the old one. Null when
// the indices are invalid.
std::unique_ptr<Mesh> Optimize(const Mesh& m, uint32_t flags, std::vector<uint32_t>* vertexRemap = nullptr);

// Cuts the mesh into pieces of at most `maxVertices` vertices (faces in order; a piece ends
// when the next face would not fit), each made with `options` (16-bit unless kMesh32Bit).
// Empty when the indices are invalid or `maxVertices` < 3.
std::vector<std::unique_ptr<Mesh>> SplitMesh(const Mesh& m, uint32_t maxVertices, uint32_t options);

// Rebuilds the attribute table from the attribute buffer: one range per run of equal
// attributes, with the span of vertices its faces use.
void RebuildAttributeTable(Mesh& m);

// Average post-transform cache misses per triangle (a cache of 16), for measuring.
float VertexCacheMissRatio(const Mesh& m);

// Where a ray from `origin` along `direction` (not normalised; any length) meets the triangle
// (v0, v1, v2), from either side: true with the hit at v0 + u (v1 - v0) + v (v2 - v0), u, v >= 0,
// u + v <= 1, and `distance` the ray parameter (hit = origin + distance x direction, never
// negative). False for a ray parallel to the triangle's plane, a degenerate triangle, or a
// plane met behind the origin.
bool IntersectTriangle(const float origin[3], const float direction[3], const float v0[3], const float v1[3],
                       const float v2[3], float& u, float& v, float& distance);

}  // namespace mesh
