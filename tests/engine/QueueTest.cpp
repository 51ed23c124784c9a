// MVOXQ: the five-slot ring of transition requests.
#include "engine/MVOXQ.h"

#include <gtest/gtest.h>

namespace {

using kv::MVOXQ;
using kv::TransitionRequest;

// Turns an integer into a state pointer. The tests only compare these pointers and never
// dereference them, so any distinct ids will do.
kv::MVOXState* state(uintptr_t id) {
    return reinterpret_cast<kv::MVOXState*>(id);
}
// Fills from, to and requester with three consecutive ids starting at from. For example, from 10
// gives 10, 11 and 12, so a record that comes back out can be checked field by field.
TransitionRequest request(uint32_t action, uintptr_t from = 1) {
    return {state(from), state(from + 1), action, state(from + 2)};
}

TEST(Queue, PeekAndPopCodes) {
    MVOXQ q;
    TransitionRequest out;
    // A null record gives 2 here on an empty queue and again on a non-empty one (below). So for
    // peek, the null check comes before the emptiness check.
    EXPECT_EQ(q.peek(nullptr), 2);
    EXPECT_EQ(q.peek(&out), 1);
    EXPECT_EQ(q.pop(&out), 1);
    ASSERT_TRUE(q.push(request(16, 10)));
    EXPECT_EQ(q.peek(nullptr), 2);
    // The record comes back with all four fields as pushed; the checks below cover each one.
    ASSERT_EQ(q.peek(&out), 0);
    EXPECT_EQ(out.from, state(10));
    EXPECT_EQ(out.to, state(11));
    EXPECT_EQ(out.action, 16u);
    EXPECT_EQ(out.requester, state(12));
    EXPECT_EQ(q.size(), 1); // peek leaves it
    ASSERT_EQ(q.pop(&out), 0);
    EXPECT_EQ(out.from, state(10));
    EXPECT_EQ(q.peek(&out), 1);
}

TEST(Queue, FirstInFirstOutAcrossTheWrap) {
    MVOXQ q;
    TransitionRequest out;
    uintptr_t next = 0, expected = 0;
    // Twelve requests through five slots, at most three queued at a time.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3; ++i) {
            // next runs 0 to 11, so the ids are 100, 110, up to 210. The pop loop walks the same
            // sequence with expected, so any reordering, lost request or duplicated request fails.
            ASSERT_TRUE(q.push(request(16, 100 + 10 * next++)));
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(q.pop(&out), 0);
            EXPECT_EQ(out.from, state(100 + 10 * expected++));
        }
    }
    // After twelve pushes and twelve pops the queue must be empty again, with no leftover from
    // slot reuse.
    EXPECT_EQ(q.peek(&out), 1);
}

TEST(Queue, AFullQueueRefusesInsteadOfLosingRequests) {
    MVOXQ q;
    for (uintptr_t i = 0; i < MVOXQ::kSlots; ++i) {
        ASSERT_TRUE(q.push(request(16, 10 * (i + 1))));
    }
    // The sixth push is refused with false and the size stays at kSlots. The pops below then show
    // that the five accepted requests were kept in order and the refused id 999 never appears.
    EXPECT_FALSE(q.push(request(16, 999)));
    EXPECT_EQ(q.size(), MVOXQ::kSlots);
    TransitionRequest out;
    for (uintptr_t i = 0; i < MVOXQ::kSlots; ++i) {
        ASSERT_EQ(q.pop(&out), 0);
        EXPECT_EQ(out.from, state(10 * (i + 1)));
    }
    // Unlike peek, pop with a null record on an empty queue reports emptiness (1) rather than 2.
    EXPECT_EQ(q.pop(nullptr), 1);
}

TEST(Queue, PopWithoutRecordDiscards) {
    MVOXQ q;
    ASSERT_TRUE(q.push(request(16, 10)));
    ASSERT_TRUE(q.push(request(16, 20)));
    // A null record still removes the head, so the request from 20 becomes the front.
    EXPECT_EQ(q.pop(nullptr), 0);
    TransitionRequest out;
    ASSERT_EQ(q.peek(&out), 0);
    EXPECT_EQ(out.from, state(20));
}

TEST(Queue, StopMarkerInAnySlotUsedOrNot) {
    MVOXQ q;
    EXPECT_FALSE(q.hasStopMarker());
    ASSERT_TRUE(q.push(request(16)));
    // An ordinary action (16) does not count as a stop marker; only a request carrying kActionStop
    // does.
    EXPECT_FALSE(q.hasStopMarker());
    ASSERT_TRUE(q.push(request(MVOXQ::kActionStop)));
    EXPECT_TRUE(q.hasStopMarker());
    // Taken out of the queue, the marker still sits in its slot.
    q.pop(nullptr);
    q.pop(nullptr);
    EXPECT_EQ(q.size(), 0);
    EXPECT_TRUE(q.hasStopMarker());
}

} // namespace
