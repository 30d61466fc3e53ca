// The screen saver and its message table.
#include "MVDISP/saver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>

#include "MVCURSOR/regions.h"
#include "MVDISP/popup.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/format.h"
#include "common/input.h"
#include "console/console.h"

namespace mvdisp {
namespace {

using console::Console;

// Fields of a record: 0-based offset and width.
struct Field {
  std::size_t at, width;
};
constexpr Field kFirstDay{0, 10}, kLastDay{10, 10}, kEarliest{20, 5}, kLatest{25, 5};
constexpr Field kScreenAttrField{30, 3}, kBoxAttrField{33, 3}, kIntervalField{36, 3};
constexpr std::size_t kLinesAt = 39, kLineWidth = 40;

constexpr int kMaxAttr = 255;
constexpr int kMaxInterval = 999;
constexpr std::size_t kShortDay = 5;  // "mm-dd", every year
constexpr int kBoxWidth = 42;
constexpr int kClockOffset = 34;
constexpr int kTitleOffset = 2;
constexpr int kTopRows = 21, kLeftCols = 35, kFirstTop = 3;
constexpr std::string_view kTitle = "Screen Saver Active...";
constexpr double kTickMargin = 0.002;  // wake just past the second, when the clock has moved on

std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::string text(width, ' ');
  for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i) text[i] = static_cast<char>(bytes[at + i]);
  return common::RTrim(text);
}

// The leading decimal number of text, as BASIC's VAL reads it; 0 when it is outside 1..max.
int Number(std::string_view text, int max) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos || text[i] == '-') return 0;
  if (text[i] == '+') ++i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value <= max ? value : 0;
}

// Sign of today against a first or last day: a five-character day is compared with today's
// mm-dd, a full date by its calendar day (its text alone would put January before December
// of the year before), anything else as text with today's mm-dd-yyyy.
int CompareDay(const std::string& today, const std::string& day) {
  if (day.size() == kShortDay) return today.substr(0, kShortDay).compare(day);
  const int a = common::DateToDay(today), b = common::DateToDay(day);
  if (day.size() == today.size() && a != common::kBadDate && b != common::kBadDate) return (a > b) - (a < b);
  return today.compare(day);
}

// Whether value lies within [low, high], blank limits not limiting. Two limits the wrong way
// round span the turn of the year or the night: 12-30 to 01-02, 22:00 to 06:00.
template <typename Compare>
bool Within(const std::string& low, const std::string& high, bool mayWrap, Compare cmp) {
  const bool afterLow = low.empty() || cmp(low) >= 0;
  const bool beforeHigh = high.empty() || cmp(high) <= 0;
  if (mayWrap && !low.empty() && !high.empty() && low > high) return afterLow || beforeHigh;
  return afterLow && beforeHigh;
}

// The message of one box and how it is drawn.
struct Message {
  std::vector<std::string> lines;
  int screenAttr = kSaverScreenAttr, boxAttr = 0, interval = 0;
};

void TakeLooks(Message& m, const SaverRecord& rec, const Console& con) {
  m.screenAttr = rec.screenAttr != 0 ? rec.screenAttr : kSaverScreenAttr;
  m.boxAttr = rec.boxAttr != 0 ? rec.boxAttr : con.colours.field;
  m.interval = rec.interval != 0 ? rec.interval : con.settings.saver;
}

// Tries the records in turn from the one after the last shown; after a full round without a
// valid one the default line stays, in the looks of the last record tried.
Message ChooseMessage(Console& con) {
  SaverState& st = con.saverState;
  Message m{{"Morvane! System Monitor " + con.state.version},
            kSaverScreenAttr,
            con.colours.field,
            con.settings.saver};
  int handle = -1;
  platform::DosFiles& files = con.pf.files();
  if (st.recordCount <= 0 ||
      files.Open(kSaverFile, platform::Access::kRead, platform::Share::kDenyNone, handle) != 0)
    return m;
  const platform::Now now = con.pf.clock().Read();
  std::array<std::uint8_t, kSaverRecordSize> bytes{};
  for (long tries = 0; tries < st.recordCount; ++tries) {
    st.lastRecord = st.lastRecord % st.recordCount + 1;
    // A record the file no longer holds in full counts as not valid.
    std::size_t got = 0;
    const std::int64_t offset =
        static_cast<std::int64_t>(st.lastRecord - 1) * static_cast<std::int64_t>(bytes.size());
    if (files.ReadAt(handle, offset, bytes, got) != 0 || got != bytes.size()) continue;
    const SaverRecord rec = ParseSaverRecord(bytes);
    TakeLooks(m, rec, con);
    if (SaverRecordValid(rec, now.date, now.seconds)) {
      m.lines = rec.lines;
      break;
    }
  }
  files.Close(handle);
  return m;
}

void ShowClock(Console& con) {
  const SaverState& st = con.saverState;
  common::FastPrint(con.pf, common::SecsToTime(Now(con)), st.clockRow, st.clockCol, st.clockAttr);
}

void DrawBox(Console& con) {
  SaverState& st = con.saverState;
  const Message m = ChooseMessage(con);
  const int n = static_cast<int>(m.lines.size());
  // Seeded from the time of day each time, so the box lands somewhere new at every move.
  std::mt19937 rng(static_cast<std::uint32_t>(con.pf.clock().Ticks()));
  std::uniform_real_distribution<double> random(0.0, 1.0);
  // A larger screen gives the box as much more room to wander.
  const platform::VideoMemory& v = con.pf.video;
  const int topRows = kTopRows + v.rows - platform::kScreenRows,
            leftCols = kLeftCols + v.cols - platform::kScreenCols;
  const int top = std::max(static_cast<int>(random(rng) * topRows) - n + 1, kFirstTop);
  const int left = static_cast<int>(random(rng) * leftCols) + 1;
  mvcursor::MousePointer(con, false);
  common::ClearScreen(con.pf);
  common::ClearBox(con.pf, 1, 1, v.rows, v.cols, m.screenAttr);
  DrawWindow(con.pf, top, left, top + n + 1, left + kBoxWidth, common::kBoxSingle, m.boxAttr);
  st.clockRow = top;
  st.clockCol = left + kClockOffset;
  st.clockAttr = m.boxAttr;
  ShowClock(con);
  common::FastPrint(con.pf, kTitle, top, left + kTitleOffset, m.boxAttr);
  for (int i = 1; i <= n; ++i)
    common::FastPrint(con.pf, m.lines[static_cast<std::size_t>(i - 1)], top + i, left + 1, m.boxAttr);
  mvcursor::MousePointer(con, true);
  st.interval = m.interval;
}

void Start(Console& con) {
  SaverState& st = con.saverState;
  if (!st.initialised) {
    st.initialised = true;
    st.interval = con.settings.saver;
    std::int64_t size = 0;
    st.recordCount = con.pf.files().Size(kSaverFile, size) == 0
                         ? static_cast<long>(size / static_cast<std::int64_t>(kSaverRecordSize))
                         : 0;
  }
  if (!con.state.SaverActive) {
    con.state.SaverActive = true;
    st.lastMove.reset();
    mvcursor::MousePointer(con, false);
    common::SaveBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, st.saved);
    st.cursorRow = con.pf.video.cursorRow;
    st.cursorCol = con.pf.video.cursorCol;
    mvcursor::MousePointer(con, true);
    common::ClearScreen(con.pf);
  } else {
    ShowClock(con);
  }
  const double now = Now(con);
  if (st.lastMove && std::fabs(now - *st.lastMove) > st.interval) st.lastMove.reset();
  if (st.lastMove) return;
  st.lastMove = now;
  DrawBox(con);
}

void Stop(Console& con) {
  if (!con.state.SaverActive) return;
  SaverState& st = con.saverState;
  mvcursor::MousePointer(con, false);
  common::RestoreBox(con.pf, 1, 1, con.pf.video.rows, con.pf.video.cols, st.saved);
  common::Locate(con.pf, st.cursorRow, st.cursorCol);
  mvcursor::MousePointer(con, true);
  con.state.LastActivityTime = Now(con);
  con.state.SaverActive = false;
}

}  // namespace

SaverRecord ParseSaverRecord(std::span<const std::uint8_t> bytes) {
  const auto text = [&](Field f) { return FieldText(bytes, f.at, f.width); };
  SaverRecord r;
  r.firstDay = text(kFirstDay);
  r.lastDay = text(kLastDay);
  r.earliest = text(kEarliest);
  r.latest = text(kLatest);
  r.screenAttr = Number(text(kScreenAttrField), kMaxAttr);
  r.boxAttr = Number(text(kBoxAttrField), kMaxAttr);
  r.interval = Number(text(kIntervalField), kMaxInterval);
  for (std::size_t i = 0; i < kSaverLines; ++i) {
    std::string line = FieldText(bytes, kLinesAt + i * kLineWidth, kLineWidth);
    if (line.empty()) break;
    r.lines.push_back(std::move(line));
  }
  return r;
}

bool SaverRecordValid(const SaverRecord& rec, const platform::Date& today, double seconds) {
  if (rec.lines.empty()) return false;
  const std::string date = common::DateText(today);
  const std::string time = common::SecsToTime(seconds).substr(0, kShortDay);
  const bool shortDays = rec.firstDay.size() == kShortDay && rec.lastDay.size() == kShortDay;
  return Within(rec.firstDay, rec.lastDay, shortDays,
                [&](const std::string& d) { return CompareDay(date, d); }) &&
         Within(rec.earliest, rec.latest, true, [&](const std::string& t) { return time.compare(t); });
}

void Saver(console::Console& con, bool start) {
  if (start)
    Start(con);
  else
    Stop(con);
}

void RunSaver(console::Console& con) {
  platform::Platform& pf = con.pf;
  platform::MouseReading last = common::MouseStatus(pf);
  const bool alt = common::AltDown(pf);
  Start(con);
  for (;;) {
    const double now = Now(con);
    pf.WaitInput(1.0 - (now - std::floor(now)) + kTickMargin);
    if (!pf.keys.Empty()) {
      common::ReadKey(pf);
      break;
    }
    const platform::MouseReading m = common::MouseStatus(pf);
    const bool moved = m.col != last.col || m.row != last.row;
    platform::MousePress press;
    const bool pressed = common::TakeClick(pf, press);  // the click that wakes it does no more
    last = m;
    if (moved || pressed || common::AltDown(pf) != alt) break;
    Start(con);  // the clock each second, a new box each interval
  }
  Stop(con);
}

}  // namespace mvdisp
