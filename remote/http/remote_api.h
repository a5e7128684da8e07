#pragma once
// planora-remote's JSON interface, free of any network: a request as the
// HTTP binding read it (with the peer's and the local address from the
// socket) in, the response out. The checks of remote/core come first (Host,
// Origin, the session, the owner's routes); then the route runs, relaying
// the schedule's reads and writes to the running planora.
//
//   POST   /api/session      {"secret": "...", "device": "living-room phone"}:
//                            {"token", "owner", "device", "expires"}
//   DELETE /api/session      ends it
//   every other /api/ request carries "Authorization: Bearer <token>" (a
//   Cookie header is never read); a phone's answers carry its session's
//   renewed expiry in "X-Planora-Expires" (milliseconds since 1970)
//   GET    /api/schedule     planora --list --json, with "tag": what it says but the clock;
//   GET    /api/schedule?since=<tag>  just {"clock", "same": tag} while the tag holds (a poll's answer)
//   PUT    /api/slots/<n>    {"armed": true, "name": "film", "start": "21:30", ...}: the slot as it now stands
//                             (every session's writes: kWritesPerSecond, kWritesPerMinute; 429 with Retry-After beyond)
//   POST   /api/pairing      the owner's: {"url", "code", "svg", "expires"}
//   GET    /api/devices      the owner's: [{"id", "name", "paired", "lastUse"}]
//   DELETE /api/devices/<id> the owner's
//   GET    /, /pair, /phone.js, ... the phone page (page_files.h)
//
// A refusal is {"error": "<why>"} with its status.
//
// The schedule's routes wait on the running planora, seconds long when it
// hangs; everything else is answered from memory. So that one hung planora
// never stalls the other clients, Begin() answers what it can at once and
// hands back the rest as relay work, which touches the relay alone and may
// run on a thread of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host_and_origin.h"
#include "ip_address.h"
#include "login_desk.h"
#include "pairing_desk.h"
#include "routes.h"
#include "schedule_relay.h"
#include "session_book.h"
#include "write_pace.h"

namespace planora::remote {

struct ApiRequest {
  std::string method;
  std::string target;
  RequestHeaders headers;
  std::optional<std::string_view> authorization;
  std::string_view body;
  IpAddress peer;
  LocalEndpoint local;
};

struct ApiResponse {
  int status = 200;
  std::string body;                                          // JSON or a file of the page, empty for none
  std::vector<std::pair<std::string, std::string>> headers;  // beyond those that every response carries
  std::string contentType = "application/json; charset=utf-8";
};

// What a request comes to on the thread that holds the sessions: its
// response, or the work that makes it by asking the running planora.
struct ApiStep {
  ApiResponse response;                    // when `relayWork` is empty
  std::function<ApiResponse()> relayWork;  // uses the relay and nothing else of the RemoteApi
};

// The message with which a write of a run-file slot's file is refused: a
// paired phone must never choose what the PC runs.
inline constexpr std::string_view kRunFileNotSettable = "A run file is not set from the network";

// Why a login with a pairing's code is refused without a look at the code:
// the pairing is closed for this peer, or for everyone. The answer's "why"
// ("wrongCodesFromHere", "wrongCodesInAll") lets the page say it in its own words.
inline constexpr std::string_view kPairingShutForPeer =
    "Too many wrong codes from this device: ask for a new pairing on the PC";
inline constexpr std::string_view kPairingShutForAll =
    "The pairing was closed after 100 wrong codes from the network: ask for a new pairing on the PC";
static_assert(kPairingWrongCodesInAll == 100, "kPairingShutForAll names the count");

// Who the history names for a change from the user's own page on the PC.
inline constexpr std::string_view kOwnerName = "this PC";

// The header of a phone's every answer that tells when its session ends
// unless it is used again.
inline constexpr std::string_view kExpiresHeader = "X-Planora-Expires";

class RemoteApi {
 public:
  // `pairingBase` is "http://<address>:<port>", the start of a pairing's URL.
  // `saveDevices` runs whenever the paired devices change (it writes the
  // device file; a failure throws and the request answers 500).
  RemoteApi(WallClock& clock, RandomSource& random, TokenHasher hasher, std::vector<DeviceRecord> devices,
            ScheduleRelay& relay, std::string pairingBase,
            std::function<void(const std::vector<DeviceRecord>&)> saveDevices);

  // Where a pairing's URL begins, once the server knows its port.
  void SetPairingBase(std::string pairingBase) { pairingBase_ = std::move(pairingBase); }

  // The one-time secret of the owner's line "http://127.0.0.1:<port>/#<secret>".
  std::string OwnerSecret() { return login_.OwnerSecret(); }
  // A new one in its place, for `planora-remote --login`: safe on any thread.
  std::string FreshOwnerSecret() { return login_.FreshOwnerSecret(); }

  // The status that a request gets before its body is read: kOk when it may
  // go on. A refusal here closes the connection.
  HttpStatus StatusBeforeBody(const ApiRequest& request);

  // The checks, the sessions and the owner's routes; the schedule's routes
  // as relay work. The request's texts are copied into the work.
  ApiStep Begin(const ApiRequest& request);

  // Begin(), its relay work (if any) run here and now.
  ApiResponse Handle(const ApiRequest& request);

 private:
  std::optional<Session> SessionOf(const ApiRequest& request, std::string* token = nullptr);
  // Zero when the write may go on (and is counted); else the session's wait.
  std::chrono::milliseconds WriteWait(const ApiRequest& request, Route route, const std::optional<Session>& session);
  ApiStep Routed(const ApiRequest& request, const std::optional<Session>& session, const std::string& token);
  ApiResponse Login(const ApiRequest& request);
  ApiResponse Logout(const ApiRequest& request);
  ApiResponse Schedule(std::string_view target) const;
  ApiResponse Page(std::string_view target);
  ApiStep SetSlot(const ApiRequest& request, int slot, const Session& session);
  ApiResponse RelaySet(int slot, const std::vector<std::string>& args, const std::optional<std::string>& channel) const;
  ApiResponse Pair();
  ApiResponse Devices();
  ApiResponse Revoke(int id);
  void SaveDevicesIfChanged();

  SessionBook sessions_;
  PairingDesk pairing_;
  LoginDesk login_;
  WritePace pace_;
  ScheduleRelay& relay_;
  std::string pairingBase_;
  std::function<void(const std::vector<DeviceRecord>&)> saveDevices_;
  std::uint64_t savedRevision_;
};

}  // namespace planora::remote
