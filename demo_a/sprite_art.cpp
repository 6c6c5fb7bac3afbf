// The monogram drawn at start-up and captured as the sprite: a Q whose top
// runs on into the left arm of a V, in raised green lettering with
// light-green gloss, a dark-grey border and dark-grey side faces extruded by
// (+5, -2).
//
// The picture is four layers, each one colour and drawn in order. Every fill
// is bounded by lines and arcs drawn earlier in its own layer, so an outline
// pixel out of place lets a fill run out over the page.
#include <algorithm>
#include <iterator>
#include <numbers>
#include <span>

#include "demo_a/demo_a.h"

namespace {

// Arc angles in radians: 0 right, pi/2 up, counterclockwise.
constexpr float east = 0;
constexpr float north = std::numbers::pi_v<float> / 2;
constexpr float west = std::numbers::pi_v<float>;
constexpr float full_turn = 2 * std::numbers::pi_v<float>;

enum class op { line, arc, fill, dot, streak };

// One drawing operation in its layer's colour. A line joins (a, b) and
// (c, d); an arc is centred on (a, b) with radius c, from start to end at the
// default aspect; a fill, a dot and a streak start at (a, b).
struct art_op {
    op kind;
    int a, b, c = 0, d = 0;
    float start = 0, end = 0;
};

constexpr art_op line(int x1, int y1, int x2, int y2) {
    return {op::line, x1, y1, x2, y2};
}
constexpr art_op arc(int x, int y, int r, float start, float end) {
    return {op::arc, x, y, r, 0, start, end};
}
constexpr art_op fill(int x, int y) {
    return {op::fill, x, y};
}
constexpr art_op dot(int x, int y) {
    return {op::dot, x, y};
}
constexpr art_op streak(int x, int y) {
    return {op::streak, x, y};
}

// Layer 1, green: one closed outline around both faces, with the Q's counter
// as a hole, and the one fill that paints them. Where the V's left arm runs
// into the Q, the Q's top edge goes on as the arm's top and its right side
// stops at the arm's outer edge, so the fill flows from one letter into the
// other.
constexpr art_op face_layer[] = {
    // Q: shoulder, left side, bowl.
    arc(292, 130, 25, north, west),
    line(268, 130, 268, 172),
    arc(292, 172, 25, west, 5.56f), // up to where the tail leaves the bowl
    // Q: the tail, then the right side up to the V's arm.
    line(311, 184, 315, 195),
    line(315, 195, 325, 195),
    line(325, 195, 316, 172),
    line(316, 172, 316, 119),
    // Q: the counter.
    arc(292, 135, 11, east, west),
    line(280, 135, 280, 168),
    arc(292, 168, 11, west, full_turn),
    line(304, 168, 304, 135),
    // The top of the Q and of the V's left arm.
    line(293, 113, 329, 113),
    // V: inside of the left arm, notch, right arm, foot, outside of the left
    // arm back to the Q. The notch's sides and the left arm's outside slope
    // exactly 1 in 4, so their borders can stop at whole points of the same
    // line and keep its pixel pattern.
    line(329, 113, 339, 153),
    line(339, 153, 343, 153),
    line(343, 153, 353, 113),
    line(353, 113, 366, 113),
    line(366, 113, 344, 195),
    line(344, 195, 335, 195),
    line(335, 195, 316, 119),
    // One pixel in from the V's top right corner.
    fill(365, 114),
};

// Layer 2, light green: gloss dots on the faces, along parallel streaks that
// rise 2 rows for every 5 columns. A streak skips the outline, the counter and
// the gaps between the letters, and goes on where it meets a face again.
constexpr art_op gloss_layer[] = {
    // The looped streak: twelve dots from (270, 132) up to (314, 114).
    streak(270, 132),
    // The streak 16 rows below the looped one.
    dot(270, 148),
    dot(274, 146),
    dot(278, 145),
    dot(306, 134),
    dot(310, 132),
    dot(314, 130),
    dot(322, 127),
    dot(326, 126),
    dot(330, 124),
    dot(354, 114),
    // 32 rows below.
    dot(272, 164),
    dot(276, 162),
    dot(308, 150),
    dot(312, 148),
    dot(324, 143),
    dot(328, 142),
    dot(332, 140),
    dot(352, 132),
    dot(356, 130),
    dot(360, 129),
    // 48 rows below.
    dot(274, 178),
    dot(278, 177),
    dot(282, 175),
    dot(306, 166),
    dot(310, 164),
    dot(314, 162),
    dot(330, 156),
    dot(334, 154),
    dot(338, 153),
    dot(346, 150),
    dot(350, 148),
    dot(354, 146),
    // 64 rows below.
    dot(292, 188),
    dot(296, 186),
    dot(300, 185),
    dot(304, 183),
    dot(308, 182),
    dot(312, 180),
    dot(316, 178),
    dot(332, 172),
    dot(336, 170),
    dot(340, 169),
    dot(344, 167),
    dot(348, 166),
    // 80 rows below: the tail and the V's foot.
    dot(318, 193),
    dot(322, 191),
    dot(334, 186),
    dot(338, 185),
    dot(342, 183),
    dot(346, 182),
};

// Layer 3, dark grey: the border and the side faces.
constexpr art_op side_layer[] = {
    // Curved border: the face layer's arcs again, which turns them dark.
    arc(292, 130, 25, north, west),
    arc(292, 172, 25, west, 5.56f),
    arc(292, 135, 11, east, west),
    arc(292, 168, 11, west, full_turn),
    // Straight border: each green line again, one pixel further out. Steep
    // lines move sideways and keep their exact pixel pattern, so no gap opens
    // between the green and the dark.
    line(267, 130, 267, 172),
    line(310, 184, 314, 195),
    line(314, 196, 326, 196),
    line(317, 172, 326, 195),
    line(317, 172, 317, 125), // starts below where the V's edge leaves x = 317
    line(281, 135, 281, 168),
    line(303, 168, 303, 135),
    line(292, 112, 330, 112),
    line(330, 113, 339, 149),
    line(339, 150, 340, 152), // the rest of the same edge, down to the notch
    line(340, 152, 342, 152),
    line(342, 152, 343, 150), // and up from the notch
    line(343, 149, 352, 113),
    line(352, 112, 367, 112),
    line(367, 113, 345, 195),
    line(345, 196, 334, 196),
    line(334, 195, 317, 127), // stops where it meets the Q's right border
    // Side face over the Q's shoulder and the shared top edge: a far arc of
    // radius + 3 about a centre 3 columns right, then the top edge's copy.
    arc(295, 130, 28, north, west),
    line(296, 110, 335, 110),
    line(330, 112, 335, 110),
    // Side face inside the V's left arm, stopping at the right arm's border.
    line(335, 110, 344, 146),
    // Side faces of the V's right arm: its top, then its outer edge.
    line(352, 112, 357, 110),
    line(357, 110, 372, 110),
    line(367, 112, 372, 110),
    line(372, 111, 350, 193),
    line(345, 196, 350, 194),
    // Side faces of the Q's right side, from behind the V down to the tail,
    // and of the tail.
    line(322, 148, 322, 170),
    line(317, 172, 322, 170),
    line(322, 170, 331, 194),
    line(326, 196, 331, 194),
    // Side face inside the counter: its left side, then along its bottom a far
    // arc of radius - 5 about a centre 2 rows lower, closed at its upper end
    // by a flat arc of radius 70.
    line(281, 135, 286, 133),
    line(286, 133, 286, 170),
    arc(292, 170, 6, west, 5.76f), // ends short of the counter's right side
    arc(300, 223, 70, 1.54f, 1.60f),
    // One fill inside each side face.
    fill(300, 111),
    fill(332, 113),
    fill(358, 111),
    fill(370, 113),
    fill(319, 160),
    fill(321, 175),
    fill(283, 140),
    // The thin ends of the shoulder's side face that its fill cannot reach.
    line(285, 112, 286, 112),
    dot(282, 113),
};

// Layer 4, light grey: highlights on the side faces' edges.
constexpr art_op highlight_layer[] = {
    // The inner corner where the side face turns from the Q's right side to
    // the tail.
    line(317, 172, 322, 170),
    // The V's top right corner, and the corner pixel of its left arm.
    line(367, 112, 372, 110),
    dot(329, 113),
};

struct art_layer {
    int colour;
    std::span<const art_op> ops;
};

constexpr art_layer layers[] = {
    {2, face_layer},
    {10, gloss_layer},
    {8, side_layer},
    {7, highlight_layer},
};

// Every operation draws in the drawing colour that its layer set.
void draw_op(display& d, const art_op& o) {
    switch (o.kind) {
    case op::line:
        draw_line(d, float(o.a), float(o.b), float(o.c), float(o.d));
        break;
    case op::arc:
        draw_circle(d, float(o.a), float(o.b), float(o.c), drawing_colour, arc_angles{o.start, o.end});
        break;
    case op::fill:
        flood_fill(d, float(o.a), float(o.b));
        break;
    case op::dot:
        set_pixel(d, float(o.a), float(o.b));
        break;
    case op::streak: {
        // Twelve dots 4 columns apart; y is kept unrounded so the rows
        // alternate between steps of 2 and 1.
        float y = float(o.b);
        for (int x = o.a; x <= o.a + 44; x += 4) {
            set_pixel(d, float(x), float(round_to_int(y)));
            y -= 1.6f;
        }
        break;
    }
    }
}

} // namespace

void draw_sprite_art_layers(demo_a& p, int count) {
    const int n = std::clamp(count, 0, int(std::size(layers)));
    for (int i = 0; i < n; ++i) {
        set_colour(p.screen, float(layers[i].colour));
        for (const art_op& o : layers[i].ops)
            draw_op(p.screen, o);
    }
}

void draw_sprite_art(demo_a& p) {
    draw_sprite_art_layers(p, int(std::size(layers)));
}
