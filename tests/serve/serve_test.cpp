// The pieces of --serve that take outside input: the listen address, the token file, the
// Host header, the token comparison, the event clients' limits, the pretty status document
// and the escaping of BBS texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "MVMON/serve/http/event_streams.h"
#include "MVMON/serve/http/request_checks.h"
#include "MVMON/serve/serve_options.h"
#include "MVMON/serve/serve_query.h"
#include "MVMON/serve/serve_view.h"
#include "support/temp_dir.h"

namespace mvmon {
namespace {

TEST(ServeAddress, AddressesAndPorts) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    int port;
    bool loopback;
  };
  const Case cases[] = {
      {"8080", true, "127.0.0.1", 8080, true},
      {"127.0.0.1:80", true, "127.0.0.1", 80, true},
      {"localhost:9", true, "localhost", 9, true},
      {"[::1]:8080", true, "::1", 8080, true},
      {"127.0.0.2:8080", true, "127.0.0.2", 8080, false},
      {"0.0.0.0:8080", true, "0.0.0.0", 8080, false},
      {"[::]:8080", true, "::", 8080, false},
      {"::1:8080", false, "", 0, false},
      {"0", false, "", 0, false},
      {"65536", false, "", 0, false},
      {"80x", false, "", 0, false},
      {":8080", false, "", 0, false},
      {"[::1]8080", false, "", 0, false},
      {"", false, "", 0, false},
      {"host name:80", false, "", 0, false},
      {"-1", false, "", 0, false},
  };
  for (const Case& c : cases) {
    ServeOptions o;
    std::string error;
    EXPECT_EQ(ParseListenAddress(c.text, o, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(o.address, c.address) << c.text;
    EXPECT_EQ(o.port, c.port) << c.text;
    EXPECT_EQ(o.loopback, c.loopback) << c.text;
  }
}

// The token is the first line without its line end and needs 16 characters: "0123456789abcdef" has
// 16, the refused one 15. Sixteen blanks are refused too.
TEST(ServeToken, FileChecks) {
  const testing_support::TempDir temp;
  const std::filesystem::path dir = temp.path();
  // Sets the mode with chmod after writing, since the mode a new file gets depends on the umask of
  // whoever runs the test.
  const auto write = [&](const char* name, const std::string& text, mode_t mode) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
  };
  std::string token, error;
  EXPECT_TRUE(ReadTokenFile(write("ok", "0123456789abcdef\r\nsecond line\n", 0600), token, error)) << error;
  EXPECT_EQ(token, "0123456789abcdef");
  EXPECT_FALSE(ReadTokenFile(write("short", "0123456789abcde\n", 0600), token, error));
  EXPECT_FALSE(ReadTokenFile(write("world", "0123456789abcdef\n", 0604), token, error));
  EXPECT_NE(error.find("chmod 600"), std::string::npos);
  EXPECT_FALSE(ReadTokenFile(write("group", "0123456789abcdef\n", 0640), token, error));
  EXPECT_FALSE(ReadTokenFile(write("blank", "                \n", 0600), token, error));
  EXPECT_FALSE(ReadTokenFile((dir / "none").string(), token, error));
  EXPECT_FALSE(ReadTokenFile(dir.string(), token, error));  // a folder
}

TEST(ServeHttp, HostNamesTokensAndCookies) {
  using namespace web;
  EXPECT_EQ(HostName("127.0.0.1:8080"), "127.0.0.1");
  EXPECT_EQ(HostName("LocalHost"), "localhost");
  EXPECT_EQ(HostName("[::1]:80"), "::1");
  EXPECT_EQ(HostName("[::1"), "::1");
  EXPECT_EQ(HostName(""), "");
  EXPECT_TRUE(ConstantTimeEqual("secret-secret-16", "secret-secret-16"));
  EXPECT_FALSE(ConstantTimeEqual("secret-secret-16", "secret-secret-1"));
  EXPECT_FALSE(ConstantTimeEqual("secret-secret-16", "secret-secret-17"));
  EXPECT_FALSE(ConstantTimeEqual("", "x"));
  // The lengths are given because the strings hold a zero byte; a comparison that ended there
  // would take both for "a".
  EXPECT_FALSE(ConstantTimeEqual(std::string("a\0b", 3), std::string("a\0c", 3)));
  EXPECT_EQ(CookieValue("a=1; mvmon_token=abc; b=2", "mvmon_token"), "abc");
  // The name has to match as a whole, so the longer mvmon_tokenx before it is passed over.
  EXPECT_EQ(CookieValue("mvmon_tokenx=abc;mvmon_token=def", "mvmon_token"), "def");
  EXPECT_EQ(CookieValue("mvmon_token", "mvmon_token"), "");
  EXPECT_EQ(Hex("\x01\xfe"), "01fe");
}

// The pretty document is the compact one as the JSON library lays it out with two spaces.
TEST(ServeHttp, PrettyStatusIsTheCompactOneLaidOut) {
  // The string under "d" holds a comma, a colon, opening brackets, an escaped quote and a
  // backslash right before its end. A layout that does not follow the escapes would break lines
  // inside it. The empty array and object must stay unbroken.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(
      R"({"a":[],"b":{},"c":[1,{"d":"x,y:{[\"\\"}],"e":null,"f":[[[]]],"g":"\u00e9"})");
  EXPECT_EQ(web::PrettyJson(doc.dump()), doc.dump(2));
}

TEST(ServeHttp, EventClientsLimitAndSlowClients) {
  web::EventStreams streams(2, 100);
  const auto text = [](std::string s) { return std::make_shared<const std::string>(std::move(s)); };
  const auto a = streams.Join({text("wel"), text("come")});
  const auto b = streams.Join({text("welcome")});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(streams.Join({text("welcome")}), nullptr);  // a third is one too many
  char buf[256];
  // Take fills the buffer across message borders: 5 bytes are "wel" and "co", and the rest, "me",
  // waits for the next call.
  EXPECT_EQ(std::string(buf, web::EventStreams::Take(*a, buf, 5)), "welco");
  EXPECT_EQ(std::string(buf, web::EventStreams::Take(*a, buf, sizeof buf)), "me");
  EXPECT_EQ(web::EventStreams::Take(*a, buf, sizeof buf), 0u);
  const auto message = text(std::string(60, 'x'));
  // For b 7 + 60 = 67 bytes now wait, still within 100. The other client is read empty before the
  // second message, so that one drops b alone: 67 + 60 = 127.
  EXPECT_TRUE(streams.Publish(message).empty());
  EXPECT_EQ(web::EventStreams::Take(*a, buf, sizeof buf), 60u);
  const auto dropped = streams.Publish(message);  // b has read nothing: 127 bytes queued
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], b);
  EXPECT_TRUE(b->dropped && b->queue.empty());
  EXPECT_EQ(streams.Clients().size(), 1u);
  // The returned pointer is let go at once, yet this client still counts below: the streams hold
  // their clients themselves.
  EXPECT_NE(streams.Join({text("again")}), nullptr);  // its place is free
  streams.Leave(a.get());
  EXPECT_EQ(streams.Clients().size(), 1u);
}

// One byte changed anywhere (in its low or its high bit), or a length one off, is another token.
TEST(ServeHttp, ATokenDifferingInOneByteOrInLengthIsRefused) {
  using web::ConstantTimeEqual;
  const std::string secret = "s3cret-token-0123456789";
  EXPECT_TRUE(ConstantTimeEqual(secret, std::string(secret)));
  // First, middle and last byte, so neither a comparison that stops early nor one that misses an
  // end would pass.
  for (const std::size_t at : {std::size_t{0}, secret.size() / 2, secret.size() - 1}) {
    for (const int bit : {0x01, 0x80}) {
      std::string other = secret;
      other[at] = static_cast<char>(other[at] ^ bit);
      EXPECT_FALSE(ConstantTimeEqual(other, secret)) << at << " " << bit;
      EXPECT_FALSE(ConstantTimeEqual(secret, other)) << at << " " << bit;
    }
  }
  // Adding '\0' to the secret appends a real zero byte, which a comparison of C strings would not
  // see.
  for (const std::string& other :
       {secret.substr(0, secret.size() - 1), secret + "x", secret + '\0', std::string()}) {
    EXPECT_FALSE(ConstantTimeEqual(other, secret)) << other.size();
    EXPECT_FALSE(ConstantTimeEqual(secret, other)) << other.size();
  }
}

TEST(ServeHttp, QueryValuesArePercentDecodedWithPlusKept) {
  // An empty value means the name is there without one, nullopt that it is missing or its percent
  // code is broken. The first of two equal names counts, the name itself is decoded (%6B is k),
  // and what follows # is not searched.
  const struct {
    const char* target;
    std::optional<std::string> token;
  } cases[] = {
      {"/?token=ab+c/d==", "ab+c/d=="},
      {"/?token=ab%2Bc%2fd%3D%3d", "ab+c/d=="},
      {"/?token=a%20b", "a b"},
      {"/?x=1&token=t&token=u", "t"},
      {"/?to%6Ben=t", "t"},
      {"/?token=t#frag", "t"},
      {"/?token", ""},
      {"/?token=%4", std::nullopt},
      {"/?token=%zz", std::nullopt},
      {"/?tokens=t", std::nullopt},
      {"/#?token=t", std::nullopt},
      {"/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(QueryValue(c.target, "token"), c.token) << c.target;
}

TEST(ServeView, BbsTextsAreEscapedAndRowsMadeOnChange) {
  EXPECT_EQ(HtmlEscaped("<img src=x onerror=\"a('&')\">"),
            "&lt;img src=x onerror=&quot;a(&#39;&amp;&#39;)&quot;&gt;");
  Snapshot s;
  NodeState n;
  n.number = 1;
  n.read = n.onLine = true;
  n.record.statusCode = 3;
  n.status = 3;
  n.callerName = "<b>x</b>\x82";  // CP437 é
  s.nodes.push_back(n);
  const mvinit::Settings settings;
  PageViewBuilder builder(settings);
  EXPECT_EQ(builder.Update(s)["rows"].size(), 1u);
  const auto& view = builder.View();
  // The view keeps the name's tags as they are, with the CP437 byte turned into two UTF-8 bytes
  // and blanks added behind; the escaping shows in what PageHtml returns.
  EXPECT_EQ(view["rows"][0]["cells"][6][0], "<b>x</b>\xC3\xA9          ");
  EXPECT_TRUE(builder.Update(s)["rows"].empty());  // nothing changed
  // Changed speaks of the latest Update: false after one that found nothing new, true after the
  // next, which made a row again.
  EXPECT_FALSE(builder.Changed());
  s.nodes[0].callerName = "Other";
  EXPECT_EQ(builder.Update(s)["rows"].size(), 1u);
  EXPECT_TRUE(builder.Changed());
  s.nodes[0].callerName = "<b>x</b>\x82";
  builder.Update(s);
  const std::string page = PageHtml(view);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;\xC3\xA9"), std::string::npos);
}

}  // namespace
}  // namespace mvmon
