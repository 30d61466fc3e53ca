/*
 * Answers the control requests of the web page and holds the accepted commands until the main loop
 * collects them. Handle takes the mutex, picks the route by path and method, and runs OpenSession
 * or Command while it holds the lock. A page must open a session first: the cookie then names the
 * session in sessions_, and the token from the JSON answer has to come back with each command. A
 * command that passes the checks goes into queue_, which Take empties. The clock and the random
 * bytes are passed in, so both can be replaced.
 */
#include "MVMON/serve/web_control.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

namespace mvmon {
namespace {

constexpr const char* kSessionCookie = "mvmon_session";
constexpr std::size_t kIdBytes = 32;
constexpr double kMinute = 60;

// Goes on after a difference, gathering it in diff, so the time doesn't tell how many leading
// characters were right. Texts of different lengths start with diff at 1 and can't come out equal.
bool SameText(std::string_view a, std::string_view b) {  // in a time that depends on the lengths only
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The first cookie of that name wins. The '=' right after the name is required, so a longer name
// that merely begins the same doesn't match; no match gives an empty text.
std::string CookieOf(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return std::string(pair.substr(name.size() + 1));
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// The page's own origin sent the request: its Origin, or without one its Referer, names the
// host the request was sent to.
bool FromThePage(const web::ControlRequest& r) {
  if (r.host.empty()) return false;
  for (const char* scheme : {"http://", "https://"}) {
    const std::string origin = scheme + r.host;
    if (!r.origin.empty()) {
      if (r.origin == origin) return true;
    } else if (r.referer.size() > origin.size() && r.referer.compare(0, origin.size(), origin) == 0 &&
               r.referer[origin.size()] == '/') {
      return true;
    }
  }
  return false;
}

// "node=3&command=down": false unless it is exactly that, the node a number.
bool ParseCommand(std::string_view body, int& node, std::string& name) {
  node = 0;
  name.clear();
  bool gotNode = false, gotName = false;
  while (!body.empty()) {
    const auto end = body.find('&');
    const std::string_view pair = body.substr(0, end);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    // At most four digits, so stoi can't overflow. The two keys may come in either order; a
    // repeated or unknown key falls through to the refusal.
    if (key == "node" && !gotNode && !value.empty() && value.size() <= 4 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      node = std::stoi(std::string(value));
      gotNode = true;
    } else if (key == "command" && !gotName && !value.empty() && value.size() <= 32) {
      name = value;
      gotName = true;
    } else {
      return false;
    }
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return gotNode && gotName;
}

web::ControlAnswer Json(int code, const nlohmann::json& j, std::string setCookie = {}) {
  return {code, "application/json", j.dump(), std::move(setCookie)};
}

// The page gets each refusal as JSON with ok false and the reason in text, beside the HTTP code.
web::ControlAnswer Refused(int code, const std::string& why) {
  return Json(code, {{"ok", false}, {"text", why}});
}

}  // namespace

std::string HexText(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The cast keeps a byte above 127 from becoming a negative index where char is signed: byte 0xAF
  // gives "af".
  for (const char c : bytes) {
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

WebControl::WebControl(const WebControlOptions& options, Clock clock, Random random)
    : options_(options), clock_(std::move(clock)), random_(std::move(random)) {}

void WebControl::SetMaxNode(int maxNode) {
  const std::lock_guard<std::mutex> lock(mutex_);
  options_.maxNode = maxNode;
}

std::vector<WebCommand> WebControl::Take() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Leaves an empty queue behind under the lock, so each command is handed out once.
  return std::exchange(queue_, {});
}

web::ControlAnswer WebControl::Handle(const web::ControlRequest& request) {
  // Held for the whole request. The private methods rely on it and must not lock again, since
  // std::mutex isn't recursive.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (request.path == "/control/session") {
    if (request.method != "GET") return Refused(405, "use GET");
    return OpenSession(request);
  }
  if (request.path == "/control/command") {
    if (request.method != "POST") return Refused(405, "use POST");
    return Command(request);
  }
  return Refused(404, "no such control");
}

// Null without a cookie or a matching session. The pointer goes into sessions_ and holds only
// until that session is erased, so use it under the same lock.
WebControl::Session* WebControl::Find(const web::ControlRequest& request) {
  const std::string id = CookieOf(request.cookie, kSessionCookie);
  if (id.empty()) return nullptr;
  for (auto& [key, session] : sessions_)
    if (SameText(key, id)) return &session;
  return nullptr;
}

// HttpOnly hides the id from the page's script, which is why the CSRF token travels in the
// answer's body instead. Secure is added only on request, because browsers don't send such a
// cookie over plain HTTP.
std::string WebControl::Cookie(const std::string& id) const {
  return std::string(kSessionCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict" +
         (options_.secureCookie ? "; Secure" : "");
}

web::ControlAnswer WebControl::OpenSession(const web::ControlRequest& request) {
  if (Session* s = Find(request)) return Json(200, {{"csrf", s->csrf}});
  if (sessions_.size() >= options_.maxSessions) {
    // Makes room before the insertion, so the map stays within maxSessions. The page whose session
    // goes gets 403 on its next command and has to open another.
    const auto oldest =
        std::min_element(sessions_.begin(), sessions_.end(),
                         [](const auto& a, const auto& b) { return a.second.opened < b.second.opened; });
    sessions_.erase(oldest);
  }
  // 32 bytes become 64 hex characters. The first 8 of them serve as the session's name in the log,
  // so the whole id needn't appear there.
  const std::string id = HexText(random_(kIdBytes));
  Session s{HexText(random_(kIdBytes)), id.substr(0, 8), {}, clock_()};
  const std::string csrf = s.csrf;
  sessions_.emplace(id, std::move(s));
  return Json(200, {{"csrf", csrf}}, Cookie(id));
}

web::ControlAnswer WebControl::Command(const web::ControlRequest& request) {
  if (!FromThePage(request)) return Refused(403, "not sent by this page (Origin)");
  Session* s = Find(request);
  if (!s) return Refused(403, "no session: load the page again");
  if (request.csrf.empty() || !SameText(request.csrf, s->csrf)) return Refused(403, "bad CSRF token");
  int node = 0;
  std::string name;
  if (!ParseCommand(request.body, node, name) ||
      std::find(options_.commands.begin(), options_.commands.end(), name) == options_.commands.end())
    return Refused(400, "not a command");
  if (node < 1 || node > options_.maxNode) return Refused(400, "no such node");
  // A sliding minute for each session: with perMinute 10, an eleventh command is refused until the
  // first is 60 seconds old. The count comes after the other checks, so a refused request uses up
  // nothing.
  const double now = clock_();
  while (!s->recent.empty() && now - s->recent.front() >= kMinute) s->recent.pop_front();
  if (s->recent.size() >= static_cast<std::size_t>(options_.perMinute))
    return Refused(429, "at most " + std::to_string(options_.perMinute) + " commands a minute");
  s->recent.push_back(now);
  const WebCommand c{nextId_++, node, name, s->name};
  queue_.push_back(c);
  // 202 because the command is only queued here; the answer says nothing about its outcome.
  return Json(202, {{"ok", true}, {"id", c.id}});
}

}  // namespace mvmon
