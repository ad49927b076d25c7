#pragma once

#include <boost/circular_buffer.hpp>
#include <cstddef>
#include <stdexcept>

namespace Velmor {

// Fixed-capacity ring buffer, element 0 at the front. A push at the front of a full buffer
// drops the back element. Reads and pops on an empty buffer, and indexes past the size,
// throw std::out_of_range.
template <typename T>
class RingBuffer {
public:
    explicit RingBuffer(std::size_t capacity) : items(capacity) {}

    void PushFront(const T& item) { items.push_front(item); }
    void PushFront(T&& item) { items.push_front(std::move(item)); }
    void PopFront() {
        CheckNotEmpty();
        items.pop_front();
    }
    void PopBack() {
        CheckNotEmpty();
        items.pop_back();
    }
    const T& Front() const {
        CheckNotEmpty();
        return items.front();
    }
    T& Front() {
        CheckNotEmpty();
        return items.front();
    }
    const T& Back() const {
        CheckNotEmpty();
        return items.back();
    }
    const T& operator[](std::size_t index) const { return items.at(index); }
    T& operator[](std::size_t index) { return items.at(index); }

    std::size_t Size() const { return items.size(); }
    std::size_t Capacity() const { return items.capacity(); }
    bool IsFull() const { return items.full(); }
    bool IsEmpty() const { return items.empty(); }
    void Clear() { items.clear(); }

private:
    void CheckNotEmpty() const {
        if (items.empty()) {
            throw std::out_of_range("ring buffer is empty");
        }
    }
    boost::circular_buffer<T> items;
};

}  // namespace Velmor
