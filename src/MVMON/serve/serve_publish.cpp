/*
 * Makes the outgoing texts in two steps. Messages takes each reading, returns the events for
 * connected clients and keeps the snapshot, alarms and totals; Content later builds the full texts
 * from what was kept. Messages must therefore have run before Content has a state to show.
 */
#include "MVMON/serve/serve_publish.h"

#include "MVMON/status/status_json.h"

namespace mvmon {
namespace {

// A new event client's first events: the whole state, the status document shared with
// /status.json rather than copied.
std::vector<web::Text> Welcome(const web::Text& status, const std::string& view) {
  // Ends inside the snapshot event's data line: the status text completes it and the next piece's
  // two line ends close the event. The status must therefore be a single line.
  static const web::Text head = SharedText("retry: 5000\n\nevent: snapshot\ndata: ");
  return {head, status, SharedText("\n\n" + SseEvent("view", view))};
}

}  // namespace

web::Text SharedText(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

std::string SseEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

std::string PagePublisher::Messages(const Snapshot& snapshot, const std::vector<ChangeEvent>& events) {
  std::string messages;
  // The changes go first, then the view that already includes them.
  for (const ChangeEvent& e : events) messages += SseEvent("change", JsonText(EventJson(e)));
  messages += SseEvent("view", JsonText(builder_.Update(snapshot)));
  snapshot_ = snapshot;
  alarms_ = CountAlarms(snapshot, settings_);
  CountPass(snapshot, passes_);
  return messages;
}

web::Content PagePublisher::Content() const {
  const nlohmann::ordered_json& view = builder_.View();
  const web::Text status = SharedText(JsonText(SnapshotJson(snapshot_)));
  platform::ProcessFigures process;
  const bool own = platform::ReadProcessFigures(process);
  return {SharedText(PageHtml(view, options_)), status, Welcome(status, JsonText(view)),
          SharedText(MetricsText(snapshot_, alarms_, passes_, own ? &process : nullptr))};
}

}  // namespace mvmon
