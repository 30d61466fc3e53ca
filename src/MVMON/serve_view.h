// What the web status page shows, made from a snapshot by the console's own rules: the
// node list's cells with their texts and DOS colours, the system totals, the time and the
// alarms standing. The page's first HTML and its later updates are both made from it, so
// the server and the browser never disagree about a text or a colour.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "MVINIT/settings.h"
#include "MVMON/status_snapshot.h"

namespace mvmon {

// {"time", "rows": [{"node", "cells": [[text, class]...]}], "totals", "periods", "reset",
// "alarms": [text...], "complete"}; texts in UTF-8.
nlohmann::ordered_json PageView(const Snapshot& snapshot, const mvinit::Settings& settings);

// The view with only the rows that differ from `before` (all of them when before is null).
nlohmann::ordered_json ViewChanges(const nlohmann::ordered_json& before, const nlohmann::ordered_json& now);

// The whole page for a view, every BBS text escaped; it loads its script and style from
// the server.
std::string PageHtml(const nlohmann::ordered_json& view);

std::string HtmlEscaped(std::string_view text);

}  // namespace mvmon
