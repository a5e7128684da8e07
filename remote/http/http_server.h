#pragma once
// planora-remote's HTTP server: Boost.Beast over Asio on one network thread,
// listening on one port on IPv4 and IPv6, with the running planora asked on
// a thread of its own (RelayQueue), so that a hung planora delays only the
// schedule's requests. The socket's peer address decides
// who is answered at all (PeerPolicy) and whose share of the connections a
// new one takes (ConnectionTable); each request's headers are read with
// a limit and a deadline and judged (RemoteApi::StatusBeforeBody) before its
// body is read; a refusal then, or a request that breaks a limit, is
// answered and the connection closed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "peer_policy.h"
#include "remote_api.h"

namespace planora::remote {

// The limits of what one connection may send and keep.
inline constexpr std::size_t kHeaderBytesLimit = 8 * 1024;
inline constexpr std::size_t kBodyBytesLimit = 16 * 1024;
// Connections in all, and from one peer (peer_key.h): a phone's browser opens
// six at most, and a peer at its share takes the place of its own idle ones
// (connection_table.h).
inline constexpr std::size_t kConnectionLimit = 64;
inline constexpr std::size_t kPeerConnectionLimit = 16;
// A new connection's first byte must come within this, and a request's
// whole head within kHeadDeadline of its first byte: a page sends its
// request at once, and a socket that says nothing, or a byte at a time,
// holds a place no longer.
inline constexpr std::chrono::seconds kFirstByteDeadline{3};
inline constexpr std::chrono::seconds kHeadDeadline{5};
// A request's body must have come within this, and an answer gone out.
inline constexpr std::chrono::seconds kReadDeadline{10};
// A kept-alive connection waits this long for its next request (idle, it
// gives way to a new connection when places run out).
inline constexpr std::chrono::seconds kIdleDeadline{30};
// How often the list of the PC's own addresses is read again.
inline constexpr std::chrono::seconds kOwnAddressesRefresh{10};

class HttpServer {
 public:
  // Listens on `port` (0: one that the system picks, the same on both
  // families) of every IPv4 and IPv6 address; an IPv6 socket for IPv6 alone
  // (IPV6_V6ONLY), so that each family has its own. A system without IPv6
  // listens on IPv4 alone. Throws "Cannot listen on port <port>: <reason>".
  // `ownAddresses` lists the PC's own addresses, whose connections count as
  // the PC's, as loopback's do.
  HttpServer(std::uint16_t port, PeerPolicy policy, RemoteApi& api,
             std::function<std::vector<IpAddress>()> ownAddresses = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // Serves on the calling thread until SIGINT or SIGTERM comes, or Stop().
  void Run();
  // Ends Run(); from any thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace planora::remote
