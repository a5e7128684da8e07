#pragma once
// The server's routes, and the status that a request gets before any route
// does its work: the checks of Host and Origin, the session, the owner's
// routes, unknown paths and methods. The program resolves the session from
// the Authorization header's token (SessionBook::Find) and hands it in.

#include <optional>
#include <string_view>

#include "host_and_origin.h"
#include "session_book.h"

namespace planora::remote {

enum class Route {
  kPage,          // GET of anything outside /api/: the page and what it loads
  kLogin,         // POST /api/session
  kLogout,        // DELETE /api/session
  kSchedule,      // GET /api/schedule
  kSetSlot,       // PUT /api/slots/<n>
  kPair,          // POST /api/pairing (the owner's)
  kDevices,       // GET /api/devices (the owner's)
  kRevokeDevice,  // DELETE /api/devices/<id> (the owner's)
  kNotFound,
  kMethodNotAllowed,
};

struct RouteMatch {
  Route route = Route::kNotFound;
  int number = 0;  // the slot of kSetSlot, the device of kRevokeDevice
  bool operator==(const RouteMatch&) const = default;
};

// The route of `method` on `target` (the request line's path, a query after
// "?" ignored). A number in a path is decimal, 1 to 9999, without a leading zero.
RouteMatch MatchRoute(std::string_view method, std::string_view target);

// Whether the route serves only the user's own page on the PC.
bool IsOwnersRoute(Route route);

// The status before the route runs: 421 for a Host the connection did not
// arrive for; 403 for a write without our page's marks (the login too, so
// that no other site logs a browser in); 401 for an /api/ request without
// a session (but the login), unknown /api/ paths included, which reveal
// nothing to a caller without one; 403 for a device on the owner's routes;
// 404 and 405 for unknown paths and methods; otherwise kOk.
HttpStatus AccessStatus(std::string_view method, std::string_view target, const RequestHeaders& headers,
                        const LocalEndpoint& local, const std::optional<Session>& session);

}  // namespace planora::remote
