// The replay of one program, for a build that has only that one (the web
// page); replay_run picks either.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include "common/run.h"
#include "tools/recording_backend.h"
#include "tools/replayed_run.h"
#include "tools/scripted_backend.h"

// The program's own pass, found by its type where the replay is made.
template <class Program> void run_program_pass(Program& p) {
    run_pass(p);
}

template <class Program> class replay_of final : public replayed_run {
  public:
    replay_of(int clock, const key_script& keys, bool keep_states) : clock_(clock), keep_states_(keep_states) {
        clock_.keys_during_passes = keys.during_passes;
        // The title page is seen through the recording backend, as the
        // recorder sees it; after the set-up it only passes calls on, so the
        // passes run on the virtual clock alone.
        // (On the heap: with its pictures it is too big for a small stack.)
        const auto recorder = std::make_unique<recording_backend>(clock_, std::nullopt);
        recording_backend& title = *recorder;
        session_ = std::make_unique<program_session<Program>>(title);
        for (const auto& key : keys.type_ahead)
            push_key(session_->screen, key);
        start_demo(session_->program);
        title_ = title.first_poll_picture;
        title_with_cursor_ = title.first_poll_picture_with_cursor;
        session_->screen.platform = &clock_;
        if (keep_states_) keep();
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
            run_program_pass(session_->program);
        } catch (const program_ended&) {
            ended_ = true;
        }
        ++passes_;
        if (keep_states_ && !ended_ && passes_ % keep_every == 0 && kept_.back()->passes < passes_) keep();
        return (clock_.tick_count() - before + ticks_per_day) % ticks_per_day;
    }

    void seek(int passes) override {
        if (passes < 0) passes = 0;
        // The latest kept state at or before the goal, if it is nearer than
        // where the run stands.
        const kept_state* from = nullptr;
        for (const auto& k : kept_)
            if (k->passes <= passes) from = k.get();
        if (from && (passes < passes_ || from->passes > passes_)) restore(*from);
        while (passes_ < passes && !ended_)
            run_pass();
    }

    bool prepare(int passes, int budget) override {
        const int kept = kept_.empty() ? 0 : kept_.back()->passes;
        if (ended_ && passes_ >= kept) return true;
        if (kept + keep_every > passes) return true;
        seek(std::min(passes, std::max(passes_, kept) + budget));
        return ended_ || (!kept_.empty() && kept_.back()->passes + keep_every > passes);
    }

  private:
    // Everything a pass changes. The kept program refers to the live display,
    // so a copy of it put back is the live program again.
    struct kept_state {
        kept_state(int p, const scripted_backend& c, const display& s, const Program& program)
            : passes(p), clock(c), screen(s), program(program) {}
        int passes;
        scripted_backend clock;
        display screen;
        Program program;
    };

    // Each made in place on the heap: a state is half a megabyte.
    void keep() { kept_.push_back(std::make_unique<kept_state>(passes_, clock_, session_->screen, session_->program)); }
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
    bool keep_states_;
    std::vector<std::unique_ptr<kept_state>> kept_;
};

template <class Program>
std::unique_ptr<replayed_run> replay_program(int clock, const key_script& keys, bool keep_states) {
    return std::make_unique<replay_of<Program>>(clock, keys, keep_states);
}
