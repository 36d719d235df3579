// The view geometry: displayed sizes and the paint-to-source mapping of the
// worked examples, as pure functions.
#include "app/command_ids.h"
#include "view/view_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this operator by argument-dependent lookup, which searches the namespace of
// RECT. Inside the unnamed namespace below, neither it nor the comparison would be seen by the
// EXPECT_EQ templates.
std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Only the IDM_FIT rows depend on the client size cw x ch. Expected edges can be negative, because
// a displayed extent is a signed 16-bit value.
struct SizeCase {
    const char* name;
    WORD mode;
    LONG width, height;
    SHORT cw, ch;
    RECT display;
};

class DisplaySizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DisplaySizeTable, Matches) {
    const SizeCase& c = GetParam();
    // The name goes into the message because the suite has no name generator, so GoogleTest only
    // numbers the cases.
    EXPECT_EQ(DisplayRect(c.mode, c.width, c.height, c.cw, c.ch), c.display) << c.name;
}

// Fit keeps the proportions and lets the tighter side decide: in D, width 300 would need height
// 480 * 300 / 640 = 225, more than 200, so the width becomes 640 * 200 / 480 = 266, rounded down.
// The cut to 16 bits comes after scaling: 70000 is halved to 35000 and then reads as -30536.
// Halving truncates towards zero, so -5 gives -2, where a right shift would give -3.
INSTANTIATE_TEST_SUITE_P(
    Examples, DisplaySizeTable,
    ::testing::Values(SizeCase{"normal", IDM_NORMAL, 100, 80, 0, 0, {0, 0, 100, 80}},
                      SizeCase{"zoom200", IDM_ZOOM200, 100, 80, 0, 0, {0, 0, 200, 160}},
                      SizeCase{"zoom400", IDM_ZOOM400, 100, 80, 0, 0, {0, 0, 400, 320}},
                      SizeCase{"C shrink odd", IDM_SHRINK50, 101, 51, 0, 0, {0, 0, 50, 25}},
                      SizeCase{"D fit by height", IDM_FIT, 640, 480, 300, 200, {0, 0, 266, 200}},
                      SizeCase{"E fit by width", IDM_FIT, 640, 480, 300, 400, {0, 0, 300, 225}},
                      SizeCase{"F fit tie", IDM_FIT, 640, 480, 320, 240, {0, 0, 320, 240}},
                      SizeCase{"G fit thin", IDM_FIT, 2000, 1, 640, 400, {0, 0, 640, 0}},
                      SizeCase{"fit zero width", IDM_FIT, 0, 10, 300, 200, {0, 0, 0, 200}},
                      SizeCase{"fit zero client", IDM_FIT, 640, 480, 0, 0, {0, 0, 0, 0}},
                      SizeCase{"H 400% wraps",
                               IDM_ZOOM400,
                               10000,
                               10,
                               0,
                               0,
                               {0, 0, static_cast<SHORT>(40000 - 65536), 40}},
                      SizeCase{
                          "normal low 16 bits", IDM_NORMAL, 65536 + 7, -3, 0, 0, {0, 0, 7, -3}},
                      SizeCase{"shrink 32-bit width",
                               IDM_SHRINK50,
                               70000,
                               -5,
                               0,
                               0,
                               {0, 0, static_cast<SHORT>(35000 - 65536), -2}}));

struct MapCase {
    const char* name;
    WORD mode;
    LONG width, height;
    SHORT cw, ch;
    // Positions count steps of 16 displayed pixels: in row I, position 3 moves the source to x =
    // 48.
    WORD hPos, vPos;
    RECT paint;
    RECT destination;
    RECT source;  // DIB coordinates: origin (left, top), extent (right - left, bottom - top)
};

class MapPaintTable : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapPaintTable, Matches) {
    const MapCase& c = GetParam();
    RECT paint = c.paint;
    // The call clips the rectangle in place to the part that shows image, so it gets a copy.
    RECT source = MapRectToSource(c.mode, c.width, c.height, c.cw, c.ch, c.hPos, c.vPos, &paint);
    EXPECT_EQ(paint, c.destination) << c.name;
    // An empty destination leaves the source open. G is empty because its displayed height is 0, H
    // because its displayed width wraps to -25536.
    if (c.destination.right > c.destination.left) {
        EXPECT_EQ(source, c.source) << c.name;
    }
}

// Source rows count from the bottom of the image. In A, positions 2 and 1 add 32 and 16 pixels: x
// runs from 32 / 2 = 16 to 82 / 2 = 41, and rows 8 to 28 from the top become 80 - 28 = 52 to 80 -
// 8 = 72. Fit divides by the rounded display size, so in D full 266 * 640 / 266 reaches the whole
// 640. In C, 50 x 25 doubles to 100 x 50, which leaves out the last column and the bottom row.
INSTANTIATE_TEST_SUITE_P(
    Examples, MapPaintTable,
    ::testing::Values(
        MapCase{"A",
                IDM_ZOOM200,
                100,
                80,
                0,
                0,
                2,
                1,
                {0, 0, 50, 40},
                {0, 0, 50, 40},
                {16, 52, 41, 72}},
        MapCase{"B", IDM_ZOOM400, 10, 10, 0, 0, 0, 0, {3, 5, 10, 9}, {3, 5, 10, 9}, {0, 8, 2, 9}},
        MapCase{"C",
                IDM_SHRINK50,
                101,
                51,
                400,
                300,
                0,
                0,
                {0, 0, 400, 300},
                {0, 0, 50, 25},
                {0, 1, 100, 51}},
        MapCase{"D full",
                IDM_FIT,
                640,
                480,
                300,
                200,
                0,
                0,
                {0, 0, 300, 200},
                {0, 0, 266, 200},
                {0, 0, 640, 480}},
        MapCase{"D part",
                IDM_FIT,
                640,
                480,
                300,
                200,
                0,
                0,
                {100, 50, 150, 60},
                {100, 50, 150, 60},
                {240, 336, 360, 360}},
        MapCase{"G", IDM_FIT, 2000, 1, 640, 400, 0, 0, {0, 0, 640, 400}, {0, 0, 0, 0}, {}},
        MapCase{"H", IDM_ZOOM400, 10000, 10, 0, 0, 0, 0, {0, 0, 100, 100}, {0, 0, 0, 0}, {}},
        MapCase{"I",
                IDM_NORMAL,
                100,
                100,
                0,
                0,
                3,
                0,
                {0, 0, 10, 10},
                {0, 0, 10, 10},
                {48, 90, 58, 100}},
        MapCase{"outside the image",
                IDM_NORMAL,
                100,
                100,
                0,
                0,
                0,
                0,
                {120, 0, 200, 50},
                {0, 0, 0, 0},
                {}},
        MapCase{"clipped at the image edge",
                IDM_NORMAL,
                100,
                100,
                0,
                0,
                0,
                0,
                {90, 95, 200, 200},
                {90, 95, 100, 100},
                {90, 0, 100, 5}},
        MapCase{"scrolled 400%",
                IDM_ZOOM400,
                64,
                64,
                0,
                0,
                1,
                2,
                {0, 0, 16, 16},
                {0, 0, 16, 16},
                {4, 52, 8, 56}}));

}  // namespace
