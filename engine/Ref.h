#pragma once

#include <memory>

namespace Velmor::Engine {

// A non-owning handle that turns empty when its target is destroyed. Targets (objects and
// components) hold the shared life token; handles hold a weak copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : target(target) {
        if (target != nullptr) {
            token = target->LifeToken();
        }
    }

    T* Get() const { return token.expired() ? nullptr : target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    T* target = nullptr;
    std::weak_ptr<void> token;
};

}  // namespace Velmor::Engine
