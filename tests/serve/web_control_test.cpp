// The checks of the web page's node commands: a session and its CSRF token, the page's own
// Origin or Referer, the command's form, at most ten a minute.
#include "MVMON/serve/web_control.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace mvmon {
namespace {

// Sends hand-built requests to a WebControl and checks the status codes, then uses Take to see
// which commands got through. Rig stands in for the clock and the random source: time moves only
// when a test changes now, and random strings are runs of a single letter, so runs repeat. A test
// first calls Open for a cookie and its token, then hands both to Post, which builds a request
// that passes the checks unless a test spoils part of it.
struct Rig {
  double now = 100;
  int counter = 0;
  // Both lambdas hold this, so a Rig must stay where it was built: a copy's control would still
  // read the old clock. The first random string is all 'a', the next all 'b', which keeps sessions
  // and tokens apart.
  WebControl control{{false, 10, 4, 64, {"down", "up"}},
                     [this] { return now; },
                     [this](std::size_t n) { return std::string(n, static_cast<char>('a' + counter++)); }};

  // A session's cookie and token.
  std::pair<std::string, std::string> Open(const std::string& cookie = {}) {
    const web::ControlAnswer a =
        control.Handle({"GET", "/control/session", "mon:8080", "", "", cookie, "", ""});
    EXPECT_EQ(a.code, 200);
    // Cuts the attributes off, leaving the name=value pair a browser sends back. With no new
    // cookie this is empty, and the caller's own cookie is returned instead.
    const std::string id = a.setCookie.substr(0, a.setCookie.find(';'));
    return {a.setCookie.empty() ? cookie : id, nlohmann::json::parse(a.body)["csrf"]};
  }

  web::ControlRequest Post(const std::string& cookie, const std::string& csrf,
                           const std::string& body = "node=2&command=down") {
    return {"POST", "/control/command", "mon:8080", "http://mon:8080", "", cookie, csrf, body};
  }
};

TEST(WebControl, SessionCookieIsStrictAndHttpOnlyAndTheTokenIsTheSessionsOwn) {
  Rig rig;
  const web::ControlAnswer a = rig.control.Handle({"GET", "/control/session", "mon", "", "", "", "", ""});
  EXPECT_NE(a.setCookie.find("; HttpOnly; SameSite=Strict"), std::string::npos) << a.setCookie;
  EXPECT_EQ(a.setCookie.find("Secure"), std::string::npos);
  const auto [cookie, csrf] = rig.Open();
  EXPECT_EQ(rig.Open(cookie).second, csrf);  // the same session again: no new cookie, the same token
  const auto [other, otherCsrf] = rig.Open();
  EXPECT_NE(other, cookie);
  EXPECT_NE(otherCsrf, csrf);
  // Cookie and token are both genuine here, but from different sessions, so the 403 shows that a
  // token counts only with its own cookie.
  EXPECT_EQ(rig.control.Handle(rig.Post(cookie, otherCsrf)).code, 403);  // another session's token

  WebControl secure(
      {true, 10, 4, 64, {"down"}}, [] { return 0.0; }, [](std::size_t n) { return std::string(n, 'x'); });
  EXPECT_NE(secure.Handle({"GET", "/control/session", "mon", "", "", "", "", ""}).setCookie.find("; Secure"),
            std::string::npos);
}

TEST(WebControl, EveryCheckRefusesACommand) {
  Rig rig;
  const auto [cookie, csrf] = rig.Open();
  const struct {
    const char* what;
    web::ControlRequest request;
    int code;
  } cases[] = {
      {"no CSRF token", rig.Post(cookie, ""), 403},
      {"a wrong CSRF token", rig.Post(cookie, csrf.substr(1) + "x"), 403},
      {"no session", rig.Post("", csrf), 403},
      {"an unknown session", rig.Post("mvmon_session=00", csrf), 403},
      {"a foreign Origin",
       {"POST", "/control/command", "mon:8080", "http://evil:8080", "", cookie, csrf, "node=2&command=down"},
       403},
      {"an Origin of another port",
       {"POST", "/control/command", "mon:8080", "http://mon:9090", "", cookie, csrf, "node=2&command=down"},
       403},
      {"neither Origin nor Referer",
       {"POST", "/control/command", "mon:8080", "", "", cookie, csrf, "node=2&command=down"},
       403},
      {"a foreign Referer",
       {"POST", "/control/command", "mon:8080", "", "http://mon:8080.evil/", cookie, csrf,
        "node=2&command=down"},
       403},
      {"GET", {"GET", "/control/command", "mon:8080", "http://mon:8080", "", cookie, csrf, ""}, 405},
      {"an unknown command", rig.Post(cookie, csrf, "node=2&command=format"), 400},
      {"no such node", rig.Post(cookie, csrf, "node=5&command=down"), 400},
      {"node 0", rig.Post(cookie, csrf, "node=0&command=down"), 400},
      {"a field twice", rig.Post(cookie, csrf, "node=2&node=3&command=down"), 400},
      {"another field", rig.Post(cookie, csrf, "node=2&command=down&x=1"), 400},
      {"a signed node", rig.Post(cookie, csrf, "node=-2&command=down"), 400},
      {"another route", {"POST", "/control/other", "mon:8080", "http://mon:8080", "", cookie, csrf, ""}, 404},
  };
  // The clock stands still through these refusals. If they counted towards the ten a minute, the
  // two good commands below would get 429.
  for (const auto& c : cases) EXPECT_EQ(rig.control.Handle(c.request).code, c.code) << c.what;
  EXPECT_TRUE(rig.control.Take().empty());

  // With Origin empty the Referer decides, and its path and fragment do not matter.
  web::ControlRequest byReferer = rig.Post(cookie, csrf, "node=3&command=up");
  byReferer.origin.clear();
  byReferer.referer = "http://mon:8080/#node3";
  EXPECT_EQ(rig.control.Handle(byReferer).code, 202);
  EXPECT_EQ(rig.control.Handle(rig.Post(cookie, csrf)).code, 202);
  const std::vector<WebCommand> taken = rig.control.Take();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].node, 3);
  EXPECT_EQ(taken[0].name, "up");
  EXPECT_EQ(taken[1].node, 2);
  EXPECT_EQ(taken[1].name, "down");
  EXPECT_NE(taken[0].id, taken[1].id);
}

TEST(WebControl, TenCommandsAMinutePerSession) {
  Rig rig;
  const auto [cookie, csrf] = rig.Open();
  // Commands go out at 100, 101 and so on to 109, and the loop leaves the clock at 110, when all
  // ten are still under a minute old.
  for (int i = 0; i < 10; ++i, rig.now += 1)
    EXPECT_EQ(rig.control.Handle(rig.Post(cookie, csrf)).code, 202) << i;
  EXPECT_EQ(rig.control.Handle(rig.Post(cookie, csrf)).code, 429);
  const auto [other, otherCsrf] = rig.Open();
  EXPECT_EQ(rig.control.Handle(rig.Post(other, otherCsrf)).code, 202);  // each session its own
  rig.now = 100 + 60;                                                   // the first has a minute behind it
  // At 160 only the command of 100 is a full 60 seconds old; that of 101 is 59. One place is free,
  // so the next command gets 202 and the one after it 429.
  EXPECT_EQ(rig.control.Handle(rig.Post(cookie, csrf)).code, 202);
  EXPECT_EQ(rig.control.Handle(rig.Post(cookie, csrf)).code, 429);
  // Ten, one from the other session and one after the minute; the two answered 429 left nothing.
  EXPECT_EQ(rig.control.Take().size(), 12u);
}

TEST(WebControl, AnyBytesAreRefusedWithoutHarm) {
  Rig rig;
  const auto [cookie, csrf] = rig.Open();
  std::mt19937 random(7);
  const auto bytes = [&random](std::size_t most) {
    std::string text(random() % (most + 1), '\0');
    for (char& c : text) c = static_cast<char>(random());
    return text;
  };
  for (int i = 0; i < 2000; ++i) {
    // Odd rounds have the real cookie, and rounds not divisible by 3 the real token. Round 5 has
    // both with a well-shaped form, so its random values reach the field checks; round 35 is the
    // same but for a random Origin.
    web::ControlRequest r = rig.Post(i % 2 ? cookie : bytes(80), i % 3 ? csrf : bytes(70), bytes(64));
    if (i % 5 == 0) r.body = "node=" + bytes(6) + "&command=" + bytes(12);
    if (i % 7 == 0) r.origin = bytes(30);
    const int code = rig.control.Handle(r).code;
    EXPECT_TRUE(code == 400 || code == 403) << code;
  }
  EXPECT_TRUE(rig.control.Take().empty());
}

}  // namespace
}  // namespace mvmon
