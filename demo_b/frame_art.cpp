// The small figure, drawn on the active page in four steps and captured after
// each. One operation per line, in order, numbered through all four steps.
// Colour `pen` is the drawing colour, whatever the operations before left it
// at (the value it has is noted); the steps never reset it, so step 3 draws
// with the 11 of step 1 and step 4 starts with the 3 of step 3.
#include <optional>

#include "demo_b/demo_b.h"

namespace {

constexpr int pen = drawing_colour;
constexpr line_form box = line_form::box;
constexpr line_form filled = line_form::filled_box;
constexpr std::nullopt_t whole = std::nullopt; // an ellipse, not an arc

// The figure with two radius-1 ellipses below: columns 1-26, rows 1-25.
void draw_upright_figure(display& d) {
    /*  1 */ draw_line(d, 3, 10, 24, 14, 11, filled); // cross bar
    /*  2 */ set_colour(d, 3);
    /*  3 */ draw_line(d, 13, 1, 6, 20, pen);        // (3) left side of the body
    /*  4 */ draw_line(d, 14, 1, 21, 20, pen);       // (3) right side of the body
    /*  5 */ draw_line(d, 6, 20, 21, 20, pen);       // (3) base of the body
    /*  6 */ flood_fill(d, 13, 3);                   // (3) the body, over the cross bar
    /*  7 */ flood_fill(d, 13, 14);                  // (3) finds the body filled already
    /*  8 */ draw_line(d, 1, 7, 2, 17, 3, filled);   // left bar tip
    /*  9 */ draw_line(d, 25, 7, 26, 17, 3, filled); // right bar tip
    /* 10 */ set_colour(d, 11);
    /* 11 */ draw_line(d, 8, 21, 12, 22, pen, filled);  // (11) left foot
    /* 12 */ draw_line(d, 15, 21, 19, 22, pen, filled); // (11) right foot
    /* 13 */ draw_line(d, 13, 6, 12, 9, pen);           // (11) small triangle inside the body
    /* 14 */ draw_line(d, 14, 6, 15, 9, pen);           // (11)
    /* 15 */ draw_line(d, 12, 9, 15, 9, pen);           // (11)
    /* 16 */ flood_fill(d, 13, 8);                      // (11) its two interior pixels
    /* 17 */ draw_circle(d, 10, 24, 1, 4, whole, 3);    // left lower ellipse
    /* 18 */ draw_circle(d, 17, 24, 1, 4, whole, 3);    // right lower ellipse
}

// Larger ellipses over those of step 1, one row lower: columns 9-18, rows 23-27.
void draw_upright_ellipses(display& d) {
    /* 19 */ draw_circle(d, 10, 25, 2, 14, whole, 5); // over 17
    /* 20 */ draw_circle(d, 17, 25, 2, 14, whole, 5); // over 18
}

// The figure leaning: columns 63-84, rows 1-27.
void draw_leaning_figure(display& d) {
    /* 21 */ draw_line(d, 63, 6, 65, 18, 3, filled); // long bar tip
    /* 22 */ draw_line(d, 83, 8, 84, 16, 3, filled); // short bar tip
    /* 23 */ draw_line(d, 66, 9, 66, 15, pen);       // (11) outline of the tapering cross bar
    /* 24 */ draw_line(d, 66, 9, 83, 11, pen);       // (11)
    /* 25 */ draw_line(d, 66, 15, 83, 13, pen);      // (11)
    /* 26 */ draw_line(d, 83, 11, 83, 13, pen);      // (11)
    /* 27 */ flood_fill(d, 67, 12);                  // (11) the cross bar
    /* 28 */ set_colour(d, 3);
    /* 29 */ draw_line(d, 74, 1, 79, 20, pen);        // (3) body
    /* 30 */ draw_line(d, 73, 1, 70, 20, pen);        // (3)
    /* 31 */ draw_line(d, 79, 20, 70, 20, pen);       // (3)
    /* 32 */ flood_fill(d, 75, 19);                   // (3) the body, over the cross bar
    /* 33 */ draw_line(d, 71, 21, 74, 22, 11, box);   // foot
    /* 34 */ draw_line(d, 78, 21, 76, 22, 11, box);   // foot
    /* 35 */ draw_circle(d, 77, 25, 2, 6, whole, 3);  // lower ellipse
    /* 36 */ draw_circle(d, 72, 25, 2, 14, whole, 5); // lower ellipse
    /* 37 */ draw_line(d, 74, 6, 74, 9, 11);          // light stroke on the body
    /* 38 */ draw_line(d, 75, 8, 75, 9, 11);
}

// The mirror image of step 3 about x = 88.5: columns 93-114, rows 1-27.
void draw_mirrored_figure(display& d) {
    /* 39 */ draw_line(d, 93, 8, 94, 16, pen, filled);   // (3) short bar tip
    /* 40 */ draw_line(d, 112, 6, 114, 18, pen, filled); // (3) long bar tip
    /* 41 */ set_colour(d, 11);
    /* 42 */ draw_line(d, 94, 11, 94, 13, pen);  // (11) outline of the tapering cross bar
    /* 43 */ draw_line(d, 94, 11, 111, 9, pen);  // (11)
    /* 44 */ draw_line(d, 94, 13, 111, 15, pen); // (11)
    /* 45 */ draw_line(d, 111, 9, 111, 15, pen); // (11)
    /* 46 */ flood_fill(d, 95, 12);              // (11) the cross bar
    /* 47 */ set_colour(d, 3);
    /* 48 */ draw_line(d, 103, 1, 98, 20, pen);        // (3) body
    /* 49 */ draw_line(d, 104, 1, 107, 20, pen);       // (3)
    /* 50 */ draw_line(d, 98, 20, 107, 20, pen);       // (3)
    /* 51 */ flood_fill(d, 103, 19);                   // (3) the body, over the cross bar
    /* 52 */ draw_line(d, 99, 21, 101, 22, 11, box);   // foot
    /* 53 */ draw_line(d, 103, 21, 106, 22, 11, box);  // foot
    /* 54 */ draw_circle(d, 100, 25, 2, 6, whole, 3);  // lower ellipse
    /* 55 */ draw_circle(d, 105, 25, 2, 14, whole, 5); // lower ellipse
    /* 56 */ draw_line(d, 102, 8, 102, 9, 11);         // light stroke on the body
    /* 57 */ draw_line(d, 103, 6, 103, 9, 11);
}

} // namespace

void draw_frame_art(demo_b& p, int step) {
    display& d = p.screen;
    switch (step) {
    case 1:
        draw_upright_figure(d);
        break;
    case 2:
        draw_upright_ellipses(d);
        break;
    case 3:
        draw_leaning_figure(d);
        break;
    case 4:
        draw_mirrored_figure(d);
        break;
    default:
        break;
    }
}
