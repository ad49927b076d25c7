#pragma once

namespace Velmor {

class Emission;

// Lends projectile objects of one kind and takes them back.
class IEmissionPool {
public:
    virtual ~IEmissionPool() = default;
    virtual Emission& Get() = 0;
    virtual void Release(Emission& emission) = 0;
};

}  // namespace Velmor
