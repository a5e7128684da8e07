#include "route_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "socket_address.h"

namespace planora::remote {

namespace {

// The source address of a UDP socket "connected" to `remote`: connect()
// only picks the route, and sends nothing.
std::optional<IpAddress> SourceTowards(const sockaddr* remote, socklen_t length) {
  const int fd = ::socket(remote->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd == -1) return std::nullopt;
  sockaddr_storage local{};
  socklen_t localLength = sizeof local;
  const bool found =
      ::connect(fd, remote, length) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0;
  ::close(fd);
  if (!found) return std::nullopt;
  return IpAddressOf(reinterpret_cast<const sockaddr*>(&local));
}

}  // namespace

std::optional<IpAddress> DefaultRouteAddress() {
  // Documentation addresses (RFC 5737, RFC 3849): routed by the default
  // route like any address outside the home network.
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(9);
  ::inet_pton(AF_INET, "192.0.2.1", &v4.sin_addr);
  if (auto address = SourceTowards(reinterpret_cast<const sockaddr*>(&v4), sizeof v4)) return address;
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(9);
  ::inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
  return SourceTowards(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
}

}  // namespace planora::remote
