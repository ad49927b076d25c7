/*
 * Generates simple meshes centred on the origin: a cube with sides of 1, and a sphere and a disc
 * of radius 1. Each vertex pushes its position, normal and texture coordinate together, keeping
 * the arrays the same length as MeshData::Problem requires. Triangles run counter-clockwise seen
 * from outside, or from above for the disc.
 */
#include "engine/graphics/Primitives.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Engine::Primitives {

namespace {

constexpr float Pi = 3.14159265358979f;

}  // namespace

MeshData Cube() {
    MeshData mesh;
    mesh.Name = "Cube";
    // Each face: its normal and two axes spanning it (so the winding is counter-clockwise seen from outside).
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
        // Faces do not share vertices, since a corner needs a different normal on each face; this
        // gives 24 vertices and 36 indices.
        const auto base = static_cast<std::uint32_t>(mesh.Positions.size());
        const Vector3 n = face[0];
        const Vector3 u = face[1];
        const Vector3 v = face[2];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // On the first face, corner (-1, -1) becomes (1, -1, 1) * 0.5 = (0.5, -0.5, 0.5).
            mesh.Positions.push_back((n + u * c[0] + v * c[1]) * 0.5f);
            mesh.Normals.push_back(n);
            // The second coordinate is flipped so that 0 falls at the top of the face, matching
            // images stored from the top row down.
            mesh.TexCoords.push_back({(c[0] + 1.0f) * 0.5f, (1.0f - c[1]) * 0.5f});
        }
        mesh.Indices.insert(mesh.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

MeshData Sphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    MeshData mesh;
    mesh.Name = "Sphere";
    for (int ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / static_cast<float>(rings);
        const float polar = v * Pi;
        // The loop includes the last segment, so the seam has two vertices at the same place, one
        // with u = 0 and one with u = 1. Sharing one would squeeze the whole texture backwards
        // into the final strip.
        for (int segment = 0; segment <= segments; ++segment) {
            const float u = static_cast<float>(segment) / static_cast<float>(segments);
            const float azimuth = u * 2.0f * Pi;
            const Vector3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                            std::sin(polar) * std::sin(azimuth)};
            mesh.Positions.push_back(n);
            mesh.Normals.push_back(n);
            mesh.TexCoords.push_back({u, v});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(segments); ++segment) {
            // b lies directly below a on the next ring. With 3 segments the stride is 4, so ring
            // 1, segment 2 gives a = 6 and b = 10, and triangles 6, 7, 10 and 7, 11, 10.
            const std::uint32_t a = ring * stride + segment;
            const std::uint32_t b = a + stride;
            mesh.Indices.insert(mesh.Indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return mesh;
}

MeshData Disc(int segments) {
    segments = std::max(segments, 3);
    MeshData mesh;
    mesh.Name = "Disc";
    mesh.Positions.push_back({0, 0, 0});
    mesh.Normals.push_back({0, 1, 0});
    mesh.TexCoords.push_back({0.5f, 0.5f});
    // The first rim point is repeated at the end, so i + 1 below stays valid for the last
    // triangle: 3 segments make rim vertices 1 to 4 and end with triangle 0, 4, 3.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
        mesh.Positions.push_back({std::cos(a), 0, std::sin(a)});
        mesh.Normals.push_back({0, 1, 0});
        mesh.TexCoords.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(segments); ++i) {
        // The later rim point comes first because the angle runs from +X towards +Z; the opposite
        // order would make the disc face down, against its normals.
        mesh.Indices.insert(mesh.Indices.end(), {0, i + 1, i});
    }
    return mesh;
}

}  // namespace Velmor::Engine::Primitives
