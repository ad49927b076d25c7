#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor::App {

// An event without arguments whose handlers may be added and removed from any thread while it is
// raised. The handler list is never changed in place: a change makes a new list and swaps it in by
// compare-and-swap, retried when another thread swapped first; a raise walks the list it loaded, so
// a handler added meanwhile hears the next raise.
class ConcurrentEvent {
public:
    using Handler = std::function<void()>;

    int Add(Handler handler) {
        const int id = nextId++;
        // Copied, not moved: a retried swap adds it again.
        Replace([&](Handlers& list) { list.emplace_back(id, handler); });
        return id;
    }
    void Remove(int id) {
        Replace([id](Handlers& list) {
            std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
        });
    }
    void Clear() { handlers.store(std::make_shared<const Handlers>()); }
    void Invoke() const {
        const std::shared_ptr<const Handlers> current = handlers.load();
        for (const auto& [id, handler] : *current) {
            handler();
        }
    }

private:
    using Handlers = std::vector<std::pair<int, Handler>>;

    template <typename Change>
    void Replace(const Change& change) {
        std::shared_ptr<const Handlers> current = handlers.load();
        std::shared_ptr<const Handlers> next;
        do {
            auto changed = std::make_shared<Handlers>(*current);
            change(*changed);
            next = std::move(changed);
        } while (!handlers.compare_exchange_weak(current, next));
    }

    std::atomic<std::shared_ptr<const Handlers>> handlers{std::make_shared<const Handlers>()};
    std::atomic<int> nextId{1};
};

}  // namespace Velmor::App
