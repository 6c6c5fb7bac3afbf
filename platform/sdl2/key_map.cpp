#include "platform/sdl2/key_map.h"

#include <cmath>

#include "display/backend.h"
#include "display/display.h"

// An SDL scancode is the key's USB HID usage, the number the key table holds.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_0 == 0x62 && SDL_SCANCODE_RALT == 0xE6);

namespace {

// A stick pushed past half way points in that direction.
constexpr Sint16 stick_threshold = 16384;

bool is_enter(SDL_Scancode s) {
    return s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER;
}

// Event timestamps are SDL_GetTicks' 32-bit milliseconds; the keyboard's
// clock is the 64-bit count, which never wraps. An event pushed without a
// time is taken as now.
double ms_for(Uint32 stamp) {
    const Uint64 now = SDL_GetTicks64();
    if (stamp == 0) return static_cast<double>(now);
    return static_cast<double>(now - static_cast<Uint32>(static_cast<Uint32>(now) - stamp));
}

int axis_direction(Sint16 value) {
    return value >= stick_threshold ? 1 : value <= -stick_threshold ? -1 : 0;
}

} // namespace

bool is_fullscreen_toggle(const SDL_Keysym& key) {
    return key.scancode == SDL_SCANCODE_F11 || (is_enter(key.scancode) && (key.mod & KMOD_ALT) != 0);
}

const pc_key* key_for_scancode(SDL_Scancode s) {
    return find_key_by_usage(static_cast<int>(s));
}

key_modifiers modifiers_for(Uint16 mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

bool character_from_text_input(const SDL_Keysym& key) {
    const pc_key* k = key_for_scancode(key.scancode);
    return k != nullptr && is_character_key(*k) && (key.mod & KMOD_CTRL) == 0;
}

bool table_when_no_text(const SDL_Keysym& key) {
    const pc_key* k = key_for_scancode(key.scancode);
    // A character key's keycode is the character its layout gives it unshifted.
    return k != nullptr && ((key.mod & KMOD_ALT) != 0 || key.sym == (k->plain & 0xFF));
}

const char* direction_key(int x, int y) {
    static const char* const digits[3][3] = {{"7", "8", "9"}, {"4", nullptr, "6"}, {"1", "2", "3"}};
    return digits[y + 1][x + 1];
}

bool sdl2_input::handle(display& d, const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The machine repeats a held key itself; the host's repeats are dropped.
        if (e.key.repeat != 0) return true;
        // A key's text comes straight after its key-down, if at all.
        settle_pending_key(keyboard_, d, pending_by_table_);
        const pc_key* key = key_for_scancode(e.key.keysym.scancode);
        if (key == nullptr) return true;
        const key_modifiers held = modifiers_for(e.key.keysym.mod);
        if (e.type == SDL_KEYDOWN) {
            const bool pending = character_from_text_input(e.key.keysym);
            pending_by_table_ = table_when_no_text(e.key.keysym);
            press_key(keyboard_, d, *key, held, ms_for(e.key.timestamp), pending);
        } else {
            release_key(keyboard_, d, *key, held, ms_for(e.key.timestamp));
        }
        return true;
    }
    case SDL_TEXTINPUT: {
        // Text for no key waiting (the keypad's digits, say) came from the
        // table already, but for characters beyond ASCII (an input method's).
        const double ms = ms_for(e.text.timestamp);
        for_each_code_point(e.text.text, [&](char32_t c) {
            if (c >= 0x80 || keyboard_.pending_key != nullptr) type_host_character(keyboard_, d, c, ms);
        });
        return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        handle_pad_event(d, e);
        return true;
    default:
        return false;
    }
}

void sdl2_input::deliver_repeats(display& d) {
    settle_pending_key(keyboard_, d, pending_by_table_);
    if (pads_changed_) steer(d);
    ::deliver_repeats(keyboard_, d, static_cast<double>(SDL_GetTicks64()));
}

std::optional<Uint32> sdl2_input::ms_to_next_repeat() const {
    const auto due = next_repeat_ms(keyboard_);
    if (!due) return std::nullopt;
    const double left = std::ceil(*due - static_cast<double>(SDL_GetTicks64()));
    return left <= 0 ? 0 : static_cast<Uint32>(left);
}

bool sdl2_input::has_controllers() const {
    for (const pad& p : pads_)
        if (p.controller != nullptr) return true;
    return false;
}

void sdl2_input::close_controllers() {
    for (pad& p : pads_) {
        if (p.controller != nullptr) SDL_GameControllerClose(p.controller);
        p = pad{};
    }
}

sdl2_input::pad* sdl2_input::find_pad(SDL_JoystickID id) {
    for (pad& p : pads_)
        if (p.controller != nullptr && p.id == id) return &p;
    return nullptr;
}

void sdl2_input::handle_pad_event(display& d, const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // Controllers present at start come this way too.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        if (find_pad(id) != nullptr) return;
        for (pad& p : pads_) {
            if (p.controller != nullptr) continue;
            p.controller = SDL_GameControllerOpen(e.cdevice.which);
            if (p.controller != nullptr) p.id = id;
            return;
        }
        return;
    }
    pad* p = find_pad(e.cdevice.which); // every controller event names the instance here
    if (p == nullptr) return;
    switch (e.type) {
    case SDL_CONTROLLERDEVICEREMOVED:
        SDL_GameControllerClose(p->controller);
        *p = pad{};
        note_pad_change(e.cdevice.timestamp);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const double ms = ms_for(e.cbutton.timestamp);
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            p->up = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            p->down = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            p->left = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            p->right = down;
            break;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            if (down) {
                ::deliver_repeats(keyboard_, d, ms);
                push_key(d, " ");
            }
            return;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            if (down) {
                ::deliver_repeats(keyboard_, d, ms);
                push_key(d, escape_key);
            }
            return;
        default:
            return;
        }
        note_pad_change(e.cbutton.timestamp);
        return;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            p->x = e.caxis.value;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            p->y = e.caxis.value;
        else
            return;
        note_pad_change(e.caxis.timestamp);
        return;
    default:
        return;
    }
}

void sdl2_input::note_pad_change(Uint32 stamp) {
    pads_changed_ = true;
    pads_changed_ms_ = ms_for(stamp);
}

// The direction the pads point in, once the events that came together are
// all in (a stick's two axes, say), becomes the held keypad digit: a new
// direction is a new press, at rest the press ends.
void sdl2_input::steer(display& d) {
    pads_changed_ = false;
    const char* direction = nullptr;
    for (const pad& p : pads_) {
        if (p.controller == nullptr) continue;
        int x = int{p.right} - int{p.left};
        int y = int{p.down} - int{p.up};
        if (x == 0 && y == 0) {
            x = axis_direction(p.x);
            y = axis_direction(p.y);
        }
        direction = direction_key(x, y);
        if (direction != nullptr) break;
    }
    if (direction == pad_direction_) return;
    if (pad_direction_ != nullptr) release_text_key(keyboard_, d, pad_direction_, pads_changed_ms_);
    pad_direction_ = direction;
    if (direction != nullptr) press_text_key(keyboard_, d, direction, pads_changed_ms_);
}
