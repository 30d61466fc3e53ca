/*
 * Draws the end of MVMON.LOG in a box to the right of the node list. ShowLogPane paints the box
 * and asks PaneLines for the text, which comes from the cache in con.state.logPane unless the
 * file's stamp has changed; LastLines splits what was read. PaneLines returns a reference into
 * that cache, so its next call may change the lines.
 */
#include "MVDISP/log_pane.h"

#include <algorithm>

#include "common/format.h"
#include "common/screen.h"

namespace mvdisp {
namespace {

constexpr int kFrameAttr = 31;
constexpr int kTextAttr = 30;  // as the log viewer shows it
constexpr std::string_view kTitle = " MVMON.LOG ";
// The tail read: enough for the lines of the tallest pane.
constexpr std::int64_t kTailBytes = 64 * 1024;

// What the pane shows of MVMON.LOG, read again only when the file changed.
const std::vector<std::string>& PaneLines(console::Console& con) {
  console::LogPane& pane = con.state.logPane;
  platform::DosFiles& files = con.pf.files();
  const std::string path = con.pf.homeDir + "MVMON.LOG";
  platform::FileStamp stamp;
  if (files.Stamp(path, stamp) != 0) {
    // Dropping the stamp along with the lines makes a log that comes back count as new.
    pane = {};
    return pane.lines;
  }
  if (stamp == pane.stamp) return pane.lines;
  int handle = -1;
  // A failed open or read keeps the old lines and the old stamp, so the next draw tries again.
  if (files.Open(path, platform::Access::kRead, platform::Share::kDenyNone, handle) != 0) return pane.lines;
  // For a 70000-byte log the read starts at 4464; one of 64 KB or less is read whole.
  const std::int64_t from = std::max<std::int64_t>(stamp.size - kTailBytes, 0);
  std::string text(static_cast<std::size_t>(stamp.size - from), '\0');
  std::size_t got = 0;
  const int err =
      files.ReadAt(handle, from, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}, got);
  files.Close(handle);
  if (err != 0) return pane.lines;
  text.resize(got);
  // A tail that starts inside a line shows it from the next one on.
  if (from > 0) text.erase(0, std::min(text.find('\n'), text.size()));
  pane = {stamp, LastLines(text, static_cast<std::size_t>(platform::kMaxScreenRows))};
  return pane.lines;
}

}  // namespace

std::vector<std::string> LastLines(std::string_view text, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    std::ranges::replace(line, '\t', ' ');
    lines.push_back(std::move(line));
    start = end + 1;
    // CR LF counts as one end: with the CR at 1, start becomes 2, finds the LF there and moves to
    // 3.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

void ShowLogPane(console::Console& con) {
  const console::Frame& f = con.state.frame;
  const int left = f.logPaneCol, right = con.pf.video.cols, bottom = f.rows - 2;
  // Column 0 means the frame has no pane; the other tests keep at least one column and one row
  // inside the box.
  if (left == 0 || right - left < 2 || bottom < 3) return;
  const int width = right - left - 1, height = bottom - 2;
  common::ClearBox(con.pf, 2, left + 1, bottom - 1, right - 1, kTextAttr);
  common::DrawBox(con.pf, 1, left, bottom, right, common::kBoxSingle, kFrameAttr);
  common::FastPrint(con.pf, kTitle, 1, left + 2, kTextAttr);
  const std::vector<std::string>& lines = PaneLines(con);
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < shown; ++i) {
    // With 100 lines and a height of 21 this starts at index 79, so the newest line comes last.
    const std::string& line = lines[lines.size() - shown + i];
    common::FastPrint(con.pf, line.substr(0, static_cast<std::size_t>(width)), 2 + static_cast<int>(i),
                      left + 1, kTextAttr);
  }
}

}  // namespace mvdisp
