// What the renderer sends and how long it takes: a one-cell change against a full redraw of
// a busy screen (every cell a different character and colour).
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/terminal_render.h"

namespace {

// A screen with little for the renderer to merge: the character moves on by 7 from cell to cell,
// wrapping at 256 (cell 36 gets 253, cell 37 gets 4), and the colour steps at every third cell,
// its top bit held at 0.
platform::VideoMemory BusyScreen() {
  platform::VideoMemory video;
  for (std::size_t i = 0; i < video.cells.size(); ++i)
    video.cells[i] = {static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>((i / 3) & 0x7F)};
  return video;
}

struct Frame {
  std::size_t bytes;
  double seconds;
};

// Only Draw is inside the clock; the invalidation or the cell edit comes before it. The one-cell
// case needs a renderer that has already drawn this screen, and an n whose low byte differs from
// the last one, or there is no change to send.
Frame Time(platform::ScreenRenderer& r, platform::VideoMemory& video, bool full, int n) {
  const platform::MouseState mouse;
  if (full)
    r.Invalidate();
  else
    video.at(12, 40).ch = static_cast<std::uint8_t>(n);
  const auto t0 = std::chrono::steady_clock::now();
  const std::string out = r.Draw(video, mouse);
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(out.data());
  return {out.size(), std::chrono::duration<double>(t1 - t0).count()};
}

void BM_FullRedraw(benchmark::State& state) {
  platform::ScreenRenderer r;
  platform::VideoMemory video = BusyScreen();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Time(r, video, true, 0).bytes;
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_OneCellChange(benchmark::State& state) {
  platform::ScreenRenderer r;
  platform::VideoMemory video = BusyScreen();
  // Drawn once before the loop, so that the first timed pass is already a one-cell change and not
  // the first full screen.
  r.Draw(video, {});
  std::size_t bytes = 0;
  int n = 0;
  for (auto _ : state) bytes = Time(r, video, false, ++n).bytes;
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Both in one run, so the ratio compares like with like.
void BM_FullToOneCellRatio(benchmark::State& state) {
  platform::ScreenRenderer r;
  platform::VideoMemory video = BusyScreen();
  r.Draw(video, {});
  double fullSeconds = 0, cellSeconds = 0;
  std::size_t fullBytes = 0, cellBytes = 0;
  int n = 0;
  for (auto _ : state) {
    // The full redraw goes first: it leaves the renderer in step with the screen, so the draw
    // after it carries just the new cell. Times are summed over the run, while the byte counts are
    // those of the last round.
    const Frame full = Time(r, video, true, 0);
    const Frame cell = Time(r, video, false, ++n);
    fullSeconds += full.seconds;
    cellSeconds += cell.seconds;
    fullBytes = full.bytes;
    cellBytes = cell.bytes;
  }
  state.counters["full_bytes"] = static_cast<double>(fullBytes);
  state.counters["cell_bytes"] = static_cast<double>(cellBytes);
  state.counters["byte_ratio"] = static_cast<double>(fullBytes) / static_cast<double>(cellBytes);
  state.counters["time_ratio"] = cellSeconds > 0 ? fullSeconds / cellSeconds : 0;
}

BENCHMARK(BM_FullRedraw);
BENCHMARK(BM_OneCellChange);
BENCHMARK(BM_FullToOneCellRatio);

}  // namespace

BENCHMARK_MAIN();
