// What the recorder notes of a run played in the window, on a scripted inner
// backend: the pass each key reached the buffer in, the seed's clock, and an
// end that came from the window rather than from Escape.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/title_screen.h"
#include "tools/recording_backend.h"

namespace {

// Pushes keys on the nth poll or wait, as a window delivers what was typed.
class scripted_window : public backend {
  public:
    void present(const display&) override {}
    void poll_events(display& d) override { act(d, polls_[polls++]); }
    int tick_count() override { return ticks; }
    void wait_ticks(display& d, int n) override {
        ticks = (ticks + n) % ticks_per_day;
        act(d, waits_[waits++]);
    }

    std::map<int, std::function<void(display&)>> polls_, waits_;
    int polls = 0, waits = 0;
    int ticks = 1572990;

  private:
    static void act(display& d, const std::function<void(display&)>& f) {
        if (f) f(d);
    }
};

const auto type = [](std::vector<std::string> keys) {
    return [keys](display& d) {
        for (const std::string& k : keys)
            push_key(d, k);
    };
};

} // namespace

TEST(RecordingBackend, KeysGoToThePassTheyReachedTheBufferIn) {
    scripted_window window;
    // Typed on the title page: x and the Space, with a 6 right behind it that
    // the title page leaves; then keys during the waits of passes 0 and 2.
    window.polls_[2] = type({"x", " ", "6"});
    window.waits_[0] = type({"8", "8"});
    window.waits_[2] = type({std::string("\0\x48", 2), "\x1b"});
    recording_backend recorder(window, 1573039); // the clock starts just before midnight
    display d(recorder);
    show_title_screen(d);
    window.ticks += 5; // the set-up takes a while; then the seed is read
    const int seed_ticks = recorder.tick_count();
    for (int pass = 0; pass < 3; ++pass) {
        recorder.begin_pass(d, pass);
        wait_seconds(d, 0.03f);
        poll_key(d);
    }
    EXPECT_EQ(seed_ticks, 4) << "from the last tick of the day, five ticks on";
    EXPECT_EQ(recorder.clock_read(), seed_ticks);
    const key_script keys = recorder.keys_seen();
    EXPECT_EQ(keys.type_ahead, std::vector<key_text>{" "});
    EXPECT_EQ(format_key_script(keys), "space 0:6 0:8 0:8 2:up 2:esc");
    EXPECT_FALSE(recorder.ended_by_platform());
    EXPECT_FALSE(recorder.keys_lost());
    ASSERT_TRUE(recorder.first_poll_text);
    EXPECT_NE(recorder.first_poll_text->find("Press <Space> to start demo!"), std::string::npos);
}

TEST(RecordingBackend, AnEndFromTheWindowAndKeysTakenBack) {
    scripted_window window;
    window.polls_[0] = type({" "});
    window.waits_[0] = type({"4"});
    window.waits_[1] = [](display& d) {
        push_key(d, "6");
        end_program(d); // the close button, during the wait of pass 1
    };
    recording_backend recorder(window, std::nullopt);
    display d(recorder);
    show_title_screen(d);
    EXPECT_EQ(recorder.clock_read(), std::nullopt) << "nothing read the clock";
    recorder.begin_pass(d, 0);
    wait_seconds(d, 0.03f);
    recorder.begin_pass(d, 1);
    EXPECT_THROW(wait_seconds(d, 0.03f), program_ended);
    EXPECT_TRUE(recorder.ended_by_platform());
    recorder.drop_current_pass();
    EXPECT_EQ(format_key_script(recorder.keys_seen()), "space 0:4") << "pass 1 did not run to its end";

    scripted_window greedy;
    greedy.polls_[0] = type({" ", "6", "6"});
    greedy.waits_[0] = [](display& d) { poll_key(d); }; // a backend that eats a key
    recording_backend eaten(greedy, std::nullopt);
    display e(eaten);
    show_title_screen(e);
    eaten.begin_pass(e, 0);
    wait_seconds(e, 0.03f);
    EXPECT_TRUE(eaten.keys_lost());
}
