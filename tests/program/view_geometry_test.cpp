// The view geometry as pure functions: the displayed size at each view mode
// and the mapping of a paint rectangle to the part of the image it shows.
#include "app/command_ids.h"
#include "view/view_geometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

// GoogleTest prints a failed comparison through this operator. It and operator== stand outside the
// unnamed namespace because argument-dependent lookup, made from inside the test library, would
// not find them there.
std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
bool operator==(const RECT& a, const RECT& b) {
    // All four edges must agree, so two empty rectangles at different places differ; the rows that
    // expect nothing drawn therefore need exactly {0, 0, 0, 0}.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Test names from a case's words: "fit tie goes to the width" gives
// FitTieGoesToTheWidth.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // Set at the start and after any run of separators, so several in a row count as one word
    // break.
    bool upper = true;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        // GoogleTest needs names that are unique and made of letters and digits here, so two rows
        // must differ in more than punctuation. The cast matters because isalnum is undefined for
        // a negative char.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            // A digit uses up the capital without changing: "shrink 32-bit width" gives
            // Shrink32BitWidth.
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

struct SizeCase {
    const char* name;
    WORD mode;
    LONG width, height;
    SHORT cw, ch;
    // The origin stays at 0, 0 in every row, so right and bottom are the displayed width and
    // height, which may come out negative.
    RECT display;
};

class DisplaySizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DisplaySizeTable, Matches) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(DisplayRect(c.mode, c.width, c.height, c.cw, c.ch), c.display) << c.name;
}

// Fit keeps the proportions and truncates: 640 x 480 in 300 x 200 is limited by the height, and
// 640 * 200 / 480 gives 266. Results keep their low 16 bits as signed values, so 10000 * 4 = 40000
// becomes -25536. Shrinking halves before that cut: 70000 gives 35000, then -30536, whereas
// cutting first would give 2232. Halving rounds toward zero, so -5 gives -2.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplaySizeTable,
    ::testing::Values(SizeCase{"normal", IDM_NORMAL, 100, 80, 0, 0, {0, 0, 100, 80}},
                      SizeCase{"zoom200", IDM_ZOOM200, 100, 80, 0, 0, {0, 0, 200, 160}},
                      SizeCase{"zoom400", IDM_ZOOM400, 100, 80, 0, 0, {0, 0, 400, 320}},
                      SizeCase{"shrink drops the odd column and row", IDM_SHRINK50, 101, 51, 0, 0, {0, 0, 50, 25}},
                      SizeCase{"fit limited by the height", IDM_FIT, 640, 480, 300, 200, {0, 0, 266, 200}},
                      SizeCase{"fit limited by the width", IDM_FIT, 640, 480, 300, 400, {0, 0, 300, 225}},
                      SizeCase{"fit tie goes to the width", IDM_FIT, 640, 480, 320, 240, {0, 0, 320, 240}},
                      SizeCase{"fit of a thin strip rounds its height to zero", IDM_FIT, 2000, 1, 640, 400, {0, 0, 640, 0}},
                      SizeCase{"fit of a zero width image", IDM_FIT, 0, 10, 300, 200, {0, 0, 0, 200}},
                      SizeCase{"fit in a zero client area", IDM_FIT, 640, 480, 0, 0, {0, 0, 0, 0}},
                      SizeCase{"zoom 400 of a wide image wraps in 16 bits",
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
                               {0, 0, static_cast<SHORT>(35000 - 65536), -2}}),
    CaseName<SizeCase>);

struct MapCase {
    const char* name;
    WORD mode;
    LONG width, height;
    SHORT cw, ch;
    // Scroll positions count steps of 16 displayed pixels, whatever the zoom: 3 at normal size
    // starts the source at column 48, 1 at zoom 400 at column 4.
    WORD hPos, vPos;
    RECT paint;
    RECT destination;
    // Rows count from the bottom of the image, so top is the height less the lower edge of the
    // part shown.
    RECT source;  // DIB coordinates: origin (left, top), extent (right - left, bottom - top)
};

class MapPaintTable : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapPaintTable, Matches) {
    const MapCase& c = GetParam();
    // The mapping clips this rectangle in place, so it needs a copy of the constant parameter and
    // holds the destination afterwards.
    RECT paint = c.paint;
    RECT source = MapRectToSource(c.mode, c.width, c.height, c.cw, c.ch, c.hPos, c.vPos, &paint);
    EXPECT_EQ(paint, c.destination) << c.name;
    // With nothing to draw the source has no meaning, and the {} in those rows is not compared.
    if (c.destination.right > c.destination.left) {
        EXPECT_EQ(source, c.source) << c.name;
    }
}

// In the first row the scroll adds 32 and 16, so the paint covers columns 32 to 82 and rows 16 to
// 56 of the display. Halved, that is 16 to 41 and 8 to 28, and counted from the bottom of 80 rows
// the latter becomes 52 to 72. The partial fit scales by the truncated width 266: 150 * 640 / 266
// gives 360, and the product 96000 would not fit 16 bits. The odd row that shrinking drops is the
// bottom one, hence the source top of 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, MapPaintTable,
    ::testing::Values(
        MapCase{"zoom 200 scrolled partial paint",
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
        MapCase{"zoom 400 partial paint truncates the source edges", IDM_ZOOM400, 10, 10, 0, 0, 0, 0, {3, 5, 10, 9}, {3, 5, 10, 9}, {0, 8, 2, 9}},
        MapCase{"shrink full paint leaves the odd column and row out",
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
        MapCase{"fit full paint maps the whole image",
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
        MapCase{"fit partial paint scales by 32-bit products",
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
        MapCase{"fit of a zero-height display draws nothing", IDM_FIT, 2000, 1, 640, 400, 0, 0, {0, 0, 640, 400}, {0, 0, 0, 0}, {}},
        MapCase{"wrapped zoom 400 width draws nothing", IDM_ZOOM400, 10000, 10, 0, 0, 0, 0, {0, 0, 100, 100}, {0, 0, 0, 0}, {}},
        MapCase{"normal size scrolled sideways",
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
        MapCase{"zoom 400 scrolled both ways",
                IDM_ZOOM400,
                64,
                64,
                0,
                0,
                1,
                2,
                {0, 0, 16, 16},
                {0, 0, 16, 16},
                {4, 52, 8, 56}}),
    CaseName<MapCase>);

}  // namespace
