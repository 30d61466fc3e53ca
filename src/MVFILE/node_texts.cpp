/*
 * Turns a node's decoded state into the fixed-width texts of NodeTexts. One group depends only on
 * the stored record, so the refresh remakes it only when the record's bytes change; the other
 * holds the shown status and chat partner, which can change while the bytes stay the same. Text
 * fields are cut or padded to their width, while number1 and number2 are only padded. The caller
 * passes one DateTexts through a run over the nodes, so repeated days are formatted once.
 */
#include "MVFILE/node_texts.h"

#include <charconv>

#include "MVFILE/node_model.h"
#include "MVFILE/node_record.h"
#include "common/format.h"

namespace mvfile {
namespace {

constexpr const char* kWaitingText = "Waiting For Calls...";
constexpr const char* kLocalSpeed = "Local";
constexpr const char* kCallsMask = "#######,";

// The field takes text cut or blank-padded to its width, in the storage it already has; a
// byte at a time, as the fields are a few characters wide.
template <std::size_t width>
inline void SetText(std::string& field, std::string_view text) {
  if (field.size() != width) field.resize(width);
  char* out = field.data();
  for (std::size_t i = 0; i < width; ++i) out[i] = i < text.size() ? text[i] : ' ';
}

// A number as decimal digits, without a string.
class Digits {
 public:
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
  explicit Digits(int value) {
    size_ = static_cast<std::size_t>(std::to_chars(text_, text_ + 12, value).ptr - text_);
  }
  // Points into this object, so a temporary's view must be used within the same full expression.
  std::string_view view() const { return {text_, size_}; }

 private:
  char text_[12];
  std::size_t size_ = 0;
};

}  // namespace

const std::string& DateTexts::Of(int storedDay) {
  // Only the first used_ slots are searched, so a zero in an unfilled slot cannot pass for day 0.
  for (std::size_t i = 0; i < used_; ++i)
    if (days_[i] == storedDay) return texts_[i];
  // The first eight days fill the slots; the ninth then replaces slot 0, the tenth slot 1. A
  // returned reference therefore has to be copied before later calls reuse its slot.
  const std::size_t i = used_ < days_.size() ? used_++ : next_++ % days_.size();
  days_[i] = storedDay;
  texts_[i] = StampDateText(storedDay);
  return texts_[i];
}

void PadNumber(std::string& text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
}

// With no caller on line only the name, the extra code and the activity line show.
void SetRecordTexts(NodeTexts& t, const NodeState& node, DateTexts& dates) {
  const NodeRecord& r = node.record;
  const bool onLine = node.onLine;
  t.date1 = dates.Of(r.stamp1.day);
  SetText<5>(t.time1, TimeChars(r.stamp1.seconds).view());
  t.date2 = dates.Of(r.stamp2.day);
  SetText<5>(t.time2, TimeChars(r.stamp2.seconds).view());
  t.date3 = dates.Of(r.dueOffStamp.day);
  SetText<5>(t.time3, TimeChars(r.dueOffStamp.seconds).view());
  SetText<10>(t.secLevel, node.secLevel);
  SetText<4>(t.chatText, onLine ? CodeTextView(CodeTable::kChat, r.chatCode) : "");
  SetText<5>(t.activityText, onLine ? CodeTextView(CodeTable::kActivity, r.activityCode) : "");
  SetText<5>(t.extraText, CodeTextView(CodeTable::kExtra, r.extraCode));
  // Tests the stored code, not node.status, which JudgeNode can change without a new record.
  SetText<25>(t.callerName, r.statusCode == kStatusUp ? kWaitingText : node.callerName);
  SetText<25>(t.callerExtra, node.callerExtra);
  SetText<5>(t.speedText, !onLine ? "" : r.speed == 0 ? kLocalSpeed : Digits(r.speed).view());
  SetText<50>(t.activityDesc, node.activityDesc);
  t.number1.assign(Digits(r.detailNumber).view());
  PadNumber(t.number1, 4);
  common::FormatMaskInto(t.number2, r.totalCalls, kCallsMask);
  PadNumber(t.number2, 9);
}

void SetShownTexts(NodeTexts& t, const NodeState& node) {
  SetText<4>(t.statusText, CodeTextView(CodeTable::kStatus, node.status));
  SetText<3>(t.chatWith, Digits(node.chatWith).view());
}

void SetTexts(NodeTexts& t, const NodeState& node, DateTexts& dates) {
  SetRecordTexts(t, node, dates);
  SetShownTexts(t, node);
}

void SetBlankTexts(NodeTexts& t) {
  // Must list every NodeTexts field: MarkAbsent resets the entry first, so one left out would stay
  // empty, not blank at its width.
  const std::pair<std::string*, std::size_t> texts[] = {
      {&t.secLevel, 10},   {&t.statusText, 4},   {&t.chatText, 4},  {&t.extraText, 5}, {&t.activityText, 5},
      {&t.callerName, 25}, {&t.callerExtra, 25}, {&t.speedText, 5}, {&t.chatWith, 3},  {&t.activityDesc, 50},
      {&t.date1, 10},      {&t.date2, 10},       {&t.date3, 10},    {&t.time1, 5},     {&t.time2, 5},
      {&t.time3, 5},       {&t.number1, 4},      {&t.number2, 9}};
  for (const auto& [text, width] : texts) text->assign(width, ' ');
}

}  // namespace mvfile
