#include "web/page_replay.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "display/backend.h"
#include "platform/spread/page_spreader.h"
#include "tools/run_gif.h"
#include "web/page_program.h"

namespace {

// clang-format off
EM_JS(void, replay_screen_size, (int* w, int* h), {
    const size = Module.page.screenSize();
    HEAP32[w >> 2] = size[0];
    HEAP32[h >> 2] = size[1];
});

// Past the page's guard that keeps the live program's pictures off the
// canvas while a pass is shown.
EM_JS(void, replay_show, (const std::uint32_t* spread, int w, int h, const std::uint32_t* rgba), {
    demoPage.screen.show(HEAPU8.buffer, spread, w, h, 0, 0, w, h);
    demoPage.screen.putPicture(HEAPU8.buffer, rgba);
});
// clang-format on

struct page_replay {
    replay_maker make = nullptr;
    int clock = 0;
    key_script keys;
    std::unique_ptr<replayed_run> run;
    int passes = 0;
    page_spreader spreader;
    std::vector<std::uint32_t> spread;
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(page_width * page_height);
    std::unique_ptr<replayed_run> gif_run;
    std::unique_ptr<run_gif> gif;
};
std::unique_ptr<page_replay> replay;

// Little-endian words whose bytes are R, G, B, A, as ImageData holds them.
std::array<std::uint32_t, 16> image_palette() {
    std::array<std::uint32_t, 16> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::uint32_t rgb = standard_palette[i];
        p[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    return p;
}

const page* pass_page(int pass) {
    if (!replay || pass < 0 || pass >= replay->passes) return nullptr;
    return replay->run->pass_picture(pass);
}

// The picture spread over w x h by the window's rule.
const std::uint32_t* spread_page(const page& picture, int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w != replay->spreader.width() || h != replay->spreader.height()) {
        replay->spread.assign(std::size_t(w) * h, image_palette()[0]);
        replay->spreader.lay_out(w, h, image_palette());
    }
    replay->spreader.draw(picture, true, {replay->spread.data(), w, h, std::size_t(w) * 4});
    return replay->spread.data();
}

} // namespace

int open_page_replay(std::string_view run, replay_maker make) {
    replay.reset();
    web_options options;
    if (!decode_run(run, options) || !options.start_ticks || !options.hold_at_wait || *options.hold_at_wait < 1)
        return -1;
    replay = std::make_unique<page_replay>();
    replay->make = make;
    replay->clock = *options.start_ticks;
    replay->keys = std::move(options.keys);
    replay->passes = *options.hold_at_wait;
    replay->run = make(replay->clock, replay->keys, true);
    return replay->passes;
}

// Lets the replay and all it keeps go.
extern "C" EMSCRIPTEN_KEEPALIVE void page_replay_close() {
    replay.reset();
}

// Runs up to `budget` passes ahead to keep the states a seek starts from;
// 1 once any pass is a short run away.
extern "C" EMSCRIPTEN_KEEPALIVE int page_replay_prepare(int budget) {
    return !replay || replay->run->prepare(replay->passes, budget) ? 1 : 0;
}

// Shows pass `pass`'s picture on the canvas, spread at its size, and in the
// page's picture; 0 when the run has no such pass.
extern "C" EMSCRIPTEN_KEEPALIVE int page_replay_show(int pass) {
    const page* picture = pass_page(pass);
    if (!picture) return 0;
    int w = 0, h = 0;
    replay_screen_size(&w, &h);
    const std::array<std::uint32_t, 16> palette = image_palette();
    for (std::size_t i = 0; i < picture->size(); ++i)
        replay->rgba[i] = palette[(*picture)[i] & 15];
    const std::uint32_t* spread = spread_page(*picture, w, h);
    replay_show(spread, std::max(w, 1), std::max(h, 1), replay->rgba.data());
    return 1;
}

// Pass `pass`'s picture spread over w x h, RGBA; 0 when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint32_t* page_replay_spread(int pass, int w, int h) {
    const page* picture = pass_page(pass);
    return picture ? spread_page(*picture, w, h) : nullptr;
}

// Starts the run's GIF from pass `from`, at w x h; 0 when no run is open.
extern "C" EMSCRIPTEN_KEEPALIVE int page_gif_begin(int from, int w, int h) {
    if (!replay) return 0;
    replay->gif.reset();
    replay->gif_run = replay->make(replay->clock, replay->keys, false);
    replay->gif = std::make_unique<run_gif>(*replay->gif_run, replay->passes, from, w, h);
    return 1;
}

// Runs up to `budget` more passes into the GIF: the passes run so far, or
// -1 once the GIF is whole.
extern "C" EMSCRIPTEN_KEEPALIVE int page_gif_make(int budget) {
    if (!replay || !replay->gif) return -1;
    return replay->gif->make(budget) ? -1 : replay->gif->passes_done();
}

extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* page_gif_data() {
    return replay && replay->gif ? replay->gif->bytes().data() : nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE int page_gif_size() {
    return replay && replay->gif ? static_cast<int>(replay->gif->bytes().size()) : 0;
}

// Lets the GIF's memory go once the page has it.
extern "C" EMSCRIPTEN_KEEPALIVE void page_gif_end() {
    if (!replay) return;
    replay->gif.reset();
    replay->gif_run.reset();
}

// The waits the live run has begun, -1 with none in progress: in the wait
// numbered N, the picture of pass N - 1 stands.
extern "C" EMSCRIPTEN_KEEPALIVE int page_live_waits() {
    return running_backend ? running_backend->waits() : -1;
}
