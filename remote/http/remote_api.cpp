#include "remote_api.h"

#include <nlohmann/json.hpp>

#include "bearer_token.h"
#include "command_channel_texts.h"
#include "fnv1a.h"
#include "network_text.h"
#include "page_files.h"
#include "qr_code.h"
#include "qr_svg.h"
#include "quoted_input.h"
#include "routes.h"
#include "schedule.h"
#include "utf8_cut.h"

namespace planora::remote {

namespace {

using Json = nlohmann::ordered_json;

// A device's name as it is kept and shown: this many bytes at most.
constexpr std::size_t kDeviceNameBytes = 64;
// The start of the answer of a --set whose values the window took but could not save.
constexpr std::string_view kNotSavedPrefix = "The window holds the new values, but they are not saved";

// Writes compact JSON. The replace handler puts U+FFFD for bytes that are not UTF-8, where the
// default would throw; device names and relayed texts may hold such bytes.
ApiResponse JsonResponse(int status, const Json& json) {
  ApiResponse response;
  response.status = status;
  response.body = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  return response;
}

ApiResponse Error(int status, std::string_view message) { return JsonResponse(status, {{"error", message}}); }

// A step answered at once, with no relay work.
ApiStep Answered(ApiResponse response) { return {std::move(response), {}}; }

std::string_view StatusMessage(HttpStatus status) {
  switch (status) {
    case HttpStatus::kUnauthorized:
      return "Log in first";
    case HttpStatus::kForbidden:
      return "Not allowed";
    case HttpStatus::kNotFound:
      return "Not found";
    case HttpStatus::kMethodNotAllowed:
      return "Method not allowed";
    case HttpStatus::kTooManyRequests:
      return "Too many failed logins: wait";
    case HttpStatus::kMisdirectedRequest:
      return "This server is not reached by that name";
    case HttpStatus::kOk:
      break;
  }
  return "";
}

std::string WithoutLastLineBreak(std::string text) {
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

bool HoldsLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

// The body of a write as a JSON object; none when it is not one.
std::optional<Json> ObjectBody(std::string_view body) {
  // With exceptions off, malformed text comes back as a discarded value rather than a throw. An
  // array or a bare number parses but is turned away as well.
  Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

// The fields that a remote device may set on `slot`, by their names in the
// JSON and on the command line (which are the same). A run-file slot's file
// is not among them.
bool Settable(int slot, std::string_view field) {
  if (field == "armed") return true;
  if (IsRecordingSlot(slot)) return field == "name" || field == "start" || field == "stop" || field == "channel";
  return field == "time";
}

// A device's name as it offers it, made fit to keep, show and pass on the
// command line: control characters (bidirectional ones too, which would
// show the history line around it out of order) become spaces, and a long
// name is cut at a character's boundary.
std::string DeviceName(std::string offered) {
  std::string name = RefusedAsSpaces(offered);
  if (name.size() > kDeviceNameBytes) {
    name.resize(Utf8CutPoint(name, kDeviceNameBytes));
  }
  return name.empty() ? "device" : name;
}

std::int64_t Milliseconds(Instant instant) { return instant.time_since_epoch().count(); }

// The value of `name` in the query of `target` ("/api/schedule?since=ab12");
// empty when it has none.
std::string_view QueryValue(std::string_view target, std::string_view name) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    // The extra 1 skips the '&'; the minimum covers the last pair, which has none after it.
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    // The '=' must follow the name directly, so "sincere=1" is no match for "since". The first
    // match wins, its value is not percent-decoded, and "since=" looks the same as no value.
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
  }
  return {};
}

// A short tag of a listing's text (FNV-1a, 64 bits, in hex): equal texts,
// equal tags. It tells a poll whether anything changed, nothing more.
std::string ListingTag(std::string_view text) { return Fnv1a64Hex(text); }

}  // namespace

RemoteApi::RemoteApi(WallClock& clock, RandomSource& random, TokenHasher hasher, std::vector<DeviceRecord> devices,
                     ScheduleRelay& relay, std::string pairingBase,
                     std::function<void(const std::vector<DeviceRecord>&)> saveDevices)
    : sessions_(clock, random, std::move(hasher), std::move(devices)),
      pairing_(clock, random),
      login_(clock, random, sessions_, pairing_),
      pace_(clock),
      relay_(relay),
      pairingBase_(std::move(pairingBase)),
      saveDevices_(std::move(saveDevices)),
      savedRevision_(sessions_.DevicesRevision()) {}

std::optional<Session> RemoteApi::SessionOf(const ApiRequest& request, std::string* token) {
  if (!request.authorization) return std::nullopt;
  const std::optional<std::string_view> offered = BearerToken(*request.authorization);
  if (!offered) return std::nullopt;
  std::optional<Session> session = sessions_.Find(*offered);
  // The user's own session serves the PC alone: its token, wherever it
  // went, opens nothing from the home network.
  if (session && session->kind == Session::Kind::kOwner && !IsLoopback(request.peer)) return std::nullopt;
  if (session && token != nullptr) *token = std::string(*offered);
  return session;
}

HttpStatus RemoteApi::StatusBeforeBody(const ApiRequest& request) {
  // Only what the headers tell goes in, since the body has not been read. On a refusal the
  // connection calls Begin() with an empty body, which judges again and words the error.
  const HttpStatus status =
      AccessStatus(request.method, request.target, request.headers, request.local, SessionOf(request));
  SaveDevicesIfChanged();
  return status;
}

ApiStep RemoteApi::Begin(const ApiRequest& request) {
  std::string token;
  const std::optional<Session> session = SessionOf(request, &token);
  ApiStep step = Routed(request, session, token);
  SaveDevicesIfChanged();
  // A phone learns at every answer how long its session now lasts (but
  // for the answer that ended it).
  const bool ended = MatchRoute(request.method, request.target).route == Route::kLogout;
  if (session && session->expires && !ended) {
    std::pair<std::string, std::string> expires{std::string(kExpiresHeader),
                                                std::to_string(Milliseconds(*session->expires))};
    if (step.relayWork) {
      step.relayWork = [work = std::move(step.relayWork), expires = std::move(expires)] {
        ApiResponse response = work();
        response.headers.push_back(expires);
        return response;
      };
    } else {
      step.response.headers.push_back(std::move(expires));
    }
  }
  return step;
}

ApiStep RemoteApi::Routed(const ApiRequest& request, const std::optional<Session>& session, const std::string& token) {
  const HttpStatus status = AccessStatus(request.method, request.target, request.headers, request.local, session);
  ApiStep step;
  ApiResponse& response = step.response;
  const RouteMatch match = MatchRoute(request.method, request.target);
  if (status != HttpStatus::kOk) {
    response = Error(static_cast<int>(status), StatusMessage(status));
  } else if (const auto wait = WriteWait(request, match.route, session); wait > std::chrono::milliseconds(0)) {
    response = Error(429, "Too many changes: wait");
    response.headers.emplace_back("Retry-After", std::to_string((wait.count() + 999) / 1000));
  } else {
    switch (match.route) {
      case Route::kLogin:
        response = Login(request);
        break;
      case Route::kLogout:
        sessions_.End(token);
        response = JsonResponse(200, Json::object());
        break;
      case Route::kSchedule:
        step.relayWork = [this, target = request.target] { return Schedule(target); };
        break;
      case Route::kSetSlot:
        step = SetSlot(request, match.number, *session);
        break;
      case Route::kPair:
        response = Pair();
        break;
      case Route::kDevices:
        response = Devices();
        break;
      case Route::kRevokeDevice:
        response = Revoke(match.number);
        break;
      case Route::kPage:
        response = Page(request.target);
        break;
      case Route::kNotFound:
      case Route::kMethodNotAllowed:
        response = Error(404, StatusMessage(HttpStatus::kNotFound));
        break;
    }
  }
  return step;
}

std::chrono::milliseconds RemoteApi::WriteWait(const ApiRequest& request, Route route,
                                               const std::optional<Session>& session) {
  // A login has no session yet, and its own pause; ending a session is
  // never held back.
  if (!session || !IsWrite(request.method) || route == Route::kLogin || route == Route::kLogout) return {};
  return pace_.Write(session->kind == Session::Kind::kOwner ? 0 : session->deviceId);
}

ApiResponse RemoteApi::Handle(const ApiRequest& request) {
  ApiStep step = Begin(request);
  return step.relayWork ? step.relayWork() : std::move(step.response);
}

ApiResponse RemoteApi::Login(const ApiRequest& request) {
  const std::optional<Json> body = ObjectBody(request.body);
  if (!body || !body->contains("secret") || !(*body)["secret"].is_string()) {
    return Error(400, "The body is {\"secret\": \"...\", \"device\": \"...\"}");
  }
  const auto offered = body->find("device");
  const std::string device =
      DeviceName(offered != body->end() && offered->is_string() ? offered->get<std::string>() : std::string());
  // The address the connection came in on is one of the PC's own: a local
  // program that connects from it is the PC, as loopback is.
  const LoginResult result =
      login_.Login((*body)["secret"].get<std::string>(), device, request.peer, {request.local.address});
  switch (result.outcome) {
    case LoginResult::Outcome::kLoggedIn: {
      const planora::remote::Login& login = *result.login;
      const bool owner = login.session.kind == Session::Kind::kOwner;
      const Json expires = login.session.expires ? Json(Milliseconds(*login.session.expires)) : Json(nullptr);
      return JsonResponse(
          200, {{"token", login.token}, {"owner", owner}, {"device", owner ? "" : device}, {"expires", expires}});
    }
    case LoginResult::Outcome::kWait: {
      ApiResponse response = Error(429, StatusMessage(HttpStatus::kTooManyRequests));
      const auto seconds = (result.retryAfter.count() + 999) / 1000;
      response.headers.emplace_back("Retry-After", std::to_string(seconds));
      return response;
    }
    case LoginResult::Outcome::kPeerShut:
      return JsonResponse(401, {{"error", kPairingShutForPeer}, {"why", "wrongCodesFromHere"}});
    case LoginResult::Outcome::kShutForAll:
      return JsonResponse(401, {{"error", kPairingShutForAll}, {"why", "wrongCodesInAll"}});
    case LoginResult::Outcome::kRefused:
      break;
  }
  return Error(401, "Wrong, used or expired secret");
}

ApiResponse RemoteApi::Schedule(std::string_view target) const {
  const RelayAnswer answer = relay_.Ask({"--list", "--json"});
  if (answer.exitCode != 0) return Error(503, WithoutLastLineBreak(answer.text));
  Json listed = Json::parse(answer.text, nullptr, false);
  // Text that is no JSON object is passed on as it came, with the default status 200 and no tag.
  if (listed.is_discarded() || !listed.is_object()) {
    ApiResponse response;
    response.body = WithoutLastLineBreak(answer.text);
    return response;
  }
  // A page polls every few seconds: while nothing but the clock has
  // changed, it gets the clock alone.
  Json unclocked = listed;
  // The clock must go before the tag is made, or the tag would change with it and no poll would
  // find its listing the same. The "tag" field is added only afterwards, so it is not part of what
  // it sums up.
  unclocked.erase("clock");
  const std::string tag = ListingTag(unclocked.dump(-1, ' ', false, Json::error_handler_t::replace));
  const Json clock = listed.contains("clock") ? listed["clock"] : Json(nullptr);
  // A poll with since=<tag> that still matches gets {"clock", "same"}; a missing or outdated tag
  // gets the full listing with its new tag.
  if (QueryValue(target, "since") == tag) return JsonResponse(200, {{"clock", clock}, {"same", tag}});
  listed["tag"] = tag;
  return JsonResponse(200, listed);
}

ApiResponse RemoteApi::Page(std::string_view target) {
  const std::optional<PageFile> file = FindPageFile(target);
  if (!file) return Error(404, StatusMessage(HttpStatus::kNotFound));
  ApiResponse response;
  response.body = std::string(file->body);
  response.contentType = std::string(file->contentType);
  return response;
}

ApiStep RemoteApi::SetSlot(const ApiRequest& request, int slot, const Session& session) {
  if (!IsSlotNumber(slot)) return Answered(Error(404, "There is no slot " + std::to_string(slot)));
  const std::optional<Json> body = ObjectBody(request.body);
  if (!body || body->empty()) return Answered(Error(400, "The body is an object of the fields to set"));
  // The history names who changed the slot: a device by its number as well
  // as its name, so that none passes for the user's own page.
  std::vector<std::string> args = {"--set", std::to_string(slot), "--from", std::string(kOwnerName)};
  if (session.kind == Session::Kind::kDevice) {
    args = {"--set", std::to_string(slot), "--from", session.deviceName, "--device", std::to_string(session.deviceId)};
  }
  std::optional<std::string> channel;
  for (const auto& [name, value] : body->items()) {
    if (name == "file" && IsActionSlot(slot) && Slot(slot).kind == SlotKind::RunFile) {
      return Answered(Error(403, kRunFileNotSettable));
    }
    if (!Settable(slot, name))
      return Answered(Error(422, "Slot " + std::to_string(slot) + " has no field " + QuotedInput(name)));
    if (name == "armed") {
      if (!value.is_boolean()) return Answered(Error(422, "'armed' is true or false"));
      args.push_back(std::string("armed=") + (value.get<bool>() ? "yes" : "no"));
      continue;
    }
    if (!value.is_string()) return Answered(Error(422, "'" + name + "' is a text"));
    const std::string text = value.get<std::string>();
    if (HoldsLineBreakOrTab(text)) return Answered(Error(422, "'" + name + "' holds a tab or a line break"));
    // A name and a channel become part of a file name and of lines shown.
    if (name == "name" || name == "channel") {
      if (std::optional<std::string> fault = NetworkTextFault(name, text)) return Answered(Error(422, *fault));
    }
    if (std::optional<std::string> why = relay_.Unsendable(name, text)) return Answered(Error(422, *why));
    if (name == "channel") channel = text;
    args.push_back(name + "=" + text);
  }
  return {{},
          [this, slot, args = std::move(args), channel = std::move(channel)] { return RelaySet(slot, args, channel); }};
}

// Relay work: the relay alone.
ApiResponse RemoteApi::RelaySet(int slot, const std::vector<std::string>& args,
                                const std::optional<std::string>& channel) const {
  // What the window holds now: whether it runs, its channel list.
  const RelayAnswer listed = relay_.Ask({"--list", "--json"});
  const Json before = Json::parse(listed.text, nullptr, false);
  if (listed.exitCode != 0 || before.is_discarded()) return Error(503, WithoutLastLineBreak(listed.text));
  if (!listed.fromRunningCopy || !before.value("running", false)) {
    return Error(503, std::string(kNotRunningNoSet));
  }
  if (before.value("loadFailed", false)) return Error(503, before.value("message", std::string()));
  if (channel) {
    const Json& channels = before["channels"];
    if (std::find(channels.begin(), channels.end(), Json(*channel)) == channels.end()) {
      return Error(422, QuotedInput(*channel) + " is not in the channel list");
    }
  }
  const RelayAnswer set = relay_.Ask(args);
  const RelayAnswer after = relay_.Ask({"--list", "--json"});
  const Json now = Json::parse(after.text, nullptr, false);
  Json slotNow = nullptr;
  if (!now.is_discarded() && now.contains("slots") && now["slots"].size() == static_cast<std::size_t>(kSlotCount)) {
    slotNow = now["slots"][static_cast<std::size_t>(slot - 1)];
  }
  if (set.exitCode == 0) return JsonResponse(200, slotNow);
  const std::string message = WithoutLastLineBreak(set.text);
  if (!set.fromRunningCopy) return Error(503, message);
  if (message.starts_with(kNotSavedPrefix)) return JsonResponse(500, {{"error", message}, {"slot", slotNow}});
  return Error(422, message);
}

ApiResponse RemoteApi::Pair() {
  const PairingTicket ticket = pairing_.Open();
  // The secret stands after '#', the part of a URL that a browser keeps to itself, so opening the
  // page does not send it in the request. The QR code holds this same URL.
  const std::string url = pairingBase_ + "/pair#" + ticket.secret;
  return JsonResponse(200, {{"url", url},
                            {"code", ticket.code},
                            {"svg", QrSvg(QrCode::Encode(url))},
                            {"expires", Milliseconds(ticket.expires)}});
}

ApiResponse RemoteApi::Devices() {
  Json devices = Json::array();
  for (const DeviceRecord& device : sessions_.Devices()) {
    devices.push_back({{"id", device.id},
                       {"name", device.name},
                       {"paired", Milliseconds(device.paired)},
                       {"lastUse", Milliseconds(device.lastUse)}});
  }
  return JsonResponse(200, devices);
}

ApiResponse RemoteApi::Revoke(int id) {
  if (!sessions_.Revoke(id)) return Error(404, "There is no device " + std::to_string(id));
  return JsonResponse(200, Json::object());
}

// The saved revision moves only after saveDevices_ has returned. A save that throws leaves the
// list marked as changed, and the next call tries again.
void RemoteApi::SaveDevicesIfChanged() {
  if (sessions_.DevicesRevision() == savedRevision_) return;
  saveDevices_(sessions_.Devices());
  savedRevision_ = sessions_.DevicesRevision();
}

}  // namespace planora::remote
