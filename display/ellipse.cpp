// Ellipses and elliptical arcs on the active page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "display/pixels.h"

namespace {

constexpr double full_turn = 2.0 * std::numbers::pi;

// Angles arrive as single-precision values: a quarter turn given that way can
// differ from the true one by a few units in the last place, which must not
// decide whether the pixel on the axis belongs to the arc.
constexpr double angle_slack = 1e-6;

double normalised_angle(double a) {
    a = std::fmod(a, full_turn);
    if (a < 0) a += full_turn;
    if (a >= full_turn) a = 0; // -tiny + full_turn may round up to full_turn
    return a;
}

int radius_of(float r) {
    // Radii are held to 16 bits, which keeps the 64-bit sums below exact.
    return std::clamp(std::abs(round_to_int(r)), 1, 32768);
}

// Calls plot(x, y) for the first-quadrant offsets of the outline, from the
// top (0, ry) to the right end (rx, 0). Each step moves to one of the 8
// neighbours with x never decreasing and y never increasing, so the outline
// has no gaps and the parametric angle falls strictly along the walk.
//
// Midpoint rule, on F(x, y) = ry^2 x^2 + rx^2 y^2 - rx^2 ry^2 scaled by 4 so
// the midpoints stay whole. Where the slope is shallow x always steps and the
// sign of F at (x + 1, y - 1/2) decides whether y steps too; where it is steep
// y always steps and F at (x + 1/2, y - 1) decides x. A midpoint on the curve
// takes the diagonal step. A flat or narrow ellipse can reach an axis before
// its end; the walk then runs along that axis rather than leave the tip out.
template <class Plot> void walk_quadrant(int rx, int ry, Plot plot) {
    const std::uint64_t a2 = std::uint64_t(rx) * std::uint64_t(rx);
    const std::uint64_t b2 = std::uint64_t(ry) * std::uint64_t(ry);
    const std::uint64_t limit = 4 * a2 * b2;
    // Both terms stay within the bounding box, so each is at most `limit`
    // (no more than 2^62) and their sum cannot wrap. Coordinates are doubled.
    auto value = [&](std::uint64_t x2, std::uint64_t y2) { return b2 * x2 * x2 + a2 * y2 * y2; };
    int x = 0, y = ry;
    plot(x, y);
    while (x < rx || y > 0) {
        if (x == rx) {
            --y;
        } else if (y == 0) {
            ++x;
        } else if (b2 * std::uint64_t(x) < a2 * std::uint64_t(y)) {
            if (value(2 * std::uint64_t(x) + 2, 2 * std::uint64_t(y) - 1) >= limit) --y;
            ++x;
        } else {
            if (value(2 * std::uint64_t(x) + 1, 2 * std::uint64_t(y) - 2) <= limit) ++x;
            --y;
        }
        plot(x, y);
    }
}

} // namespace

void draw_circle(display& d, float xf, float yf, float r, int c, std::optional<arc_angles> arc, float aspect) {
    const int cx = round_to_int(xf), cy = round_to_int(yf);
    int rx, ry;
    if (aspect < 1) {
        rx = radius_of(r);
        ry = radius_of(r * aspect);
    } else {
        ry = radius_of(r);
        rx = radius_of(r / aspect);
    }
    const std::uint8_t colour = drawn_colour(d, c);

    // The four mirror images of a quadrant offset; offsets on an axis have
    // only two distinct images, drawn once each.
    auto plot_mirrored = [&](int x, int y, auto&& put) {
        put(x, -y);
        if (x != 0) put(-x, -y);
        if (y != 0) {
            put(x, y);
            if (x != 0) put(-x, y);
        }
    };

    // An arc of a whole turn or more is the whole ellipse; normalising its
    // angles would shrink it to a point.
    if (!arc || double(arc->end) - double(arc->start) >= full_turn - angle_slack) {
        walk_quadrant(rx, ry, [&](int x, int y) {
            plot_mirrored(x, y, [&](int ox, int oy) { pixels::put(d, cx + ox, cy + oy, colour); });
        });
        return;
    }

    const double start = normalised_angle(arc->start);
    const double end = normalised_angle(arc->end);
    const bool wraps = end < start;
    auto within = [&](double a) {
        const bool after_start = a >= start - angle_slack;
        const bool before_end = a <= end + angle_slack;
        return wraps ? (after_start || before_end) : (after_start && before_end);
    };
    walk_quadrant(rx, ry, [&](int x, int y) {
        plot_mirrored(x, y, [&](int ox, int oy) {
            // Offsets are screen offsets: up is negative y.
            double a = std::atan2(-double(oy) / ry, double(ox) / rx);
            if (a < 0) a += full_turn;
            if (within(a)) pixels::put(d, cx + ox, cy + oy, colour);
        });
    });
}
