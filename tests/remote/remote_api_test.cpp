// planora-remote's routes without a network: what reaches the running copy
// (the command line's arguments), how its answers become statuses, and the
// devices saved whenever they change.
#include "remote_api.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "remote_fakes.h"

namespace planora::remote {
namespace {

using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The running copy as a script: --list --json answers `listing`; --set
// answers `setAnswer`. Every request is kept. A text with "\u0100" is one
// that cannot reach it.
class ScriptedRelay : public ScheduleRelay {
 public:
  RelayAnswer Ask(const Args& args) override {
    asked.push_back(args);
    if (args.front() == "--list") return {0, listing.dump() + "\n", running};
    return setAnswer;
  }

  // As planora.exe's code page would: "\u0100" (A with a macron) cannot reach it.
  std::optional<std::string> Unsendable(std::string_view field, std::string_view text) override {
    if (text.find("\xC4\x80") == std::string_view::npos) return std::nullopt;
    return "'" + std::string(field) + "' cannot reach planora";
  }

  Json listing = {{"running", true}, {"loadFailed", false}, {"channels", {"RAI1", "La 7"}}, {"slots", Json::array()}};
  bool running = true;
  RelayAnswer setAnswer{0, "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n", true};
  std::vector<Args> asked;
};

class RemoteApiTest : public ::testing::Test {
 protected:
  RemoteApiTest() {
    for (int slot = 1; slot <= 14; ++slot) relay.listing["slots"].push_back({{"slot", slot}, {"armed", false}});
  }

  ApiRequest Request(std::string method, std::string target, std::string_view body = "{}") {
    ApiRequest request;
    request.method = std::move(method);
    request.target = std::move(target);
    request.headers.host = host;
    if (request.method != "GET") {
      request.headers.origin = origin;
      request.headers.planoraMark = "1";
      request.headers.contentType = "application/json";
    }
    if (!token.empty()) {
      authorization = "Bearer " + token;
      request.authorization = authorization;
    }
    request.body = body;
    request.peer = *ParseIpAddress("127.0.0.1");
    request.local = {*ParseIpAddress("127.0.0.1"), 8437};
    return request;
  }

  // Logs in with `secret` and keeps the session's token.
  ApiResponse LogIn(const std::string& secret) {
    token.clear();
    const std::string body = Json{{"secret", secret}, {"device", "phone"}}.dump();
    ApiResponse response = api.Handle(Request("POST", "/api/session", body));
    if (response.status == 200) token = Json::parse(response.body)["token"];
    return response;
  }

  // A header of `response`; empty when it has none.
  static std::string Header(const ApiResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
      if (key == name) return value;
    }
    return {};
  }

  // Pairs a phone from the owner's session: its token.
  std::string PairPhone() {
    const Json ticket = Json::parse(api.Handle(Request("POST", "/api/pairing")).body);
    const std::string url = ticket["url"];
    EXPECT_EQ(LogIn(url.substr(url.find('#') + 1)).status, 200);
    return token;
  }

  test::FakeWallClock clock;
  test::SequenceRandom random;
  ScriptedRelay relay;
  std::vector<std::vector<DeviceRecord>> saved;
  RemoteApi api{clock,
                random,
                test::StandInHash,
                {},
                relay,
                "http://192.168.1.20:8437",
                [this](const std::vector<DeviceRecord>& devices) { saved.push_back(devices); }};
  std::string host = "127.0.0.1:8437";
  std::string origin = "http://127.0.0.1:8437";
  std::string token;
  std::string authorization;  // what Request() points at
};

TEST_F(RemoteApiTest, ASlotsFieldsGoToTheRunningCopyAsTheCommandLinesSet) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  relay.listing["slots"][2] = {{"slot", 3}, {"armed", true}, {"name", "film"}};
  const std::string body = R"({"armed": true, "name": "film", "start": "21:30", "stop": "23:00", "channel": "RAI1"})";
  const ApiResponse response = api.Handle(Request("PUT", "/api/slots/3", body));
  EXPECT_EQ(response.status, 200) << response.body;
  EXPECT_EQ(Json::parse(response.body), (Json{{"slot", 3}, {"armed", true}, {"name", "film"}}));
  ASSERT_EQ(relay.asked.size(), 3U);
  EXPECT_EQ(relay.asked[1], (Args{"--set", "3", "--from", "this PC", "armed=yes", "name=film", "start=21:30",
                                  "stop=23:00", "channel=RAI1"}));
  EXPECT_EQ(relay.asked[2], (Args{"--list", "--json"}));
}

TEST_F(RemoteApiTest, RefusalsAskTheRunningCopyToSetNothing) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  struct Case {
    std::string target;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"/api/slots/8", R"({"file": "/bin/sh"})", 403},
      {"/api/slots/10", R"({"armed": true, "file": "x.bat"})", 403},
      {"/api/slots/7", R"({"file": "x"})", 422},  // the shut-down slot has none
      {"/api/slots/3", R"({"time": "01:00"})", 422},
      {"/api/slots/7", R"({"name": "x"})", 422},
      {"/api/slots/3", R"({"armed": 1})", 422},
      {"/api/slots/3", R"({"start": 2130})", 422},
      {"/api/slots/3", R"({"name": "a\tb"})", 422},
      {"/api/slots/3", R"({"name": "a\u0000b"})", 422},
      {"/api/slots/3", R"({"armed": true, "name": "\u001b[2Jfilm"})", 422},
      {"/api/slots/3", R"({"name": "film\u007f"})", 422},
      {"/api/slots/3", R"({"name": "film\u0085"})", 422},
      {"/api/slots/11", R"({"name": "\u202egpm.exe"})", 422},
      {"/api/slots/3", R"({"channel": "RAI1\u200f"})", 422},
      {"/api/slots/3", R"({"channel": "Nowhere"})", 422},
      {"/api/slots/3", R"({"armed": true, "name": "\u0100 film"})", 422},
      {"/api/slots/12", R"({"channel": "RAI\u0100"})", 422},
      {"/api/slots/3", R"([1])", 400},
      {"/api/slots/3", R"({})", 400},
      {"/api/slots/15", R"({"armed": true})", 404},
  };
  for (const Case& c : cases) {
    clock.Advance(std::chrono::seconds(1));  // within the pace of writes
    const ApiResponse response = api.Handle(Request("PUT", c.target, c.body));
    EXPECT_EQ(response.status, c.status) << c.target << " " << c.body << ": " << response.body;
  }
  for (const Args& args : relay.asked) EXPECT_EQ(args.front(), "--list") << args.front();
  clock.Advance(std::chrono::seconds(1));
  const ApiResponse unheld = api.Handle(Request("PUT", "/api/slots/3", R"({"name": "\u0100"})"));
  EXPECT_EQ(Json::parse(unheld.body), (Json{{"error", "'name' cannot reach planora"}}));
  const ApiResponse control = api.Handle(Request("PUT", "/api/slots/3", R"({"channel": "RAI\u20661"})"));
  EXPECT_EQ(Json::parse(control.body), (Json{{"error", "'channel' holds a control character"}}));
  const ApiResponse field = api.Handle(Request("PUT", "/api/slots/3", R"({"na\u0000me": "x"})"));
  EXPECT_EQ(Json::parse(field.body), (Json{{"error", "Slot 3 has no field 'na\\x00me'"}}));
}

TEST_F(RemoteApiTest, TheRunningCopysRefusalsBecomeStatuses) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  const auto put = [&] { return api.Handle(Request("PUT", "/api/slots/3", R"({"start": "25:00"})")); };
  relay.setAnswer = {1, "'25:00' is not a valid time.\n", true};
  ApiResponse response = put();
  EXPECT_EQ(response.status, 422);
  EXPECT_EQ(Json::parse(response.body), (Json{{"error", "'25:00' is not a valid time."}}));

  relay.setAnswer = {1, "The window holds the new values, but they are not saved: Disk full.\n", true};
  response = put();
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(Json::parse(response.body)["slot"]["slot"], 3);

  relay.listing["loadFailed"] = true;
  relay.listing["message"] = "The window's last load of the schedule failed";
  EXPECT_EQ(put().status, 503);

  relay.running = false;
  relay.listing["running"] = false;
  const std::size_t before = relay.asked.size();
  response = put();
  EXPECT_EQ(response.status, 503);
  EXPECT_EQ(Json::parse(response.body)["error"], "planora is not running: nothing is set");
  EXPECT_EQ(relay.asked.size(), before + 1);  // the listing, no --set
  // Reads still come, from the store.
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 200);
}

// Only the schedule's routes wait on the running planora: they come back as
// work that asks nothing until it runs, and carries its own copy of the
// request (the HTTP binding's buffers are gone by then). The rest, and
// every refusal, is answered at once.
TEST_F(RemoteApiTest, OnlyTheSchedulesRoutesAreLeftToTheRelay) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  std::string body = R"({"armed": true, "name": "film"})";
  ApiStep set = api.Begin(Request("PUT", "/api/slots/3", body));
  ApiStep read = api.Begin(Request("GET", "/api/schedule"));
  ASSERT_TRUE(set.relayWork);
  ASSERT_TRUE(read.relayWork);
  EXPECT_TRUE(relay.asked.empty());
  body.assign(body.size(), 'x');
  EXPECT_EQ(set.relayWork().status, 200);
  ASSERT_EQ(relay.asked.size(), 3U);
  EXPECT_EQ(relay.asked[1], (Args{"--set", "3", "--from", "this PC", "armed=yes", "name=film"}));
  EXPECT_EQ(read.relayWork().status, 200);
  EXPECT_EQ(relay.asked.size(), 4U);

  const struct {
    std::string method;
    std::string target;
    std::string body;
    int status;
  } answered[] = {
      {"GET", "/api/devices", "", 200},
      {"POST", "/api/pairing", "{}", 200},
      {"POST", "/api/session", R"({"secret": "wrong"})", 401},
      {"PUT", "/api/slots/3", R"({"armed": 1})", 422},
      {"PUT", "/api/slots/9", R"({"file": "/bin/sh"})", 403},
      {"GET", "/api/nothing", "", 404},
  };
  for (const auto& c : answered) {
    const ApiStep step = api.Begin(Request(c.method, c.target, c.body));
    EXPECT_FALSE(step.relayWork) << c.target;
    EXPECT_EQ(step.response.status, c.status) << c.target << ": " << step.response.body;
  }
  token.clear();
  const ApiStep unknown = api.Begin(Request("GET", "/api/schedule"));
  EXPECT_FALSE(unknown.relayWork);
  EXPECT_EQ(unknown.response.status, 401);
  EXPECT_EQ(relay.asked.size(), 4U);
}

// The login answers the token, which every request then carries as
// "Authorization: Bearer"; no cookie is set, so none is there for the
// browser to send to another port of the same address.
TEST_F(RemoteApiTest, TheLoginAnswersATokenThatTheAuthorizationHeaderCarries) {
  const ApiResponse login = LogIn(api.OwnerSecret());
  ASSERT_EQ(login.status, 200);
  const Json body = Json::parse(login.body);
  EXPECT_EQ(body["token"].get<std::string>().size(), 43U);
  EXPECT_EQ(body["owner"], true);
  EXPECT_EQ(body["device"], "");
  EXPECT_TRUE(body["expires"].is_null());  // while the server runs
  EXPECT_TRUE(Header(login, "Set-Cookie").empty());

  const std::string owner = token;
  const struct {
    std::string header;
    int status;
  } cases[] = {
      {"Bearer " + owner, 200},
      {"bearer  " + owner + " ", 200},
      {"BEARER\t" + owner, 200},
      {owner, 401},
      {"Basic " + owner, 401},
      {"Bearer", 401},
      {"Bearer " + owner + " extra", 401},
      {"Bearer " + owner.substr(1), 401},
      {"planora_session=" + owner, 401},
  };
  for (const auto& c : cases) {
    ApiRequest request = Request("GET", "/api/devices");
    request.authorization = c.header;
    EXPECT_EQ(api.Handle(request).status, c.status) << c.header;
  }
}

// The owner's token from a peer on the home network opens nothing, not even
// the schedule: wherever it went, it serves the PC alone.
TEST_F(RemoteApiTest, TheOwnersTokenServesThePcAlone) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  const std::string owner = token;
  const std::string phone = PairPhone();
  // A GET of `target` with `withToken` from `peer`, arrived on `local`.
  const auto status = [&](const std::string& withToken, const std::string& peer, const std::string& local,
                          const std::string& target) {
    token = withToken;
    host = (local.find(':') == std::string::npos ? local : "[" + local + "]") + ":8437";
    ApiRequest request = Request("GET", target);
    request.peer = *ParseIpAddress(peer);
    request.local = {*ParseIpAddress(local), 8437};
    return api.Handle(request).status;
  };
  for (const std::string peer : {"192.168.1.30", "::ffff:192.168.1.30", "192.168.1.20", "10.0.0.7"}) {
    EXPECT_EQ(status(owner, peer, "192.168.1.20", "/api/schedule"), 401) << peer;
    EXPECT_EQ(status(owner, peer, "192.168.1.20", "/api/devices"), 401) << peer;
    EXPECT_EQ(status(phone, peer, "192.168.1.20", "/api/schedule"), 200) << peer;
  }
  EXPECT_EQ(status(owner, "fd00::31", "fd00::20", "/api/schedule"), 401);
  for (const std::string peer : {"127.0.0.1", "127.3.2.1", "::ffff:127.0.0.1"}) {
    EXPECT_EQ(status(owner, peer, "127.0.0.1", "/api/devices"), 200) << peer;
  }
  EXPECT_EQ(status(owner, "::1", "::1", "/api/devices"), 200);
}

// A phone's session lasts 30 days from its last use: each use renews it,
// and each answer says until when.
TEST_F(RemoteApiTest, APhonesAnswersCarryItsRenewedExpiry) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  const std::string owner = token;
  const Json ticket = Json::parse(api.Handle(Request("POST", "/api/pairing")).body);
  const std::string url = ticket["url"];
  const ApiResponse paired = LogIn(url.substr(url.find('#') + 1));
  ASSERT_EQ(paired.status, 200);
  const std::string phone = token;
  const auto expiry = [&] { return (clock.Now() + kDeviceSessionLifetime).time_since_epoch().count(); };
  EXPECT_EQ(Json::parse(paired.body)["expires"], expiry());
  for (int month = 0; month < 3; ++month) {
    clock.Advance(kDeviceSessionLifetime - std::chrono::days(1));
    const ApiResponse read = api.Handle(Request("GET", "/api/schedule"));
    ASSERT_EQ(read.status, 200) << month;
    EXPECT_EQ(Header(read, kExpiresHeader), std::to_string(expiry())) << month;
  }
  const ApiResponse refused = api.Handle(Request("PUT", "/api/slots/99", R"({"armed": true})"));
  EXPECT_EQ(Header(refused, kExpiresHeader), std::to_string(expiry()));
  token = owner;
  EXPECT_TRUE(Header(api.Handle(Request("GET", "/api/devices")), kExpiresHeader).empty());
  // Unused for 30 days: gone.
  clock.Advance(kDeviceSessionLifetime);
  token = phone;
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 401);
}

TEST_F(RemoteApiTest, PairingRevokingAndTheDeviceFile) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  const std::string owner = token;
  const ApiResponse pairing = api.Handle(Request("POST", "/api/pairing"));
  ASSERT_EQ(pairing.status, 200);
  const Json ticket = Json::parse(pairing.body);
  EXPECT_TRUE(ticket["url"].get<std::string>().starts_with("http://192.168.1.20:8437/pair#"));
  EXPECT_EQ(ticket["code"].get<std::string>().size(), 8U);
  EXPECT_EQ(ticket["expires"], (clock.Now() + kPairingLifetime).time_since_epoch().count());
  EXPECT_TRUE(saved.empty());

  const std::string secret = ticket["url"].get<std::string>().substr(ticket["url"].get<std::string>().find('#') + 1);
  ASSERT_EQ(LogIn(secret).status, 200);
  const std::string phone = token;
  ASSERT_EQ(saved.size(), 1U);
  EXPECT_EQ(saved.back()[0].name, "phone");
  EXPECT_EQ(LogIn(secret).status, 401);  // single use

  token = phone;
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 200);
  EXPECT_EQ(api.Handle(Request("POST", "/api/pairing")).status, 403);
  token = owner;
  const ApiResponse devices = api.Handle(Request("GET", "/api/devices"));
  ASSERT_EQ(devices.status, 200);
  const int id = Json::parse(devices.body)[0]["id"];
  EXPECT_EQ(api.Handle(Request("DELETE", "/api/devices/" + std::to_string(id))).status, 200);
  EXPECT_TRUE(saved.back().empty());
  EXPECT_EQ(api.Handle(Request("DELETE", "/api/devices/" + std::to_string(id))).status, 404);
  token = phone;
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 401);

  // Logging out ends the owner's session.
  token = owner;
  EXPECT_EQ(api.Handle(Request("DELETE", "/api/session")).status, 200);
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 401);
}

// The Retry-After of a refusal, among the answer's other headers.
std::string RetryAfter(const ApiResponse& response) {
  for (const auto& [name, value] : response.headers) {
    if (name == "Retry-After") return value;
  }
  return "(none)";
}

TEST_F(RemoteApiTest, AWriteOfAPhoneNamesItsNumberAndWritesArePacedPerSession) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  const std::string owner = token;
  const Json ticket = Json::parse(api.Handle(Request("POST", "/api/pairing")).body);
  ASSERT_EQ(LogIn(ticket["code"]).status, 200);
  const std::string phone = token;
  clock.Advance(std::chrono::seconds(1));

  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/3", R"({"armed": true})")).status, 200);
  ASSERT_EQ(relay.asked.size(), 3U);
  EXPECT_EQ(relay.asked[1], (Args{"--set", "3", "--from", "phone", "--device", "1", "armed=yes"}));
  // Every write counts, one refused before it reaches planora included.
  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/3", R"({"armed": 1})")).status, 422);
  relay.setAnswer = {1, "'25:00' is not a valid time.\n", true};
  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/3", R"({"start": "25:00"})")).status, 422);
  relay.setAnswer = {0, "", true};
  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/3", R"({"armed": true})")).status, 200);
  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/3", R"({"armed": true})")).status, 200);
  const std::size_t asked = relay.asked.size();
  clock.Advance(std::chrono::milliseconds(400));
  const ApiStep sixth = api.Begin(Request("PUT", "/api/slots/3", R"({"armed": true})"));
  EXPECT_FALSE(sixth.relayWork);
  EXPECT_EQ(sixth.response.status, 429);
  EXPECT_EQ(Json::parse(sixth.response.body)["error"], "Too many changes: wait");
  EXPECT_EQ(RetryAfter(sixth.response), "1");
  EXPECT_EQ(relay.asked.size(), asked);
  // Reads go on; so do the owner's writes, and the phone's own logout.
  EXPECT_EQ(api.Handle(Request("GET", "/api/schedule")).status, 200);
  token = owner;
  EXPECT_EQ(api.Handle(Request("PUT", "/api/slots/4", R"({"armed": true})")).status, 200);
  token = phone;

  // A second on, five more; at four a second the minute's 120 run out first.
  clock.Advance(std::chrono::milliseconds(600));
  int accepted = 5;
  while (api.Handle(Request("PUT", "/api/slots/3", R"({"armed": true})")).status == 200) {
    ++accepted;
    clock.Advance(std::chrono::milliseconds(250));
  }
  EXPECT_EQ(accepted, 120);
  const ApiResponse full = api.Handle(Request("PUT", "/api/slots/3", R"({"armed": true})"));
  EXPECT_EQ(full.status, 429);
  // The first of the minute was 1 s after login; now is 1 s + 1 s + 114 x 0.25 s.
  EXPECT_EQ(RetryAfter(full), "31");
  EXPECT_EQ(api.Handle(Request("DELETE", "/api/session")).status, 200);
}

// A poll that names the tag of what it has gets the clock alone until
// something besides the clock changes.
TEST_F(RemoteApiTest, APollGetsTheClockAloneWhileNothingElseChanged) {
  ASSERT_EQ(LogIn(api.OwnerSecret()).status, 200);
  relay.listing["clock"] = "2026-12-14 21:29:05";
  const Json full = Json::parse(api.Handle(Request("GET", "/api/schedule")).body);
  const std::string tag = full["tag"];
  EXPECT_EQ(tag.size(), 16U);
  EXPECT_EQ(full["slots"], relay.listing["slots"]);

  relay.listing["clock"] = "2026-12-14 21:29:15";
  for (const std::string& target : Args{"/api/schedule?since=" + tag, "/api/schedule?x=1&since=" + tag}) {
    const ApiResponse same = api.Handle(Request("GET", target));
    EXPECT_EQ(same.status, 200);
    EXPECT_EQ(Json::parse(same.body), (Json{{"clock", "2026-12-14 21:29:15"}, {"same", tag}})) << target;
  }
  // Any other tag, or none, gets the whole listing.
  for (const std::string& target : Args{"/api/schedule?since=0123456789abcdef",
                                        "/api/schedule?since=", "/api/schedule?nosince=" + tag, "/api/schedule"}) {
    EXPECT_EQ(Json::parse(api.Handle(Request("GET", target)).body)["tag"], tag) << target;
  }
  relay.listing["slots"][2]["armed"] = true;
  const Json changed = Json::parse(api.Handle(Request("GET", "/api/schedule?since=" + tag)).body);
  EXPECT_NE(changed["tag"], tag);
  EXPECT_EQ(changed["slots"][2]["armed"], true);
}

// The page needs no session (it shows the pairing to a browser without one)
// and comes with its own type; the API's JSON keeps its own.
TEST_F(RemoteApiTest, ThePageIsServedToAnyoneWithItsType) {
  struct Case {
    std::string target;
    int status;
    std::string type;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/pair", 200, "text/html; charset=utf-8"},
      {"/phone.js", 200, "text/javascript; charset=utf-8"},
      {"/phone.css", 200, "text/css; charset=utf-8"},
      {"/nothing.png", 404, "application/json; charset=utf-8"},
      {"/api/schedule", 401, "application/json; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const ApiResponse response = api.Handle(Request("GET", c.target));
    EXPECT_EQ(response.status, c.status) << c.target;
    EXPECT_EQ(response.contentType, c.type) << c.target;
  }
  // The Host check comes first for the page too.
  host = "planora.example:8437";
  EXPECT_EQ(api.Handle(Request("GET", "/")).status, 421);
}

}  // namespace
}  // namespace planora::remote
