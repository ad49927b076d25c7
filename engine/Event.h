#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor::Engine {

// A list of handlers raised with the same arguments. A handler may add or remove handlers while the
// event is raised: one added waits for the next raise, one removed is not called any more.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        handlers.push_back({nextId, std::make_shared<Handler>(std::move(handler))});
        return nextId++;
    }
    void Remove(int id) {
        std::erase_if(handlers, [id](const Entry& entry) { return entry.Id == id; });
    }
    bool Empty() const { return handlers.empty(); }
    std::size_t Count() const { return handlers.size(); }

    void Invoke(Args... args) const {
        // Handlers held by the raise itself: one removed meanwhile is skipped, not freed under us.
        const std::vector<Entry> raised = handlers;
        for (const Entry& entry : raised) {
            if (Contains(entry.Id)) {
                (*entry.Call)(args...);
            }
        }
    }

private:
    struct Entry {
        int Id;
        std::shared_ptr<Handler> Call;
    };
    bool Contains(int id) const {
        for (const Entry& entry : handlers) {
            if (entry.Id == id) {
                return true;
            }
        }
        return false;
    }

    std::vector<Entry> handlers;
    int nextId = 1;
};

}  // namespace Velmor::Engine
