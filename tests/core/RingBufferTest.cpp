/*
 * Checks a fixed-capacity buffer that takes new items at the front, drops the oldest from the back
 * once full, and throws on access to an item it does not hold.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/RingBuffer.h"

using Velmor::RingBuffer;

namespace {

TEST(RingBuffer, PushAtFullCapacityDropsTheBack) {
    RingBuffer<int> buffer(20);
    for (int i = 0; i < 20; ++i) {
        buffer.PushFront(i);
    }
    EXPECT_TRUE(buffer.IsFull());
    EXPECT_EQ(buffer.Front(), 19);
    EXPECT_EQ(buffer.Back(), 0);
    // The twenty-first push evicts 0, so the size stays 20 and 1 becomes the oldest.
    buffer.PushFront(20);
    EXPECT_EQ(buffer.Size(), 20u);
    EXPECT_EQ(buffer.Front(), 20);
    EXPECT_EQ(buffer.Back(), 1);
    // Index 0 is the front, so the values run from 20 down to 1.
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(buffer[i], static_cast<int>(20 - i));
    }
}

TEST(RingBuffer, PopsAtBothEnds) {
    RingBuffer<int> buffer(3);
    EXPECT_TRUE(buffer.IsEmpty());
    buffer.PushFront(1);
    buffer.PushFront(2);
    buffer.PushFront(3);
    buffer.PopFront();
    EXPECT_EQ(buffer.Front(), 2);
    buffer.PopBack();
    EXPECT_EQ(buffer.Back(), 2);
    EXPECT_EQ(buffer.Size(), 1u);
    buffer.PopBack();
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST(RingBuffer, EmptyOrOutOfRangeAccessThrows) {
    RingBuffer<int> buffer(2);
    EXPECT_THROW(buffer.Front(), std::out_of_range);
    EXPECT_THROW(buffer.PopBack(), std::out_of_range);
    EXPECT_THROW(buffer.PopFront(), std::out_of_range);
    buffer.PushFront(1);
    // The limit is the current size of 1, not the capacity of 2.
    EXPECT_THROW(buffer[1], std::out_of_range);
}

}  // namespace
