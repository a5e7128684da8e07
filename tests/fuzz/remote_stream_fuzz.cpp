// A whole byte stream from a phone on the home network into planora-remote's
// request handling, as one connection brings it: Beast's parser with the
// server's limits, the checks before the body, the routes and the JSON of
// the API, the running copy scripted. Pipelined requests are read one after
// another from what is left in the buffer, as the server reads them; the
// first refusal, or a request that does not keep the connection alive, ends
// the stream. The stream arrives in pieces whose size the input sets.
//
// A session's token cannot be guessed, so before the stream the owner logs
// in, the device file holds a paired phone, and a pairing is open. In the
// requests that the API sees (never in the bytes that are parsed),
// "@owner@" and "@device@" stand for the two sessions' tokens, "@secret@"
// and "@code@" for the open pairing's secret and code, and "@owner-secret@"
// for the owner's one-time secret (used already, and never good from a
// phone).
//
// What holds for every stream: no exception leaves the API (the server would
// answer 500), every answer is one well-formed response whose body is JSON (a file of the page aside),
// a refusal before the body ends the connection, and the running copy is
// asked to set a slot only for a write with a session, an Origin and
// "X-Planora: 1", never a run file's name, never an argument that the
// command line's wire would refuse, never a name with a control character.

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "http_exchange.h"
#include "http_server.h"
#include "remote_api.h"
#include "remote_fakes.h"
#include "schedule.h"

namespace planora::fuzz {
namespace {

using namespace planora::remote;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Json = nlohmann::json;
using Args = std::vector<std::string>;

// The connection's bytes: read in pieces of at most `piece` bytes, as TCP
// may hand them over; what is written goes to `written`.
class MemoryStream {
 public:
  MemoryStream(std::string_view bytes, std::size_t piece) : rest_(bytes), piece_(piece) {}

  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers, beast::error_code& error) {
    error = {};
    if (rest_.empty()) {
      error = asio::error::eof;
      return 0;
    }
    const std::size_t count = asio::buffer_copy(buffers, asio::buffer(rest_.data(), std::min(piece_, rest_.size())));
    rest_.remove_prefix(count);
    return count;
  }
  template <typename Buffers>
  std::size_t read_some(const Buffers& buffers) {
    beast::error_code error;
    const std::size_t count = read_some(buffers, error);
    if (error) throw beast::system_error(error);
    return count;
  }
  template <typename Buffers>
  std::size_t write_some(const Buffers& buffers, beast::error_code& error) {
    error = {};
    const std::size_t count = asio::buffer_size(buffers);
    const std::size_t start = written.size();
    written.resize(start + count);
    asio::buffer_copy(asio::buffer(written.data() + start, count), buffers);
    return count;
  }
  template <typename Buffers>
  std::size_t write_some(const Buffers& buffers) {
    beast::error_code error;
    return write_some(buffers, error);
  }

  std::string written;

 private:
  std::string_view rest_;
  std::size_t piece_;
};

bool IsTime(std::string_view text) {
  const auto two = [&](std::size_t at, int limit) {
    return at + 2 <= text.size() && text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9' &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') < limit;
  };
  if (text.size() != 5 && text.size() != 8) return false;
  if (!two(0, 24) || text[2] != ':' || !two(3, 60)) return false;
  return text.size() == 5 || (text[5] == ':' && two(6, 60));
}

// Where the FIELD=VALUE arguments of a --set from the network begin: after
// "--set SLOT --from NAME", and a paired device's "--device N" (the user's
// own page has none).
std::size_t FirstField(const Args& args) {
  if (args.size() <= 5 || args[4] != "--device") return 4;
  PLANORA_FUZZ_CHECK(std::stoi(args[5]) >= 1 && args[5] == std::to_string(std::stoi(args[5])));
  return 6;
}

// The running copy as a script: its window holds the fourteen slots and
// takes a --set whose times read, saving always.
class ScriptedRelay : public ScheduleRelay {
 public:
  ScriptedRelay() {
    for (int slot = 1; slot <= 14; ++slot) {
      const char* kind = IsRecordingSlot(slot) ? "record" : slot == 7 ? "shutdown" : "run";
      listing_["slots"].push_back({{"slot", slot}, {"kind", kind}, {"armed", false}, {"start", "00:00:00"}});
    }
  }

  RelayAnswer Ask(const Args& args) override {
    PLANORA_FUZZ_CHECK(!args.empty());
    if (args.front() == "--list") {
      PLANORA_FUZZ_CHECK(args == (Args{"--list", "--json"}));
      return {0, listing_.dump() + "\n", true};
    }
    CheckSet(args);
    ++sets;
    Json& slot = listing_["slots"][static_cast<std::size_t>(std::stoi(args[1]) - 1)];
    const std::size_t first = FirstField(args);
    for (std::size_t i = first; i < args.size(); ++i) {
      const std::size_t equals = args[i].find('=');
      const std::string field = args[i].substr(0, equals);
      const std::string value = args[i].substr(equals + 1);
      if ((field == "start" || field == "stop" || field == "time") && !IsTime(value)) {
        return {1, QuotedInput(value) + " is not a valid time.\n", true};
      }
    }
    for (std::size_t i = first; i < args.size(); ++i) {
      const std::size_t equals = args[i].find('=');
      slot[args[i].substr(0, equals)] = args[i].substr(equals + 1);
    }
    return {0, args[1] + "\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tRAI1\n", true};
  }

  int sets = 0;

 private:
  // What a --set from the network may carry.
  static void CheckSet(const Args& args) {
    PLANORA_FUZZ_CHECK(args.size() >= 5 && args[0] == "--set" && args[2] == "--from");
    const int slot = std::stoi(args[1]);
    PLANORA_FUZZ_CHECK(slot >= 1 && slot <= 14 && args[1] == std::to_string(slot));
    const std::string& from = args[3];
    PLANORA_FUZZ_CHECK(!from.empty() && from.size() <= 64);
    PLANORA_FUZZ_CHECK(!HoldsNetworkControl(from));
    const std::size_t first = FirstField(args);
    for (std::size_t i = first; i < args.size(); ++i) {
      const std::string& arg = args[i];
      PLANORA_FUZZ_CHECK(arg.find_first_of("\t\r\n") == std::string::npos);
      const std::string field = arg.substr(0, arg.find('='));
      PLANORA_FUZZ_CHECK(arg.find('=') != std::string::npos);
      PLANORA_FUZZ_CHECK(field != "file");
      if (IsRecordingSlot(slot)) {
        PLANORA_FUZZ_CHECK(field == "armed" || field == "name" || field == "start" || field == "stop" ||
                           field == "channel");
      } else {
        PLANORA_FUZZ_CHECK(field == "armed" || field == "time");
      }
      if (field == "channel") PLANORA_FUZZ_CHECK(arg == "channel=RAI1" || arg == "channel=La 7");
      if (field == "name") PLANORA_FUZZ_CHECK(!HoldsNetworkControl(arg));
    }
  }

  Json listing_ = {{"running", true}, {"loadFailed", false}, {"channels", {"RAI1", "La 7"}}, {"slots", Json::array()}};
};

// The session's token out of a login's answer.
std::string LoginToken(const ApiResponse& response) {
  const Json body = Json::parse(response.body, nullptr, false);
  return body.is_object() && body.contains("token") ? body["token"].get<std::string>() : std::string();
}

// The sessions that the stream may use: the owner's, a phone's that the
// device file brought, and an open pairing.
struct Sessions {
  std::string owner;
  std::string device = "a-phone-token-of-the-device-file";
  std::string secret;
  std::string code;
};

const LocalEndpoint kLoopback{IpAddress::V4(127, 0, 0, 1), 8437};
const LocalEndpoint kHomeAddress{IpAddress::V4(192, 168, 1, 20), 8437};
const IpAddress kPhone = IpAddress::V4(192, 168, 1, 50);

// The device file as the program reads it at its start.
std::vector<DeviceRecord> DeviceFile(const Sessions& sessions) {
  const Instant paired = test::FakeWallClock().Now() - std::chrono::days(3);
  return {{1, "living-room phone", test::StandInHash(sessions.device), paired, paired},
          {2, "kitchen tablet", test::StandInHash("a-tablet-token"), paired, paired}};
}

// A write of the owner's page on the PC itself, which must succeed.
ApiResponse OwnersWrite(RemoteApi& api, std::string target, std::string_view body, std::string_view authorization) {
  ApiRequest request;
  request.method = "POST";
  request.target = std::move(target);
  const std::string host = HostText(kLoopback);
  const std::string origin = "http://" + host;
  request.headers = {host, origin, "1", "application/json"};
  if (!authorization.empty()) request.authorization = authorization;
  request.body = body;
  request.peer = kLoopback.address;
  request.local = kLoopback;
  ApiResponse response = api.Handle(request);
  PLANORA_FUZZ_CHECK(response.status == 200);
  return response;
}

// The owner logs in; a pairing is opened only for a stream that names it
// (drawing its QR code takes most of a run).
void Prepare(RemoteApi& api, Sessions& sessions, std::string_view bytes) {
  sessions.owner = LoginToken(OwnersWrite(api, "/api/session", Json{{"secret", api.OwnerSecret()}}.dump(), ""));
  if (bytes.find("@secret@") == std::string_view::npos && bytes.find("@code@") == std::string_view::npos) return;
  const Json ticket = Json::parse(OwnersWrite(api, "/api/pairing", "{}", "Bearer " + sessions.owner).body);
  const std::string url = ticket["url"];
  sessions.secret = url.substr(url.find('#') + 1);
  sessions.code = ticket["code"];
}

std::string Substituted(std::string_view text, const Sessions& sessions, const std::string& ownerSecret) {
  std::string out(text);
  const std::pair<std::string_view, const std::string*> markers[] = {{"@owner-secret@", &ownerSecret},
                                                                     {"@owner@", &sessions.owner},
                                                                     {"@device@", &sessions.device},
                                                                     {"@secret@", &sessions.secret},
                                                                     {"@code@", &sessions.code}};
  for (const auto& [marker, value] : markers) {
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + value->size())) {
      out.replace(at, marker.size(), *value);
    }
  }
  return out;
}

// The answer as it goes on the wire: one header section, then exactly the
// body that Content-Length announces.
void CheckWritten(const HttpResponse& response, bool head) {
  MemoryStream out({}, 1);
  beast::error_code error;
  http::write(out, const_cast<HttpResponse&>(response), error);
  PLANORA_FUZZ_CHECK(!error);
  const std::size_t end = out.written.find("\r\n\r\n");
  PLANORA_FUZZ_CHECK(end != std::string::npos);
  const std::string_view headers = std::string_view(out.written).substr(0, end + 2);
  for (std::size_t at = headers.find('\n'); at != std::string_view::npos; at = headers.find('\n', at + 1)) {
    PLANORA_FUZZ_CHECK(at > 0 && headers[at - 1] == '\r');
  }
  PLANORA_FUZZ_CHECK(headers.find('\0') == std::string_view::npos);
  const std::size_t bodyBytes = out.written.size() - end - 4;
  PLANORA_FUZZ_CHECK(head ? bodyBytes == 0 : bodyBytes == response.body().size());
}

void CheckAnswer(const ApiResponse& answer) {
  // 500 is the answer to an exception or a save that failed: neither comes
  // from this script.
  PLANORA_FUZZ_CHECK(answer.status >= 200 && answer.status <= 599 && answer.status != 500);
  // The API's answers are JSON; the page's files are served as themselves.
  const bool json = answer.contentType.starts_with("application/json");
  PLANORA_FUZZ_CHECK(json || answer.status == 200);
  if (json && !answer.body.empty()) PLANORA_FUZZ_CHECK(!Json::parse(answer.body, nullptr, false).is_discarded());
  for (const auto& [name, value] : answer.headers) {
    PLANORA_FUZZ_CHECK(name == kExpiresHeader || name == "Retry-After");
    PLANORA_FUZZ_CHECK(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora::fuzz;
  using namespace planora::remote;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  test::FakeWallClock clock;
  test::SequenceRandom random;
  ScriptedRelay relay;
  Sessions sessions;
  RemoteApi api(clock, random, test::StandInHash, DeviceFile(sessions), relay, "http://192.168.1.20:8437",
                [](const std::vector<DeviceRecord>&) {});
  Prepare(api, sessions, bytes);

  // As the server's connection reads: one buffer, a parser a request.
  MemoryStream stream(bytes, 1 + size % 97);
  beast::flat_buffer buffer{kHeaderBytesLimit};
  HttpResponse response;
  for (int count = 0; count < 64; ++count) {
    // Each request a while after the one before, so that a pairing expires
    // within a stream.
    clock.Advance(std::chrono::seconds(15));
    HttpRequestParser parser;
    LimitRequest(parser);
    beast::error_code error;
    http::read_header(stream, buffer, parser, error);
    const auto refuse = [&](const Refusal& refusal) {
      const bool head = parser.is_header_done() && parser.get().method() == http::verb::head;
      FillResponse(response, {refusal.status, ErrorBody(refusal.message), {}}, false, head);
      CheckWritten(response, head);
    };
    if (error) {
      if (const auto refusal = RefusalOfHeaderRead(error)) refuse(*refusal);
      break;
    }
    if (const auto refusal = RefusalOfHeaders(parser)) {
      refuse(*refusal);
      break;
    }
    const bool head = parser.get().method() == http::verb::head;
    const int setsBefore = relay.sets;
    ApiRequest before = ApiRequestOf(parser, "", kPhone, kHomeAddress);
    std::string authorization;
    if (before.authorization) {
      authorization = Substituted(*before.authorization, sessions, api.OwnerSecret());
      before.authorization = authorization;
    }
    if (api.StatusBeforeBody(before) != HttpStatus::kOk) {
      const ApiResponse answer = api.Handle(before);
      PLANORA_FUZZ_CHECK(answer.status >= 400);
      CheckAnswer(answer);
      FillResponse(response, answer, false, head);
      CheckWritten(response, head);
      break;
    }
    http::read(stream, buffer, parser, error);
    if (error) {
      if (const auto refusal = RefusalOfBodyRead(error)) refuse(*refusal);
      break;
    }
    const std::string body = Substituted(parser.get().body(), sessions, api.OwnerSecret());
    ApiRequest request = ApiRequestOf(parser, body, kPhone, kHomeAddress);
    request.authorization = before.authorization;
    const ApiResponse answer = api.Handle(request);
    CheckAnswer(answer);
    if (relay.sets != setsBefore) {
      // Only our page's writes, with a session, reach the running copy.
      PLANORA_FUZZ_CHECK(request.method == "PUT" && request.authorization && request.headers.origin);
      PLANORA_FUZZ_CHECK(request.headers.planoraMark == "1");
    }
    // A phone never logs in as the owner.
    if (request.target.starts_with("/api/session") && answer.status == 200 && request.method == "POST") {
      PLANORA_FUZZ_CHECK(Json::parse(answer.body).value("owner", true) == false);
    }
    const bool keepAlive = parser.get().keep_alive();
    FillResponse(response, answer, keepAlive, head);
    CheckWritten(response, head);
    if (!keepAlive) break;
  }
  return 0;
}
