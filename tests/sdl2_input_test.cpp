// The window backend's input on SDL's dummy video driver: keyboard events as
// SDL queues them, and a game controller through SDL's virtual joystick,
// plugged in and out while the program runs. What poll_key returns is checked.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "platform/sdl2/sdl2_backend.h"

namespace {

using namespace std::chrono_literals;
using texts = std::vector<std::string>;

std::string nul(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

struct dummy_window {
    sdl2_backend window{"input test"};
    display d{window};
    bool opened = false;

    dummy_window() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The dummy driver's window never has the focus, without which SDL
        // holds back controller events.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        std::string error;
        opened = window.open(error);
        if (opened) set_graphics_mode(d);
    }

    // The first n keys the program reads, waiting up to two seconds for them.
    texts read_keys(std::size_t n) {
        texts keys;
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (keys.size() < n && std::chrono::steady_clock::now() < end)
            if (std::string k = poll_key(d); !k.empty()) keys.push_back(k);
        return keys;
    }

    // Every key the program reads while polling for the given time.
    texts read_for(std::chrono::milliseconds how_long) {
        texts keys;
        const auto end = std::chrono::steady_clock::now() + how_long;
        do {
            if (std::string k = poll_key(d); !k.empty()) keys.push_back(k);
            std::this_thread::sleep_for(1ms);
        } while (std::chrono::steady_clock::now() < end);
        return keys;
    }
};

void push_key_event(Uint32 type, SDL_Scancode s, Uint16 mod, SDL_Keycode sym = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.timestamp = SDL_GetTicks();
    e.key.keysym = SDL_Keysym{s, sym != 0 ? sym : SDL_GetKeyFromScancode(s), mod, 0};
    if (SDL_PushEvent(&e) != 1) ADD_FAILURE() << "push " << SDL_GetError();
}

void tap(SDL_Scancode s, Uint16 mod) {
    push_key_event(SDL_KEYDOWN, s, mod);
    push_key_event(SDL_KEYUP, s, mod);
}

TEST(Sdl2Input, KeysAreReadByPhysicalKeyWithTheMachinesNumLock) {
    dummy_window w;
    if (!w.opened) GTEST_SKIP() << "no dummy video driver in this SDL";
    // The host's Num Lock is off (no KMOD_NUM): the machine's is on.
    tap(SDL_SCANCODE_KP_6, KMOD_NONE);
    push_key_event(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    tap(SDL_SCANCODE_A, KMOD_LCTRL);
    push_key_event(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
    push_key_event(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    tap(SDL_SCANCODE_6, KMOD_LALT);
    tap(SDL_SCANCODE_KP_6, KMOD_LALT); // Alt+keypad 6, 5: "A" on Alt's release
    tap(SDL_SCANCODE_KP_5, KMOD_LALT);
    push_key_event(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
    tap(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    // A held key the host repeats: only the first press counts.
    push_key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NONE);
    push_key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NONE, 0, 1);
    push_key_event(SDL_KEYUP, SDL_SCANCODE_KP_8, KMOD_NONE);
    // Num Lock off in the machine: the keypad's navigation keys, Shift's digits.
    tap(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM);
    tap(SDL_SCANCODE_KP_7, KMOD_NUM);
    tap(SDL_SCANCODE_KP_7, KMOD_NUM | KMOD_LSHIFT);
    // A German layout's keys: each key-down, then its text. ö, z on the Y
    // key, AltGr's @ on Q; a dead key types nothing and its text comes with
    // the next key.
    const struct {
        SDL_Scancode scancode;
        Uint16 mod;
        SDL_Keycode sym;
        const char* text;
    } german[] = {{SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0xF6, "\xc3\xb6"},
                  {SDL_SCANCODE_Y, KMOD_NONE, 'z', "z"},
                  {SDL_SCANCODE_Q, KMOD_RALT, 'q', "@"},
                  {SDL_SCANCODE_GRAVE, KMOD_NONE, '^', nullptr},
                  {SDL_SCANCODE_E, KMOD_NONE, 'e', "\xc3\xaa"}};
    for (const auto& k : german) {
        push_key_event(SDL_KEYDOWN, k.scancode, k.mod, k.sym);
        if (k.text != nullptr) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            text.text.timestamp = SDL_GetTicks();
            SDL_strlcpy(text.text.text, k.text, sizeof text.text.text);
            SDL_PushEvent(&text);
        }
        push_key_event(SDL_KEYUP, k.scancode, k.mod, k.sym);
    }
    // Fullscreen's keys never reach the program.
    tap(SDL_SCANCODE_F11, KMOD_NONE);

    EXPECT_EQ(w.read_for(200ms),
              (texts{"6", "\x01", nul(125), "A", nul(15), "8", nul(71), "7", "\x94", "z", "@", "\x88"}));
}

struct virtual_pad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;

    virtual_pad() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) joystick = SDL_JoystickOpen(index);
    }
    ~virtual_pad() { unplug(); }
    void unplug() {
        if (joystick != nullptr) SDL_JoystickClose(joystick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        joystick = nullptr;
        index = -1;
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void stick(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
    }
};

// How many of the keys are the text.
long count_of(const texts& keys, const std::string& text) {
    return std::count(keys.begin(), keys.end(), text);
}

TEST(Sdl2Input, AGamepadSteersWithTheKeyRepeatAndIsHotPlugged) {
    dummy_window w;
    if (!w.opened) GTEST_SKIP() << "no dummy video driver in this SDL";
    for (int plugging = 0; plugging < 2; ++plugging) {
        virtual_pad pad;
        ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
        EXPECT_EQ(w.read_for(100ms), texts{}) << "plugged in";

        // The d-pad held 0.8 s: the press, then repeats from 0.5 s on at
        // 10.9 a second; the next read may still bring one due before the
        // release, and then nothing comes.
        const auto pressed = std::chrono::steady_clock::now();
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        texts held = w.read_for(800ms);
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        const double held_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
        for (const std::string& k : w.read_for(200ms))
            held.push_back(k);
        EXPECT_EQ(count_of(held, "6"), static_cast<long>(held.size())) << ::testing::PrintToString(held);
        EXPECT_GE(held.size(), 2u);
        EXPECT_LE(held.size(), 2u + static_cast<std::size_t>((held_ms - 500) / (1000 / 10.9))) << held_ms << " ms";
        EXPECT_EQ(w.read_for(500ms), texts{}) << "after the release";

        // The stick's eight directions; at rest nothing.
        const struct {
            Sint16 x, y;
        } directions[] = {{0, -30000},      {0, 30000},      {-30000, 0},     {30000, 0},
                          {-25000, -25000}, {25000, -25000}, {-25000, 25000}, {25000, 25000}};
        texts steered;
        for (const auto& s : directions) {
            pad.stick(s.x, s.y);
            for (const std::string& k : w.read_keys(1))
                steered.push_back(k);
        }
        pad.stick(0, 0);
        for (const auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START,
                             SDL_CONTROLLER_BUTTON_BACK}) {
            pad.button(b, true);
            for (const std::string& k : w.read_keys(1))
                steered.push_back(k);
            pad.button(b, false);
        }
        EXPECT_EQ(steered, (texts{"8", "2", "4", "6", "7", "9", "1", "3", " ", "\x1b", " ", "\x1b"}));

        // Unplugged with a direction held: the repeat ends with it.
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        EXPECT_EQ(w.read_keys(1), texts{"8"});
        pad.unplug();
        EXPECT_EQ(w.read_for(800ms), texts{}) << "after unplugging";
    }
}

} // namespace
