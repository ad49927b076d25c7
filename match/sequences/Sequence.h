#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Velmor::Networking {

// A ring of numbered items: item n lives in slot n modulo the ring's size, tagged with n, so
// a newer number that reuses the slot makes the older one absent.
template <typename T>
class Sequence {
public:
    explicit Sequence(std::int32_t bufferSize)
        : bufferSize(bufferSize),
          items(static_cast<std::size_t>(CheckedSize(bufferSize))),
          sequenceBuffer(static_cast<std::size_t>(bufferSize), 0) {
        // Every other slot's tag 0 differs from the numbers that map to it; slot 0 needs one
        // of its own, or number 0 would count as present before it is added.
        sequenceBuffer[0] = -1;
    }
    virtual ~Sequence() = default;

    // The last number handed out; -1 before the first.
    std::int32_t Current = -1;

    std::int32_t BufferSize() const { return bufferSize; }

    // The next number (the first is 0).
    std::int32_t MoveNext() { return ++Current; }

    std::int32_t Index(std::int32_t n) const {
        const std::int32_t index = n % bufferSize;
        return index < 0 ? index + bufferSize : index;
    }

    bool HasItem(std::int32_t n) const { return n >= 0 && sequenceBuffer[Slot(n)] == n; }

    // The item numbered n, or a default item when n is absent.
    T Get(std::int32_t n) const { return HasItem(n) ? items[Slot(n)] : T{}; }

    // Stores the item as number n, replacing whatever the slot held.
    virtual void Add(const T& item, std::int32_t n) {
        items[Slot(n)] = item;
        sequenceBuffer[Slot(n)] = n;
    }

protected:
    std::size_t Slot(std::int32_t n) const { return static_cast<std::size_t>(Index(n)); }
    const T& Item(std::int32_t n) const { return items[Slot(n)]; }

private:
    static std::int32_t CheckedSize(std::int32_t size) {
        if (size < 1) {
            throw std::invalid_argument("a sequence needs at least one slot");
        }
        return size;
    }

    std::int32_t bufferSize;
    std::vector<T> items;
    std::vector<std::int32_t> sequenceBuffer;
};

}  // namespace Velmor::Networking
