#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/gameplay/Clock.h"
#include "match/sequences/SentData.h"
#include "match/sequences/Sequence.h"

namespace Velmor::Networking {

// The sending half of a numbered stream: what has gone out, what the peer acknowledged, and
// which items are due to be sent again. Not locked: its owner guards it.
template <typename T>
class SenderSequence : public Sequence<T> {
public:
    using Sequence<T>::Current;
    using Sequence<T>::HasItem;

    explicit SenderSequence(std::int32_t bufferSize)
        : Sequence<T>(bufferSize), sentData(static_cast<std::size_t>(bufferSize)) {}

    // Raised with the item each time one becomes acknowledged.
    std::function<void(const T&)> OnAck;

    // The oldest number not yet acknowledged with all before it.
    std::int32_t FirstUnAcked() const { return firstUnAcked; }
    const SentData& Sent(std::int32_t n) const { return sentData[this->Slot(n)]; }

    // Stores the item as not acknowledged and never sent.
    void Add(const T& item, std::int32_t n) override {
        Sequence<T>::Add(item, n);
        sentData[this->Slot(n)].Reset();
    }

    // Whether the next number would reuse the slot of an item still waiting for its
    // acknowledgement: adding it would lose that item and stop every later one from going out.
    bool NextOverwritesUnacked() const {
        return static_cast<std::int64_t>(Current) + 1 - firstUnAcked >= this->BufferSize();
    }

    void Send(std::int32_t n) { sentData[this->Slot(n)].SentTime = static_cast<double>(Clock::Time()); }

    void Ack(std::int32_t n) {
        if (!HasItem(n)) {
            return;
        }
        SentData& sent = sentData[this->Slot(n)];
        if (sent.Acked) {
            return;
        }
        sent.Acked = true;
        sent.AckedTime = static_cast<double>(Clock::Time());
        if (n == firstUnAcked) {
            while (firstUnAcked <= Current && HasItem(firstUnAcked) &&
                   sentData[this->Slot(firstUnAcked)].Acked) {
                ++firstUnAcked;
            }
        }
        if (OnAck) {
            OnAck(this->Item(n));
        }
    }

    // From the oldest unacknowledged number upwards, the items not acknowledged and not sent
    // within the last `time` ms, at most `max`; copied into `array` when one is given. The walk
    // ends at the newest number or at the first slot that holds another number.
    std::int32_t LoadMostRelevantItems(double time, std::int32_t max, T* array) const {
        const double now = static_cast<double>(Clock::Time());
        std::int32_t count = 0;
        for (std::int32_t n = firstUnAcked; n <= Current && count < max && HasItem(n); ++n) {
            const SentData& sent = sentData[this->Slot(n)];
            const bool due = sent.SentTime == 0.0 || sent.SentTime + time <= now;
            if (!sent.Acked && due) {
                if (array != nullptr) {
                    array[count] = this->Item(n);
                }
                ++count;
            }
        }
        return count;
    }
    std::int32_t LoadMostRelevantItems(double time, std::span<T> array) const {
        return LoadMostRelevantItems(time, static_cast<std::int32_t>(array.size()), array.data());
    }

    // How many items are due, counting up to 100.
    std::int32_t CountUnackedItems(double time) const { return LoadMostRelevantItems(time, 100, nullptr); }

private:
    std::int32_t firstUnAcked = 0;
    std::vector<SentData> sentData;
};

}  // namespace Velmor::Networking
