#pragma once

#include <cstdint>
#include <optional>

#include "match/sequences/Sequence.h"

namespace Velmor::Networking {

// The receiving half of a numbered stream, kept by the peer that acknowledges: the newest
// number seen, the 32 before it as bits, and the items handed out in order.
template <typename T>
class ReceiverSequence : public Sequence<T> {
public:
    using Sequence<T>::Current;
    using Sequence<T>::HasItem;

    explicit ReceiverSequence(std::int32_t bufferSize) : Sequence<T>(bufferSize) {}

    // The highest number added; -1 before the first.
    std::int32_t LastAcked = -1;

    void Add(const T& item, std::int32_t n) override {
        Sequence<T>::Add(item, n);
        if (n > LastAcked) {
            LastAcked = n;
        }
    }

    // Bit i set when LastAcked - 1 - i is present.
    std::int32_t AckBits() const {
        std::uint32_t bits = 0;
        for (std::int32_t i = 0; i < 32; ++i) {
            if (HasItem(LastAcked - 1 - i)) {
                bits |= 1u << i;
            }
        }
        return static_cast<std::int32_t>(bits);
    }

    // Whether the item after the last one fetched is here.
    bool HasNext() const { return HasItem(Current + 1); }

    // The item after the last one fetched, in order, or nothing while it is missing.
    std::optional<T> Fetch() {
        if (!HasNext()) {
            return std::nullopt;
        }
        return this->Item(++Current);
    }
};

}  // namespace Velmor::Networking
