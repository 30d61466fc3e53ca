// What the web status page shows, made from a snapshot by the console's own rules: the
// node list's cells with their texts and DOS colours, the system totals, the time and the
// alarms standing. The page's first HTML and its later updates are both made from it, so
// the server and the browser never disagree about a text or a colour.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "MVINIT/settings.h"
#include "MVMON/status/status_snapshot.h"

namespace mvmon {

// The view: {"time", "rows": [{"node", "cells": [[text, class]...], "alarms": [name...],
// "detail": {field: text..., "flags": [number...]}}], "totals", "periods", "reset",
// "alarms": [text...], "complete"}; texts in UTF-8. A node's row is made again only when
// what it shows has changed, so an idle pass costs little.
class PageViewBuilder {
 public:
  explicit PageViewBuilder(const mvinit::Settings& settings) : settings_(settings) {}

  // Brings the view up to the snapshot; returns the same object with only the rows that
  // changed (all of them the first time).
  nlohmann::ordered_json Update(const Snapshot& snapshot);
  const nlohmann::ordered_json& View() const { return view_; }
  // Whether the last update changed anything but the time.
  bool Changed() const { return changed_; }

 private:
  // Everything a node's row is made from.
  struct RowSource {
    NodeState node;
    unsigned alarms = 0;  // the standing alarms' bits
    bool vipColour = false;
    bool operator==(const RowSource&) const = default;
  };

  const mvinit::Settings& settings_;
  nlohmann::ordered_json view_;
  std::vector<std::optional<RowSource>> sources_;  // per node
  bool changed_ = true;
};

struct PageOptions {
  bool control = false;  // the detail offers the node commands
};

// The whole page for a view, every BBS text escaped; it loads its script and style from
// the server.
std::string PageHtml(const nlohmann::ordered_json& view, PageOptions options = {});

std::string HtmlEscaped(std::string_view text);

// The CSS classes of a DOS attribute: foreground, background, blink ("f14 b1 k").
std::string AttrClass(int attr);

}  // namespace mvmon
