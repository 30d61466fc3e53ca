// What the web server sends, made from each reading: the change and view events for the
// clients connected, and the texts of the whole state (the page, /status.json, the event
// welcome, /metrics), made from the last reading when a request first needs them. Content
// reads nothing but what Messages kept, so that another thread may call it (under a lock
// the two share) while the settings change.
#pragma once

#include <string>
#include <vector>

#include "MVMON/serve/serve_metrics.h"
#include "MVMON/serve/serve_module.h"
#include "MVMON/serve/serve_view.h"
#include "MVMON/status/status_events.h"

namespace mvmon {

web::Text SharedText(std::string text);
std::string SseEvent(const std::string& name, const std::string& data);

class PagePublisher {
 public:
  PagePublisher(const mvinit::Settings& settings, PageOptions options)
      : settings_(settings), builder_(settings), options_(options) {}

  // The events of a reading for the clients already connected.
  std::string Messages(const Snapshot& snapshot, const std::vector<ChangeEvent>& events);
  web::Content Content() const;

 private:
  const mvinit::Settings& settings_;
  PageViewBuilder builder_;
  PageOptions options_;
  Snapshot snapshot_;
  AlarmCounts alarms_{};
  PassFigures passes_;
};

}  // namespace mvmon
