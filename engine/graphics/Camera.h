#pragma once

#include "engine/Vector3.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Matrix4.h"

namespace Velmor::Engine {

// A perspective camera placed by its eye and the point it looks at.
struct Camera {
    Vector3 Position{0.0f, 2.0f, -6.0f};
    Vector3 Target{0.0f, 1.0f, 0.0f};
    Vector3 Up{0.0f, 1.0f, 0.0f};
    float FieldOfView = 50.0f;  // vertical, degrees
    float Near = 0.1f;
    float Far = 500.0f;
    Color Background = Color::FromHex(0x202428);

    Matrix4 View() const { return Matrix4::LookAt(Position, Target, Up); }
    Matrix4 Projection(float aspect) const {
        return Matrix4::Perspective(FieldOfView, aspect > 0.0f ? aspect : 1.0f, Near, Far);
    }
};

// The values every lit shader reads: one directional light, an ambient term and linear distance fog.
struct SceneLighting {
    // The direction the light travels (from the sun towards the scene).
    Vector3 LightDirection{-0.4f, -1.0f, 0.3f};
    Color LightColor{1.0f, 1.0f, 1.0f, 1.0f};
    float LightIntensity = 1.0f;
    Color Ambient{0.35f, 0.35f, 0.4f, 1.0f};
    bool Fog = false;
    Color FogColor{0.5f, 0.5f, 0.55f, 1.0f};
    float FogStart = 10.0f;
    float FogEnd = 5000.0f;
};

}  // namespace Velmor::Engine
