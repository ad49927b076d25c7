#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/TypeName.h"

namespace Velmor {

// The app's shared data assets by name (float variables, events, dummy definitions): every scene
// that names one, the battle HUD and the gesture processors alike, gets the same instance, which
// lives as long as the registry (its values are not saved). An asset is made when it is first
// asked for: the first asker's author step sets its authored fields, then it is activated, so a
// variable starts at its default and a derived variable follows the inputs it was given.
class DataAssets {
public:
    DataAssets() = default;
    DataAssets(const DataAssets&) = delete;
    DataAssets& operator=(const DataAssets&) = delete;

    template <class T>
    T& Get(std::string_view name) {
        return Get<T>(name, [](T&) {});
    }

    // `author` runs once, on the asset's creation, before its activation.
    template <class T, class Author>
    T& Get(std::string_view name, Author&& author) {
        if (const auto it = assets.find(name); it != assets.end()) {
            if (auto* held = dynamic_cast<Held<T>*>(it->second.get())) {
                return held->Asset;
            }
            throw std::logic_error("Data asset \"" + std::string(name) + "\" is a " + it->second->Type() +
                                   ", not a " + std::string(Engine::TypeName<T>()));
        }
        auto made = std::make_unique<Held<T>>();
        T& asset = made->Asset;
        std::forward<Author>(author)(asset);
        assets.emplace(std::string(name), std::move(made));
        if constexpr (requires { asset.OnActivated(); }) {
            asset.OnActivated();
        }
        return asset;
    }

    // None when there is no asset of that name and type.
    template <class T>
    T* Find(std::string_view name) const {
        const auto it = assets.find(name);
        auto* held = it != assets.end() ? dynamic_cast<Held<T>*>(it->second.get()) : nullptr;
        return held != nullptr ? &held->Asset : nullptr;
    }

    void Clear() { assets.clear(); }

    // The app's registry.
    static DataAssets& Shared();
    static void ResetForTests() { Shared().Clear(); }

private:
    struct Entry {
        virtual ~Entry() = default;
        virtual std::string Type() const = 0;
    };
    template <class T>
    struct Held final : Entry {
        T Asset;
        std::string Type() const override { return std::string(Engine::TypeName<T>()); }
    };

    std::map<std::string, std::unique_ptr<Entry>, std::less<>> assets;
};

}  // namespace Velmor
