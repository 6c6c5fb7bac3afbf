// The window's keyboard over the layouts people type on: for each layout's
// xkbcommon keymap, every character key plain, with Shift and with AltGr
// becomes the SDL events a window gets (the key-down, the text the layout
// types, the key-up) and goes through the window's input. What the program
// reads must be the character the layout printed, in code page 437, except
// where that is the key's own PC character, when the PC's table decides.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/keyboard/key_table.h"
#include "platform/sdl2/key_map.h"
#include "test_backend.h"

namespace {

// Linux's key codes are the PC's make codes for the main block, and an
// xkbcommon keycode is the Linux one plus 8.
xkb_keycode_t keycode_for(const pc_key& key) {
    return static_cast<xkb_keycode_t>(key.scan + 8);
}
constexpr xkb_keycode_t shift_keycode = 42 + 8, altgr_keycode = 100 + 8;

struct layout_case {
    const char* layout;
    const char* variant;
};

const layout_case layouts[] = {
    {"us", ""}, {"gb", ""}, {"de", ""}, {"fr", ""}, {"be", ""}, {"es", ""},       {"it", ""},
    {"pt", ""}, {"ch", ""}, {"se", ""}, {"no", ""}, {"dk", ""}, {"us", "dvorak"}, {"us", "colemak"},
};

enum class level { plain, shift, altgr };

struct keymap_deleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct state_deleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};

std::string utf8_for(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// A keymap's key as the window sees it: what the layout types at each level.
struct typed_key {
    char32_t plain = 0, shift = 0, altgr = 0;
};

class layout_keys {
  public:
    layout_keys(xkb_context* context, const layout_case& l) {
        const xkb_rule_names names{"evdev", "pc105", l.layout, l.variant, nullptr};
        keymap_.reset(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    bool loaded() const { return keymap_ != nullptr; }

    typed_key typed(const pc_key& key) const {
        return {at(key, {}), at(key, {shift_keycode}), at(key, {altgr_keycode})};
    }

  private:
    char32_t at(const pc_key& key, const std::vector<xkb_keycode_t>& held) const {
        std::unique_ptr<xkb_state, state_deleter> state(xkb_state_new(keymap_.get()));
        for (const xkb_keycode_t k : held)
            xkb_state_update_key(state.get(), k, XKB_KEY_DOWN);
        return xkb_state_key_get_utf32(state.get(), keycode_for(key));
    }

    std::unique_ptr<xkb_keymap, keymap_deleter> keymap_;
};

// The key pressed and released in a fresh window input, with the text the
// layout typed (none for a dead key); what the program reads.
std::vector<std::string> type(const pc_key& key, level at, char32_t plain, char32_t c) {
    test_backend platform;
    display d{platform};
    sdl2_input input;
    const Uint16 mod = at == level::shift ? KMOD_LSHIFT : at == level::altgr ? KMOD_RALT : KMOD_NONE;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(key.usage);
    // SDL's keycode is the character the key types unshifted.
    e.key.keysym.sym = plain >= 0x20 ? static_cast<SDL_Keycode>(plain) : SDL_SCANCODE_TO_KEYCODE(key.usage);
    e.key.keysym.mod = mod;
    input.handle(d, e);
    if (c >= 0x20 && c != 0x7F) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        const std::string text = utf8_for(c);
        text.copy(t.text.text, sizeof t.text.text - 1);
        input.handle(d, t);
    }
    e.type = SDL_KEYUP;
    input.handle(d, e);
    input.deliver_repeats(d);
    std::vector<std::string> keys;
    for (std::string k = poll_key(d); !k.empty(); k = poll_key(d))
        keys.push_back(k);
    return keys;
}

std::string describe(const layout_case& l, const pc_key& key, level at, char32_t c) {
    static const char* const levels[] = {"plain", "Shift", "AltGr"};
    return std::string(l.layout) + (*l.variant ? std::string("(") + l.variant + ")" : "") + " " + key.code + " " +
           levels[static_cast<int>(at)] + " U+" + std::to_string(static_cast<unsigned>(c));
}

class KeyLayouts : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (context_ == nullptr) GTEST_SKIP() << "xkbcommon has no context (no keyboard data)";
    }
    void TearDown() override {
        if (context_ != nullptr) xkb_context_unref(context_);
    }
    xkb_context* context_ = nullptr;
};

TEST_F(KeyLayouts, EveryCharacterKeyTypesWhatTheLayoutPrints) {
    int checked = 0;
    for (const layout_case& l : layouts) {
        const layout_keys keys(context_, l);
        ASSERT_TRUE(keys.loaded()) << "no keymap for " << l.layout << " " << l.variant;
        for (const pc_key& key : pc_keys()) {
            if (!is_character_key(key)) continue;
            const typed_key t = keys.typed(key);
            for (const level at : {level::plain, level::shift, level::altgr}) {
                const char32_t c = at == level::plain ? t.plain : at == level::shift ? t.shift : t.altgr;
                const auto got = type(key, at, t.plain, c);
                if (c < 0x20) {
                    // A dead key types nothing by itself, but with Alt held.
                    if (at != level::altgr) {
                        EXPECT_EQ(got.size(), 0u) << describe(l, key, at, c);
                    }
                    continue;
                }
                // With AltGr, a key the layout gives nothing more (it types its
                // own unshifted PC character) is Alt and the key.
                const bool own = at == level::altgr && c == static_cast<char32_t>(key.plain & 0xFF);
                std::vector<std::string> expected;
                if (own) {
                    // The classic read gives nothing for Alt with punctuation.
                    if (std::string alt = key_text_for(key, {false, false, true}, true, false); !alt.empty())
                        expected.push_back(alt);
                } else if (const unsigned char cp = cp437_for(c); cp != 0)
                    expected.push_back(std::string(1, static_cast<char>(cp)));
                EXPECT_EQ(got, expected) << describe(l, key, at, c);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 14 * 47 * 2);
}

// What the demos steer by: AZERTY's digit row gives its digits with Shift,
// and a layout's plain digit row (German, Dvorak) gives them plain.
TEST_F(KeyLayouts, TheDigitRowGivesDigitsWhereTheLayoutPrintsThem) {
    struct row_case {
        layout_case layout;
        level at;
    };
    for (const row_case r : {row_case{{"fr", ""}, level::shift}, row_case{{"be", ""}, level::shift},
                             row_case{{"de", ""}, level::plain}, row_case{{"us", "dvorak"}, level::plain}}) {
        const layout_keys keys(context_, r.layout);
        ASSERT_TRUE(keys.loaded());
        for (const char* name : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}) {
            const pc_key& key = *find_key_by_name(name);
            const typed_key t = keys.typed(key);
            const char32_t c = r.at == level::shift ? t.shift : t.plain;
            ASSERT_EQ(c, static_cast<char32_t>(*name)) << r.layout.layout << " prints no digit on " << key.code;
            EXPECT_EQ(type(key, r.at, t.plain, c), std::vector<std::string>{name}) << describe(r.layout, key, r.at, c);
        }
    }
}

} // namespace
