// What holds after every pass of either demo's frame loop, for long runs to
// check (demo_record --check): the band's ends within their turning values
// and 214 pixels apart, the stripe index in the pattern, every particle on the
// page, the sprite on the positions its steps from the start can reach.
#pragma once

#include <string>

#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"

// "" when everything holds, else a one-line account of the first that does not.
std::string broken_invariant(const demo_a& p);
std::string broken_invariant(const demo_b& p);
