/*
 * Serves a status page with its script and style, the snapshot as JSON, and a stream of
 * server-sent events. The constructor registers the handlers, Start binds the port and runs the
 * server on a thread, and Check sees a request before it is routed. Update swaps in new content
 * and publishes the pass's messages through the hub under one mutex, which the page, JSON and
 * event handlers also take to build their answers. Update has to come before such a request,
 * because the snapshot and view pointers are dereferenced without a test.
 */
#include "MVMON/serve/serve_http.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "MVMON/serve/serve_assets.h"
#include "MVMON/serve/serve_hub.h"
#include "MVMON/serve/serve_query.h"
#include "MVMON/serve/serve_view.h"
#include "MVMON/status/status_json.h"
#include "platform/errno_text.h"

namespace mvmon {
namespace {

using httplib::Request;
using httplib::Response;
using Handled = httplib::Server::HandlerResponse;

constexpr double kKeepAliveSeconds = 15;
constexpr std::size_t kSpareWorkers = 16;  // beside the event clients, for everything else
constexpr time_t kTimeoutSeconds = 5;
constexpr const char* kCookie = "mvmon_token";
// Bounds what the kernel holds for a client that stops reading, so that the write timeout
// finds it soon; the connections inherit it from the listening socket.
constexpr int kSendBuffer = 64 * 1024;

// The policy allows no inline script or style, so the page can only use those served from their
// own routes; connect-src lets its script open the event stream.
const httplib::Headers kSecurityHeaders = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'none'; "
     "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Cache-Control", "no-store"},
};

void Refuse(Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(std::to_string(status) + " " + text + "\n", "text/plain; charset=utf-8");
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The value of one cookie of a Cookie header.
std::string CookieValue(const std::string& header, const std::string& name) {
  for (std::size_t pos = 0; pos < header.size();) {
    const auto end = std::min(header.find(';', pos), header.size());
    std::string pair = header.substr(pos, end - pos);
    pair.erase(0, std::min(pair.find_first_not_of(' '), pair.size()));
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

}  // namespace

// Differences are gathered with OR instead of ending the loop, and the shorter text reads as zeros
// past its end. The lengths therefore have to count in diff from the start: "a" and "a" followed
// by a zero byte would otherwise be equal.
bool ConstantTimeEqual(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

std::string HostName(const std::string& host) {
  std::string name;
  if (!host.empty() && host.front() == '[')
    name = host.substr(1, host.find(']') - 1);
  else
    name = host.substr(0, host.find(':'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

struct WebServer::Impl {
  // The address is put in brackets so that HostName takes the whole of it; a bare "::1" would be
  // cut at its first colon and leave an empty name.
  Impl(const ServeOptions& o, EventHub& h)
      : options(o), hub(h), cookieValue(Hex(o.token)), boundName(HostName("[" + o.address + "]")) {}

  // Both the options and the hub are held by reference and must outlive the server.
  const ServeOptions& options;
  EventHub& hub;
  // The token in hex, so that whatever bytes it has, none can end the cookie early: "a;" becomes
  // "613b".
  const std::string cookieValue;
  const std::string boundName;  // the address in lower case, as HostName gives it
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;  // over the content; taken before the hub's
  std::shared_ptr<const Snapshot> snapshot;
  std::shared_ptr<const nlohmann::ordered_json> view;
  std::string time;

  // The caller holds the mutex. An indent of -1 gives a single line, as an event's data needs, and
  // the replace handler puts a substitute character for invalid UTF-8 where dump would otherwise
  // throw.
  std::string StatusJson(int indent) const {
    return SnapshotJson(*snapshot).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  nlohmann::ordered_json View() const {
    nlohmann::ordered_json v = *view;
    v["time"] = time;
    return v;
  }

  bool HostAllowed(const Request& req) const {
    if (!options.loopback) return true;  // there the token keeps other pages out
    const std::string name = HostName(req.get_header_value("Host"));
    return name == "localhost" || name == boundName;
  }

  // The header carries the token itself, the cookie its hex form. A wrong or absent header is not
  // final: the cookie is still tried.
  bool Authorised(const Request& req) const {
    const std::string auth = req.get_header_value("Authorization");
    if (auth.compare(0, 7, "Bearer ") == 0 && ConstantTimeEqual(auth.substr(7), options.token)) return true;
    const std::string cookie = CookieValue(req.get_header_value("Cookie"), kCookie);
    return !cookie.empty() && ConstantTimeEqual(cookie, cookieValue);
  }

  // Handled ends the request with the answer set here, Unhandled passes it on to the routes. An
  // empty token in the options turns the token check off, but the Host and method checks still
  // apply.
  Handled Check(const Request& req, Response& res) const {
    if (!HostAllowed(req)) {
      Refuse(res, 421, "Misdirected Request");
      return Handled::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.set_header("Allow", "GET, HEAD");
      Refuse(res, 405, "Method Not Allowed");
      return Handled::Handled;
    }
    if (options.token.empty() || Authorised(req)) return Handled::Unhandled;
    if (const std::optional<std::string> token = QueryValue(req.target, "token");
        req.path == "/" && token && ConstantTimeEqual(*token, options.token)) {
      // The page's own event connection cannot send a header, so the token becomes a
      // cookie; the redirect keeps it out of the address bar and the history.
      res.set_header("Set-Cookie",
                     std::string(kCookie) + "=" + cookieValue + "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect("./", 303);
      return Handled::Handled;
    }
    res.set_header("WWW-Authenticate", "Bearer");
    Refuse(res, 401, "Unauthorized");
    return Handled::Handled;
  }

  void Events(const Request& req, Response& res) {
    // A HEAD request gets only the type; joining the hub would take up a client's place for a
    // connection that reads no events.
    if (req.method == "HEAD") {
      res.set_header("Content-Type", "text/event-stream");
      return;
    }
    std::shared_ptr<EventHub::Client> client;
    {
      const std::lock_guard lock(mutex);  // no pass can come between the welcome and the joining
      client = hub.Join(
          "retry: 5000\n\n" + SseEvent("snapshot", StatusJson(-1)) +
          SseEvent("view", View().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    }
    if (!client) {
      res.set_header("Retry-After", "15");
      Refuse(res, 503, "Service Unavailable: too many event clients");
      return;
    }
    res.set_header("X-Accel-Buffering", "no");
    // The library calls the provider again and again until it returns false, and each call waits
    // for at most one message. The captured pointer keeps the client alive even after the hub has
    // dropped it, and the last function takes it out of the hub when the response ends.
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, client](std::size_t, httplib::DataSink& sink) {
          std::string message;
          switch (hub.Next(*client, kKeepAliveSeconds, message)) {
            case EventHub::Wait::kMessage:
              return sink.write(message.data(), message.size());
            case EventHub::Wait::kTimeout:
              return sink.write(": keep-alive\n\n", 14);
            case EventHub::Wait::kClosed:
              break;
          }
          return false;
        },
        [this, client](bool) { hub.Leave(client); });
  }

  void Routes() {
    // An open event stream occupies its worker until it ends, so the spare ones are what still
    // answers pages while the streams are waiting.
    server.new_task_queue = [] { return new httplib::ThreadPool(kMaxEventClients + kSpareWorkers); };
    server.set_default_headers(kSecurityHeaders);
    // This replaces the library's own socket setup, so SO_REUSEADDR has to be set here for a
    // restart to bind the port while old connections linger.
    server.set_socket_options([](int sock) {
      const int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    });
    server.set_read_timeout(kTimeoutSeconds);
    server.set_write_timeout(kTimeoutSeconds);  // a client that stops reading is dropped
    server.set_keep_alive_timeout(kTimeoutSeconds);
    server.set_payload_max_length(1 << 16);
    server.set_pre_routing_handler([this](const Request& req, Response& res) { return Check(req, res); });
    server.set_error_handler([](const Request&, Response& res) {
      // A text already set by Refuse is kept; only an error without a body gets one here.
      if (res.body.empty()) Refuse(res, res.status, res.status == 404 ? "Not Found" : "Error");
    });
    server.Get("/", [this](const Request&, Response& res) {
      const std::lock_guard lock(mutex);
      res.set_content(PageHtml(View()), "text/html; charset=utf-8");
    });
    server.Get("/status.json", [this](const Request&, Response& res) {
      const std::lock_guard lock(mutex);
      res.set_content(StatusJson(2) + "\n", "application/json");
    });
    server.Get("/mvmon.js",
               [](const Request&, Response& res) { res.set_content(kPageScript, "text/javascript"); });
    server.Get("/mvmon.css", [](const Request&, Response& res) { res.set_content(kPageStyle, "text/css"); });
    server.Get("/events", [this](const Request& req, Response& res) { Events(req, res); });
  }
};

WebServer::WebServer(const ServeOptions& options, EventHub& hub)
    : impl_(std::make_unique<Impl>(options, hub)) {
  impl_->Routes();
}

WebServer::~WebServer() {
  Stop();
}

bool WebServer::Start(std::string& error) {
  // Cleared first so that the message cannot report an error left over from some earlier call.
  errno = 0;
  if (!impl_->server.bind_to_port(impl_->options.address, impl_->options.port)) {
    error = "cannot listen on " + impl_->options.address + " port " + std::to_string(impl_->options.port) +
            (errno ? std::string(": ") + platform::ErrnoText(errno) : std::string());
    return false;
  }
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  return true;
}

// The hub goes first: its shutdown wakes the streams waiting in Next, which could otherwise hold
// their workers, and so the join, for up to 15 seconds. A second call, as from the destructor
// after an explicit Stop, finds no thread to join.
void WebServer::Stop() {
  impl_->hub.Shutdown();
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::size_t WebServer::Update(std::shared_ptr<const Snapshot> snapshot,
                              std::shared_ptr<const nlohmann::ordered_json> view, const std::string& time,
                              const std::string& messages) {
  // Held through Publish, so a client joining meanwhile gets either the old content followed by
  // these messages, or the new content without them.
  const std::lock_guard lock(impl_->mutex);
  impl_->snapshot = std::move(snapshot);
  impl_->view = std::move(view);
  impl_->time = time;
  return impl_->hub.Publish(messages);
}

}  // namespace mvmon
