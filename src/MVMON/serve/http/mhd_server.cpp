// The web server module on libmicrohttpd in its external mode: one thread (the caller's),
// MHD's epoll descriptor in the caller's wait. Memory per connection is MHD's pool, bounded
// before any check; answers are the pass's finished texts, shared, never copied or locked.
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>

#include "MVMON/serve/http/event_streams.h"
#include "MVMON/serve/http/request_checks.h"
#include "MVMON/serve/serve_module.h"
#include "MVMON/serve/serve_query.h"
#include "platform/errno_text.h"

namespace mvmon::web {
namespace {

constexpr const char* kCookie = "mvmon_token";
constexpr double kKeepAliveSeconds = 15;  // an event stream quiet this long gets a comment
constexpr double kHeadCheckSeconds = 0.25;
// Bounds what the kernel holds for an event client that stops reading, so that the write
// timeout finds it soon (answers of the other routes keep the kernel's own, for speed).
constexpr int kEventSendBuffer = 64 * 1024;

const std::pair<const char*, const char*> kSecurityHeaders[] = {
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'none'; "
     "base-uri 'none'; form-action 'none'; frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Cache-Control", "no-store"},
};

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

Text Shared(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

// A response of a shared text, which it keeps alive while any answer still sends it.
MHD_Response* TextResponse(const Text& text, const char* type) {
  auto* keep = new Text(text);
  MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
      text->size(), const_cast<char*>(text->data()), [](void* k) { delete static_cast<Text*>(k); }, keep);
  MHD_add_response_header(r, "Content-Type", type);
  for (const auto& [name, value] : kSecurityHeaders) MHD_add_response_header(r, name, value);
  return r;
}

MHD_Result Answer(MHD_Connection* c, unsigned code, MHD_Response* r) {
  const MHD_Result ok = MHD_queue_response(c, code, r);
  MHD_destroy_response(r);
  return ok;
}

MHD_Result Refuse(MHD_Connection* c, unsigned code, const char* text) {
  MHD_Response* r =
      TextResponse(Shared(std::to_string(code) + " " + text + "\n"), "text/plain; charset=utf-8");
  if (code == MHD_HTTP_METHOD_NOT_ALLOWED) MHD_add_response_header(r, "Allow", "GET, HEAD");
  if (code == MHD_HTTP_UNAUTHORIZED) MHD_add_response_header(r, "WWW-Authenticate", "Bearer");
  if (code == MHD_HTTP_SERVICE_UNAVAILABLE) MHD_add_response_header(r, "Retry-After", "15");
  return Answer(c, code, r);
}

std::string_view Header(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? v : "";
}

// A listening socket of the address, or -1 with errno set.
int Listen(const Config& config, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc =
          getaddrinfo(config.address.c_str(), std::to_string(config.port).c_str(), &hints, &found)) {
    why = gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 128) != 0) {
      why = platform::ErrnoText(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

struct Request {
  std::string target;  // as sent: the query is read by our own rules, not the library's
  bool begun = false;
};

struct Connection {  // one TCP connection, for the request-head deadline
  int fd = -1;
  double since = 0;  // when it opened or its last answer ended
  bool inRequest = false;
  bool cut = false;
  std::string body;  // of the request under way, for a control route
  bool bodyTooLarge = false;
};

class MhdServer final : public Server {
 public:
  ~MhdServer() override { Stop(); }

  bool Start(const Config& config, std::string& error) override {
    config_ = config;
    streams_ = std::make_unique<EventStreams>(config.maxEventClients, config.maxQueuedBytes);
    cookie_ = Hex(config.token);
    boundName_ = HostName("[" + config.address + "]");
    std::string why;
    const int fd = Listen(config, why);
    if (fd >= 0)
      daemon_ = MHD_start_daemon(
          MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &MhdServer::Access, this,
          MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_CONNECTION_MEMORY_LIMIT, config.connectionMemory,
          MHD_OPTION_CONNECTION_LIMIT, config.connectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
          static_cast<unsigned>(std::ceil(config.headSeconds)), MHD_OPTION_URI_LOG_CALLBACK,
          &MhdServer::Begin, this, MHD_OPTION_NOTIFY_COMPLETED, &MhdServer::Completed, this,
          MHD_OPTION_NOTIFY_CONNECTION, &MhdServer::Notify, this, MHD_OPTION_END);
    if (!daemon_) {
      if (fd >= 0) {
        why = "the HTTP library would not start";
        close(fd);
      }
      error = "cannot listen on " + config.address + " port " + std::to_string(config.port) + ": " + why;
      return false;
    }
    script_ = TextResponse(Shared(std::string(config.script)), "text/javascript");
    style_ = TextResponse(Shared(std::string(config.style)), "text/css");
    return true;
  }

  int Descriptor() const override { return MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd; }

  int TimeoutMs() const override {
    double due = HeadDue();
    if (!streams_->Clients().empty()) due = std::min(due, lastSent_ + kKeepAliveSeconds);
    MHD_UNSIGNED_LONG_LONG mhd = 0;
    double ms = due == HUGE_VAL ? -1 : std::max(0.0, (due - Now()) * 1000);
    if (MHD_get_timeout(daemon_, &mhd) == MHD_YES) ms = ms < 0 ? double(mhd) : std::min(ms, double(mhd));
    return ms < 0 ? -1 : static_cast<int>(std::min(std::ceil(ms), 60000.0));
  }

  void Run() override {
    MHD_run(daemon_);
    const double now = Now();
    if (!streams_->Clients().empty() && now - lastSent_ >= kKeepAliveSeconds) {
      static const Text keepAlive = Shared(": keep-alive\n\n");
      Queue(keepAlive);
    }
    CutSlowHeads(now);
  }

  std::size_t Publish(const Text& messages) override {
    fresh_ = false;
    return Queue(messages);
  }

  void Stop() override {
    if (!daemon_) return;
    for (const auto& c : streams_->Clients()) {  // MHD must not stop with a connection asleep
      c->dropped = true;
      Wake(*c);
    }
    MHD_run(daemon_);
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    for (MHD_Response** r : {&page_, &status_, &pretty_, &script_, &style_, &metrics_}) {
      if (*r) MHD_destroy_response(*r);
      *r = nullptr;
    }
  }

 private:
  // The responses of the last pass's content, made on the first request after it.
  void Freshen() {
    if (fresh_) return;
    fresh_ = true;
    Content content = config_.content();
    Replace(page_, content.page, "text/html; charset=utf-8");
    Replace(status_, content.status, "application/json");
    if (content.metrics) Replace(metrics_, content.metrics, "text/plain; version=0.0.4; charset=utf-8");
    statusText_ = content.status;
    if (pretty_) MHD_destroy_response(pretty_);
    pretty_ = nullptr;  // made when asked for
    welcome_ = std::move(content.welcome);
  }

  static void Replace(MHD_Response*& slot, const Text& text, const char* type) {
    if (slot) MHD_destroy_response(slot);  // answers being sent keep their own reference
    slot = TextResponse(text, type);
  }

  std::size_t Queue(const Text& message) {
    if (!message || message->empty()) return 0;
    lastSent_ = Now();
    const auto dropped = streams_->Publish(message);
    for (const auto& c : dropped) {
      // It does not read, so its socket may never be writable again: cut it.
      Wake(*c);
      shutdown(c->fd, SHUT_RDWR);
    }
    bool woken = false;
    for (const auto& c : streams_->Clients()) woken = Wake(*c) || woken;
    if (woken || !dropped.empty()) MHD_run(daemon_);
    return dropped.size();
  }

  static bool Wake(EventClient& c) {
    if (!c.asleep) return false;
    c.asleep = false;
    MHD_resume_connection(static_cast<MHD_Connection*>(c.connection));
    return true;
  }

  bool HostAllowed(MHD_Connection* c) const {
    if (!config_.loopback) return true;  // there the token keeps other pages out
    const std::string name = HostName(Header(c, MHD_HTTP_HEADER_HOST));
    return name == "localhost" || name == boundName_;
  }

  bool Authorised(MHD_Connection* c) const {
    if (config_.token.empty()) return true;
    const std::string_view auth = Header(c, MHD_HTTP_HEADER_AUTHORIZATION);
    if (auth.substr(0, 7) == "Bearer " && ConstantTimeEqual(auth.substr(7), config_.token)) return true;
    const std::string cookie = CookieValue(Header(c, MHD_HTTP_HEADER_COOKIE), kCookie);
    return !cookie.empty() && ConstantTimeEqual(cookie, cookie_);
  }

  // The page's own event connection cannot send a header, so a token given once in the
  // address becomes a cookie; the redirect keeps it out of the address bar and the history.
  MHD_Result TokenToCookie(MHD_Connection* c) const {
    MHD_Response* r = TextResponse(Shared("303 See Other\n"), "text/plain; charset=utf-8");
    MHD_add_response_header(r, "Location", "./");
    MHD_add_response_header(r, "Set-Cookie",
                            (std::string(kCookie) + "=" + cookie_ + "; Path=/; HttpOnly; SameSite=Strict" +
                             (config_.secureCookies ? "; Secure" : ""))
                                .c_str());
    return Answer(c, MHD_HTTP_SEE_OTHER, r);
  }

  MHD_Result Route(MHD_Connection* c, const Request& request, std::string_view url, bool head) {
    if (url == "/" || url == "/status.json" || url == "/events" || url == "/metrics") Freshen();
    if (url == "/metrics" && metrics_) return MHD_queue_response(c, MHD_HTTP_OK, metrics_);
    if (url == "/") return MHD_queue_response(c, MHD_HTTP_OK, page_);
    if (url == "/status.json")
      return MHD_queue_response(c, MHD_HTTP_OK, QueryValue(request.target, "pretty") ? Pretty() : status_);
    if (url == "/mvmon.js") return MHD_queue_response(c, MHD_HTTP_OK, script_);
    if (url == "/mvmon.css") return MHD_queue_response(c, MHD_HTTP_OK, style_);
    if (url == "/events")
      return head ? Answer(c, MHD_HTTP_OK, TextResponse(Shared(""), "text/event-stream")) : Events(c);
    return Refuse(c, MHD_HTTP_NOT_FOUND, "Not Found");
  }

  MHD_Response* Pretty() {
    if (!pretty_) pretty_ = TextResponse(Shared(PrettyJson(*statusText_) + "\n"), "application/json");
    return pretty_;
  }

  static void* Begin(void*, const char* uri, MHD_Connection*) { return new Request{uri ? uri : ""}; }

  static MHD_Result Access(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                           const char* uploadData, size_t* uploadSize, void** requestContext) {
    auto& self = *static_cast<MhdServer*>(cls);
    if (!*requestContext) *requestContext = new Request;
    auto& request = *static_cast<Request*>(*requestContext);
    if (!request.begun) {  // the head is whole; answering in this first call closes the connection
      request.begun = true;
      if (Connection* conn = Of(c)) conn->inRequest = true;
      return MHD_YES;
    }
    if (!self.HostAllowed(c)) return Refuse(c, 421, "Misdirected Request");
    if (IsControl(url)) {
      if (!self.config_.control) return Refuse(c, MHD_HTTP_NOT_FOUND, "Not Found");  // no such route
      if (*uploadSize) return TakeBody(c, uploadData, uploadSize);
    }
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    const bool post = IsControl(url) && std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
    if (!head && !post && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0)
      return Refuse(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed");
    if (*uploadSize) return Refuse(c, MHD_HTTP_CONTENT_TOO_LARGE, "Content Too Large");  // no route takes one
    if (!self.Authorised(c)) {
      const std::optional<std::string> token = QueryValue(request.target, "token");
      if (std::strcmp(url, "/") == 0 && token && ConstantTimeEqual(*token, self.config_.token))
        return self.TokenToCookie(c);
      return Refuse(c, MHD_HTTP_UNAUTHORIZED, "Unauthorized");
    }
    if (IsControl(url)) return self.Control(c, url, method);
    return self.Route(c, request, url, head);
  }

  static bool IsControl(std::string_view url) { return url.substr(0, 9) == "/control/"; }

  // A control request's body, a piece a call; one too long is answered when it is whole.
  static MHD_Result TakeBody(MHD_Connection* c, const char* data, size_t* size) {
    if (Connection* conn = Of(c)) {
      if (conn->body.size() + *size > kMaxBody)
        conn->bodyTooLarge = true;
      else
        conn->body.append(data, *size);
    }
    *size = 0;
    return MHD_YES;
  }

  // The program answers the control routes itself.
  MHD_Result Control(MHD_Connection* c, std::string_view url, const char* method) {
    Connection* conn = Of(c);
    if (!conn || conn->bodyTooLarge) return Refuse(c, MHD_HTTP_CONTENT_TOO_LARGE, "Content Too Large");
    const ControlRequest request{method,
                                 std::string(url),
                                 std::string(Header(c, MHD_HTTP_HEADER_HOST)),
                                 std::string(Header(c, "Origin")),
                                 std::string(Header(c, MHD_HTTP_HEADER_REFERER)),
                                 std::string(Header(c, MHD_HTTP_HEADER_COOKIE)),
                                 std::string(Header(c, "X-CSRF-Token")),
                                 conn->body};
    const ControlAnswer a = config_.control(request);
    MHD_Response* r = TextResponse(Shared(a.body), a.type.c_str());
    if (!a.setCookie.empty()) MHD_add_response_header(r, "Set-Cookie", a.setCookie.c_str());
    if (a.code == MHD_HTTP_METHOD_NOT_ALLOWED) MHD_add_response_header(r, "Allow", "GET, POST");
    return Answer(c, static_cast<unsigned>(a.code), r);
  }

  struct StreamContext {
    MhdServer* self;
    std::shared_ptr<EventClient> client;
  };

  MHD_Result Events(MHD_Connection* c) {
    std::shared_ptr<EventClient> client = streams_->Join(welcome_);
    if (!client)
      return Refuse(c, MHD_HTTP_SERVICE_UNAVAILABLE, "Service Unavailable: too many event clients");
    client->connection = c;
    client->fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    setsockopt(client->fd, SOL_SOCKET, SO_SNDBUF, &kEventSendBuffer, sizeof kEventSendBuffer);
    MHD_Response* r = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 16 * 1024, &MhdServer::StreamBytes, new StreamContext{this, client}, [](void* p) {
          auto* context = static_cast<StreamContext*>(p);
          context->self->streams_->Leave(context->client.get());
          delete context;
        });
    MHD_add_response_header(r, "Content-Type", "text/event-stream");
    MHD_add_response_header(r, "X-Accel-Buffering", "no");
    for (const auto& [name, value] : kSecurityHeaders) MHD_add_response_header(r, name, value);
    return Answer(c, MHD_HTTP_OK, r);
  }

  // Asked for when the socket takes more; with nothing queued the connection sleeps until
  // the next message.
  static ssize_t StreamBytes(void* p, uint64_t, char* buf, size_t max) {
    EventClient& c = *static_cast<StreamContext*>(p)->client;
    if (c.dropped) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (const std::size_t n = EventStreams::Take(c, buf, max)) return static_cast<ssize_t>(n);
    c.asleep = true;
    MHD_suspend_connection(static_cast<MHD_Connection*>(c.connection));
    return 0;
  }

  static Connection* Of(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  static void Completed(void*, MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*requestContext);
    *requestContext = nullptr;
    if (Connection* conn = Of(c)) {
      conn->inRequest = false;
      conn->since = Now();
      conn->body.clear();
      conn->bodyTooLarge = false;
    }
  }

  static void Notify(void* cls, MHD_Connection* c, void** socketContext,
                     MHD_ConnectionNotificationCode code) {
    auto& self = *static_cast<MhdServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const int fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
      self.connections_.push_back(Connection{fd, Now(), false, false, {}, false});
      *socketContext = &self.connections_.back();
      return;
    }
    const auto* conn = static_cast<Connection*>(*socketContext);
    self.connections_.remove_if([conn](const Connection& x) { return &x == conn; });
  }

  // When CutSlowHeads next has one to cut.
  double HeadDue() const {
    double due = HUGE_VAL;
    for (const Connection& c : connections_)
      if (!c.inRequest && !c.cut) due = std::min(due, c.since + config_.headSeconds);
    return due == HUGE_VAL ? due : std::max(due, lastHeadCheck_ + kHeadCheckSeconds);
  }

  // MHD's own timeout counts from the last byte, so a byte every few seconds would hold a
  // connection for ever: a request head must also be whole within its deadline. shutdown()
  // makes MHD see the end at its next read and close the connection.
  void CutSlowHeads(double now) {
    if (now - lastHeadCheck_ < kHeadCheckSeconds) return;
    lastHeadCheck_ = now;
    bool cut = false;
    for (Connection& c : connections_)
      if (!c.inRequest && !c.cut && now - c.since >= config_.headSeconds) {
        shutdown(c.fd, SHUT_RDWR);
        c.cut = cut = true;
      }
    if (cut) MHD_run(daemon_);
  }

  Config config_;
  std::string cookie_;     // the token's cookie value
  std::string boundName_;  // the bound address as HostName gives it
  std::unique_ptr<EventStreams> streams_;
  std::list<Connection> connections_;  // a list: the connections keep pointers to their entries
  MHD_Daemon* daemon_ = nullptr;
  MHD_Response* metrics_ = nullptr;
  MHD_Response *page_ = nullptr, *status_ = nullptr, *pretty_ = nullptr, *script_ = nullptr,
               *style_ = nullptr;
  Text statusText_;
  std::vector<Text> welcome_;
  bool fresh_ = false;
  double lastSent_ = 0, lastHeadCheck_ = 0;
};

}  // namespace
}  // namespace mvmon::web

extern "C" MV_MODULE_EXPORT const void* mvmon_module(int abi) {
  static const mvmon::web::ServerModule module{
      []() -> mvmon::web::Server* { return new mvmon::web::MhdServer; }};
  return abi == mvmon::web::kModuleAbi ? &module : nullptr;
}
