#include "tools/replayed_run.h"

#include <memory>
#include <optional>

#include "common/run.h"
#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "tools/recording_backend.h"
#include "tools/scripted_backend.h"

const page* replayed_run::pass_picture(int pass) {
    if (pass < 0) return nullptr;
    seek(pass + 1);
    if (passes_run() != pass + 1 || ended()) return nullptr;
    return &screen().pages[screen().active_page];
}

namespace {

template <class Program> class replay_of final : public replayed_run {
  public:
    replay_of(int clock, const key_script& keys) : clock_(clock) {
        clock_.keys_during_passes = keys.during_passes;
        // The title page is seen through the recording backend, as the
        // recorder sees it; after the set-up it only passes calls on, so the
        // passes run on the virtual clock alone.
        recording_backend title(clock_, std::nullopt);
        session_ = std::make_unique<program_session<Program>>(title);
        for (const auto& key : keys.type_ahead)
            push_key(session_->screen, key);
        start_demo(session_->program);
        title_ = title.first_poll_picture;
        title_with_cursor_ = title.first_poll_picture_with_cursor;
        session_->screen.platform = &clock_;
        keep();
    }

    const page& title(bool cursor) const override { return cursor ? title_with_cursor_ : title_; }
    const display& screen() const override { return session_->screen; }
    int passes_run() const override { return passes_; }
    bool ended() const override { return ended_; }

    int run_pass() override {
        if (ended_) return 0;
        clock_.pass = passes_;
        const int before = clock_.tick_count();
        try {
            ::run_pass(session_->program);
        } catch (const program_ended&) {
            ended_ = true;
        }
        ++passes_;
        if (!ended_ && passes_ % keep_every == 0 && kept_.back().passes < passes_) keep();
        return (clock_.tick_count() - before + ticks_per_day) % ticks_per_day;
    }

    void seek(int passes) override {
        if (passes < 0) passes = 0;
        // The latest kept state at or before the goal, if it is nearer than
        // where the run stands.
        const kept_state* from = nullptr;
        for (const kept_state& k : kept_)
            if (k.passes <= passes) from = &k;
        if (passes < passes_ || (from && from->passes > passes_)) restore(*from);
        while (passes_ < passes && !ended_)
            run_pass();
    }

  private:
    // Everything a pass changes. The kept program refers to the live display,
    // so a copy of it put back is the live program again.
    struct kept_state {
        int passes;
        scripted_backend clock;
        display screen;
        Program program;
    };

    void keep() { kept_.push_back({passes_, clock_, session_->screen, session_->program}); }
    void restore(const kept_state& k) {
        passes_ = k.passes;
        ended_ = false;
        clock_ = k.clock;
        session_->screen = k.screen;
        std::destroy_at(&session_->program);
        std::construct_at(&session_->program, k.program);
    }

    scripted_backend clock_;
    std::unique_ptr<program_session<Program>> session_;
    page title_{}, title_with_cursor_{};
    int passes_ = 0;
    bool ended_ = false;
    std::vector<kept_state> kept_;
};

} // namespace

std::unique_ptr<replayed_run> replay_run(char demo, int clock, const key_script& keys) {
    if (demo == 'b') return std::make_unique<replay_of<demo_b>>(clock, keys);
    return std::make_unique<replay_of<demo_a>>(clock, keys);
}
