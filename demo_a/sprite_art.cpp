// The monogram drawn at start-up and captured as the sprite.
#include "demo_a.h"

void draw_sprite_art(demo_a&) {}
