#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Velmor {

// A list of callbacks without arguments; a callback may add or remove callbacks while it is raised
// (those added wait for the next raise).
class CallbackList {
public:
    int Add(std::function<void()> callback) {
        callbacks.emplace_back(nextId, std::move(callback));
        return nextId++;
    }
    void Remove(int id) {
        std::erase_if(callbacks, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { callbacks.clear(); }
    std::size_t Count() const { return callbacks.size(); }
    void Invoke() const {
        auto snapshot = callbacks;
        for (const auto& [id, callback] : snapshot) {
            callback();
        }
    }

private:
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    int nextId = 1;
};

}  // namespace Velmor
