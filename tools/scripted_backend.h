// The recorder's headless backend: the virtual clock, with a script's keys
// typed during the waits of their passes.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/keyboard/key_script.h"

class scripted_backend : public headless_backend {
  public:
    using headless_backend::headless_backend;

    // Types the keys scripted for passes up to `pass`, then lets the time pass.
    void wait_ticks(display& d, int n) override {
        while (next_key_ < keys_during_passes.size() && keys_during_passes[next_key_].pass <= pass)
            push_key(d, keys_during_passes[next_key_++].key);
        headless_backend::wait_ticks(d, n);
    }

    // The pass now running.
    int pass = 0;
    // In order of pass.
    std::vector<scripted_key> keys_during_passes;

  private:
    std::size_t next_key_ = 0;
};
