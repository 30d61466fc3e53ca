/*
 * Turns a Snapshot into fixed-width text, as the 80-column list or the wide form. SnapshotTable
 * picks the heading, adds one NodeLine a node and ends with SystemLines. Headings and node lines
 * share ListStart, so the columns up to the activity line up in both forms. The list's cells come
 * from the console's own row builder and are turned into UTF-8 before they are padded, because
 * Column counts characters. A node without a good record keeps its number and gets a reason in
 * place of its columns.
 */
#include "MVMON/status/status_table.h"

#include <algorithm>

#include "MVDISP/node_row.h"
#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "MVFILE/node_texts.h"
#include "MVMON/status/status_json.h"
#include "common/format.h"

namespace mvmon {
namespace {

// Cut or padded to width characters (not bytes: the names are UTF-8), and a blank.
std::string Column(const std::string& utf8, std::size_t width) {
  std::string out;
  // Counts characters, while i counts bytes. The loop ends at width, so width - chars below cannot
  // wrap round.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size() && chars < width; ++chars) {
    // The lead byte tells the length of a character: 0xC3 is at least 0xC0 and below 0xE0, so it
    // takes two bytes and one column. A byte below 0xC0 counts as one character by itself.
    std::size_t len = 1;
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // A character cut short at the end of the text does no harm: append stops at the end, and i
    // then lies past size() and ends the loop.
    out.append(utf8, i, len);
    i += len;
  }
  out.append(width - chars, ' ');
  return out + ' ';
}

// A text longer than width is kept whole, so a large number pushes the line out but loses no
// digit. The length is in bytes, so this suits ASCII texts only.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string StampText(const mvfile::Stamp& s) {
  return mvfile::StampDateText(s.day) + " " + mvfile::StampTimeText(s.seconds);
}

std::string FlagNames(const mvfile::NodeRecord& r) {
  std::string out;
  // Flags are numbered from 1, so element 0 is not looked at.
  for (int f = 1; f <= mvfile::kNodeFlagCount; ++f) {
    if (!r.flags[static_cast<std::size_t>(f)]) continue;
    if (!out.empty()) out += ", ";
    out += mvfile::NodeFlagName(f);
  }
  return out.empty() ? "-" : out;
}

// A count with commas between groups of three digits.
std::string Grouped(std::int64_t value) {
  const std::string text = common::FormatMask(value, "##############,");
  // The mask pads on the left, and those blanks go here. For a text of blanks only,
  // find_first_not_of gives npos; the min turns that into size(), for which substr returns an
  // empty text instead of throwing.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

using mvdisp::kColActivity;
using mvdisp::kColName;
using mvdisp::kColNode;
using mvdisp::kColSpeed;
using mvdisp::kColStatus;
using mvdisp::kListColumns;

// In the order of the kCol indexes, since headings and cells are picked by the same index.
constexpr std::array<const char*, kListColumns> kListHeadings{"Node",  "Stat",   "Chat", "Wth",  "Actv",
                                                              "Speed", "Caller", "From", "Level"};
std::size_t Width(std::size_t column) {
  return static_cast<std::size_t>(mvdisp::kListPlaces[column].width);
}

// The wide table's columns after the list's first five (Extra goes before Speed).
constexpr std::size_t kWideName = 25, kWideFrom = 25, kStampWidth = 16, kLeftWidth = 5, kCallsWidth = 13,
                      kDoingWidth = 50;

std::string NodeColumn(const std::string& number) {
  return RightAligned(number, 4) + ' ';
}

// The console's node list, up to the activity.
std::string ListStart(const std::array<std::string, kListColumns>& texts) {
  // Counts on the columns from kColStatus to kColActivity having consecutive indexes.
  std::string line = NodeColumn(texts[kColNode]);
  for (std::size_t i = kColStatus; i <= kColActivity; ++i) line += Column(texts[i], Width(i));
  return line;
}

std::string ListHeading() {
  std::array<std::string, kListColumns> texts;
  std::copy(kListHeadings.begin(), kListHeadings.end(), texts.begin());
  std::string line = ListStart(texts);
  for (std::size_t i = kColSpeed; i < kListColumns; ++i) line += Column(texts[i], Width(i));
  return common::RTrim(line) + "\n";
}

// The widths and their order here must match WideLine column by column; a change to one needs the
// same change in the other. Flags comes last because its text has no fixed width.
std::string WideHeading() {
  std::array<std::string, kListColumns> texts;
  std::copy(kListHeadings.begin(), kListHeadings.end(), texts.begin());
  return ListStart(texts) + Column("Extra", 5) + Column("Speed", 5) + Column("Caller", kWideName) +
         Column("From", kWideFrom) + Column("Level", 10) + Column("Logged on", kStampWidth) +
         Column("Due off", kStampWidth) + RightAligned("Left", kLeftWidth) + ' ' +
         RightAligned("Calls", kCallsWidth) + ' ' + Column("Doing", kDoingWidth) + "Flags\n";
}

// The cells of the console's node list, in UTF-8 without their padding.
std::array<std::string, kListColumns> Utf8ListTexts(const NodeState& n) {
  mvfile::NodeTexts shown;
  mvfile::DateTexts dates;
  // Has to come before ListRow, which takes its texts from shown.
  mvfile::SetTexts(shown, n, dates);
  const mvdisp::NodeRow row = mvdisp::ListRow(n.number, n, shown, {}, false, false);
  std::array<std::string, kListColumns> texts;
  for (std::size_t i = 0; i < kListColumns; ++i) texts[i] = Cp437Trimmed(row[i].text);
  return texts;
}

// The columns of the console's node list: 80 columns.
std::string ListLine(const NodeState& n) {
  const std::array<std::string, kListColumns> texts = Utf8ListTexts(n);
  std::string line = ListStart(texts);
  for (std::size_t i = kColSpeed; i < kListColumns; ++i) line += Column(texts[i], Width(i));
  return line;
}

// Every field of the record, the texts whole, the flags by name.
std::string WideLine(const NodeState& n) {
  const mvfile::NodeRecord& r = n.record;
  const std::array<std::string, kListColumns> texts = Utf8ListTexts(n);
  std::string line = ListStart(texts);
  line += Column(n.onLine ? Cp437Trimmed(mvfile::ExtraText(r.extraCode)) : "", 5);
  line += Column(texts[kColSpeed], 5);
  // Off line, the name column takes the list's own cell in place of callerName.
  line += Column(n.onLine ? Cp437Trimmed(n.callerName) : texts[kColName], kWideName);
  line += Column(Cp437Trimmed(n.callerExtra), kWideFrom);
  line += Column(Cp437Trimmed(n.secLevel), 10);
  // The stamps and the number after them are blank for a node that is not on line, but still
  // padded, so that the later columns keep their places. Calls, activity and flags are printed
  // either way.
  line += Column(n.onLine ? StampText(r.stamp1) : "", kStampWidth);
  line += Column(n.onLine ? StampText(r.dueOffStamp) : "", kStampWidth);
  // detailNumber is what stands under the heading "Left".
  line += RightAligned(n.onLine ? std::to_string(r.detailNumber) : "", kLeftWidth) + ' ';
  line += RightAligned(Grouped(r.totalCalls), kCallsWidth) + ' ';
  line += Column(Cp437Trimmed(n.activityDesc), kDoingWidth);
  return line + FlagNames(r);
}

// A node without values says why in place of its columns.
std::string_view NoValuesText(RecordState state) {
  // There is no default, so a compiler that warns of unhandled enumerators points here when a
  // RecordState is added. kOk gives the empty text; NodeLine does not ask for it.
  switch (state) {
    case RecordState::kPartial:
      return "(no record: NODEINFO.DAT ends inside it)";
    case RecordState::kMissing:
      return "(no record: past the end of NODEINFO.DAT)";
    case RecordState::kUnreadable:
      return "(unreadable: the record is locked)";
    case RecordState::kOk:
      break;
  }
  return "";
}

std::string NodeLine(const NodeState& n, bool wide) {
  if (n.state != RecordState::kOk)
    return NodeColumn(std::to_string(n.number)) + std::string(NoValuesText(n.state)) + "\n";
  return common::RTrim(wide ? WideLine(n) : ListLine(n)) + "\n";
}

// The counters in the statistics screen's order, under their names: 76 columns.
constexpr std::size_t kRowLabelWidth = 16, kCounterWidth = 15;

// The label is cut or padded to 16 characters, which "Since last reset" fills exactly; four
// counters of 15 make the 76 columns.
template <typename T>
std::string CounterRow(std::string label, const std::array<T, 4>& counts) {
  label.resize(kRowLabelWidth, ' ');
  // Walks the same table as the names in SystemLines, so each number stands under its name;
  // k.index finds the counter in the record's own order.
  for (const mvfile::SystemCounter& k : mvfile::kSystemCounters)
    label += RightAligned(Grouped(counts[k.index]), kCounterWidth);
  return label + "\n";
}

std::string SystemLines(const Snapshot& s) {
  if (s.systemState == RecordState::kUnreadable) return "System record unreadable (locked)\n";
  std::string out(kRowLabelWidth, ' ');
  for (const mvfile::SystemCounter& k : mvfile::kSystemCounters) {
    std::string name(k.key);
    // Needs a key that starts with a small ASCII letter: 'c' is 99, and 99 - 97 + 65 is 67, 'C'.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    out += RightAligned(name, kCounterWidth);
  }
  out +=
      "\n" + CounterRow("Totals", s.system.totalCount) + CounterRow("Since last reset", s.system.periodCount);
  // StampText always puts a blank between date and time, so two empty texts would still give " ";
  // the trim makes that empty and "unknown" is shown.
  const std::string reset = common::RTrim(StampText(s.system.periodResetStamp));
  return out + "Last reset      " + (reset.empty() ? "unknown" : reset) + "\n";
}

}  // namespace

std::string SnapshotTable(const Snapshot& s, bool wide) {
  std::string out = wide ? WideHeading() : ListHeading();
  for (const NodeState& n : s.nodes) out += NodeLine(n, wide);
  out += SystemLines(s);
  // Nodes not reached by the deadline are kept as unreadable, so their lines read like those of
  // locked records; this line tells that time ran out.
  if (!s.complete) out += "Not every node could be read in time.\n";
  return out;
}

}  // namespace mvmon
