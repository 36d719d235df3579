// Rectangle helpers with 16-bit coordinates.
#include "platform/win16.h"

#include <gtest/gtest.h>

namespace {

// Runs the rectangle calls on fixed inputs and compares each resulting rectangle whole, so one
// wrong edge fails the test. Return values are checked apart from the rectangles, since a call
// could get one right and the other wrong. The tests share no state.
bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) == TRUE;
}

struct IntersectCase {
    RECT a, b;
    BOOL overlap;
    RECT result;
};

TEST(IntersectRect, Cases) {
    const IntersectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}},  // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 20}, FALSE, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, 5, 5, 8}, FALSE, {0, 0, 0, 0}},  // empty input
        {{5, 5, 1, 1}, {0, 0, 10, 10}, FALSE, {0, 0, 0, 0}},  // inverted input
        {{-32768, -32768, 32767, 32767}, {-5, -5, 3, 3}, TRUE, {-5, -5, 3, 3}},
    };
    for (const IntersectCase& c : cases) {
        // Starts as nines so that the FALSE cases prove the call writes zeros instead of leaving
        // the output alone.
        RECT out{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.overlap);
        EXPECT_TRUE(Same(out, c.result));
    }
}

TEST(IntersectRect, OutputMayBeAnInput) {
    RECT a{0, 0, 10, 10};
    RECT b{4, 4, 20, 20};
    // Writing a.left before reading it for the comparison would spoil a careless implementation,
    // as the first input is also the output.
    EXPECT_EQ(IntersectRect(&a, &a, &b), TRUE);
    EXPECT_TRUE(Same(a, RECT{4, 4, 10, 10}));
}

TEST(UnionRect, IgnoresEmptyRectangles) {
    RECT out;
    RECT a{0, 0, 2, 2}, b{5, 6, 7, 8}, empty{3, 3, 3, 9};
    EXPECT_EQ(UnionRect(&out, &a, &b), TRUE);
    EXPECT_TRUE(Same(out, RECT{0, 0, 7, 8}));
    // Zero width makes this input empty despite its height of 6; counting it would give {3, 3, 7,
    // 9}.
    EXPECT_EQ(UnionRect(&out, &empty, &b), TRUE);
    EXPECT_TRUE(Same(out, b));
    EXPECT_EQ(UnionRect(&out, &empty, &empty), FALSE);
    EXPECT_TRUE(Same(out, RECT{0, 0, 0, 0}));
}

TEST(RectHelpers, OffsetAndInflateWrapIn16Bits) {
    RECT r;
    SetRect(&r, 32760, -32760, 32767, 0);
    OffsetRect(&r, 10, -10);
    // 32760 + 10 = 32770 wraps to -32766, and -32760 - 10 = -32770 wraps to 32766.
    EXPECT_TRUE(Same(r, RECT{-32766, 32766, -32759, -10}));
    SetRect(&r, 0, 0, 10, 10);
    InflateRect(&r, 2, -3);
    // A negative amount shrinks: top 0 + 3, bottom 10 - 3.
    EXPECT_TRUE(Same(r, RECT{-2, 3, 12, 7}));
    SetRect(&r, -32768, 0, 32767, 1);
    InflateRect(&r, 1, 0);
    // Both sides wrap, -32769 to 32767 and 32768 to -32768, leaving left greater than right.
    EXPECT_TRUE(Same(r, RECT{32767, 0, -32768, 1}));
}

TEST(RectHelpers, EmptinessAndPoints) {
    RECT r;
    SetRectEmpty(&r);
    EXPECT_EQ(IsRectEmpty(&r), TRUE);
    SetRect(&r, 1, 1, 4, 3);
    EXPECT_EQ(IsRectEmpty(&r), FALSE);
    RECT copy;
    CopyRect(&copy, &r);
    EXPECT_TRUE(Same(copy, r));
    EXPECT_EQ(PtInRect(&r, POINT{1, 1}), TRUE);
    EXPECT_EQ(PtInRect(&r, POINT{3, 2}), TRUE);
    EXPECT_EQ(PtInRect(&r, POINT{4, 2}), FALSE);  // right and bottom exclusive
    EXPECT_EQ(PtInRect(&r, POINT{3, 3}), FALSE);
    EXPECT_EQ(PtInRect(&r, POINT{0, 2}), FALSE);
}

}  // namespace
