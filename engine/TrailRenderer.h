#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Vector3.h"

namespace Velmor::Engine {

// The points of a trail behind a moving object; drawn by the windowed backend.
class TrailRenderer : public Component {
public:
    std::vector<Vector3> Points;
    void Clear() { Points.clear(); }
};

}  // namespace Velmor::Engine
