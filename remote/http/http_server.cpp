#include "http_server.h"

#ifndef _WIN32
#include <pthread.h>
#endif
#include <signal.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>

#include "connection_table.h"
#include "http_exchange.h"
#include "peer_key.h"
#include "relay_queue.h"

namespace planora::remote {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

IpAddress AddressOf(const asio::ip::address& address) {
  if (address.is_v4()) {
    const auto bytes = address.to_v4().to_bytes();
    return IpAddress::V4(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  const auto bytes = address.to_v6().to_bytes();
  std::array<std::uint8_t, 16> copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  return IpAddress::V6(copy);
}

class Connection;

// The network thread's steady clock, for the connection table.
class SystemSteadyClock : public SteadyClock {
 public:
  SteadyMoment Now() override {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now());
  }
};

// The connections that are open: their states, and each by its id, so that
// a new one may close the one whose place it takes.
struct Connections {
  SystemSteadyClock clock;
  ConnectionTable table{clock, {kConnectionLimit, kPeerConnectionLimit}};
  std::unordered_map<ConnectionTable::Id, Connection*> open;
};

// The bytes of `response` on the wire, near enough to judge how fast its
// reader takes them: the status line, the headers, the body.
std::size_t WireBytes(const HttpResponse& response) {
  std::size_t bytes = 32 + response.body().size();
  for (const auto& field : response.base()) bytes += field.name_string().size() + field.value().size() + 4;
  return bytes;
}

// One connection: requests read and answered one after another, its state
// kept in the table as it goes.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, RemoteApi& api, RelayQueue& relay, IpAddress peer, LocalEndpoint local,
             Connections& connections, ConnectionTable::Id id)
      : stream_(std::move(socket)),
        api_(api),
        relay_(relay),
        peer_(peer),
        local_(local),
        connections_(connections),
        id_(id) {
    connections_.open[id_] = this;
  }
  ~Connection() {
    connections_.open.erase(id_);
    connections_.table.Remove(id_);
  }

  void Start() { AwaitRequest(kFirstByteDeadline); }

  // Its place is taken by a new connection: it ends here, and its pending
  // reads and writes end as they see it closed.
  void Drop() { Close(); }

 private:
  // Idle until a request's first byte comes (unless the bytes of one are
  // read already), then the whole head within its own deadline.
  void AwaitRequest(std::chrono::seconds deadline) {
    parser_.emplace();
    LimitRequest(*parser_);
    if (buffer_.size() > 0) return ReadHeader();
    connections_.table.Enter(id_, ConnectionState::kIdle);
    stream_.expires_after(deadline);
    stream_.async_read_some(buffer_.prepare(kFirstReadBytes),
                            [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                              if (error || self->closed_) return self->Close();
                              self->buffer_.commit(bytes);
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    connections_.table.Enter(id_, ConnectionState::kSending);
    stream_.expires_after(kHeadDeadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->HeaderRead(error); });
  }

  void HeaderRead(beast::error_code error) {
    if (closed_) return;
    if (error) {
      if (const auto refusal = RefusalOfHeaderRead(error)) return Refuse(refusal->status, refusal->message);
      return Close();
    }
    if (const auto refusal = RefusalOfHeaders(*parser_)) return Refuse(refusal->status, refusal->message);
    const ApiRequest apiRequest = Request("");
    HttpStatus status = HttpStatus::kOk;
    try {
      status = api_.StatusBeforeBody(apiRequest);
    } catch (const std::exception&) {
      return Refuse(500, "The server failed");
    }
    if (status != HttpStatus::kOk) return Respond(apiRequest, false);
    stream_.expires_after(kReadDeadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code failure, std::size_t) { self->BodyRead(failure); });
  }

  void BodyRead(beast::error_code error) {
    if (closed_) return;
    if (error) {
      if (const auto refusal = RefusalOfBodyRead(error)) return Refuse(refusal->status, refusal->message);
      return Close();
    }
    const auto& request = parser_->get();
    Respond(Request(request.body()), request.keep_alive());
  }

  ApiRequest Request(std::string_view body) const { return ApiRequestOf(*parser_, body, peer_, local_); }

  // Answers from memory at once; what needs the running planora waits for
  // the relay's thread, and this connection reads nothing meanwhile.
  void Respond(const ApiRequest& request, bool keepAlive) {
    connections_.table.Enter(id_, ConnectionState::kWorking);
    ApiStep step;
    try {
      step = api_.Begin(request);
    } catch (const std::exception&) {
      return Refuse(500, "The server failed");
    }
    if (!step.relayWork) return Answer(step.response, keepAlive);
    // The answer comes back to this thread. The relay's thread gives up its
    // hold on the connection as it posts, so that the connection always
    // ends here.
    auto done = [self = shared_from_this(), executor = stream_.get_executor(), keepAlive](ApiResponse answer) mutable {
      asio::post(executor,
                 [self = std::move(self), answer = std::move(answer), keepAlive] { self->Answer(answer, keepAlive); });
    };
    if (!relay_.TrySubmit(std::move(step.relayWork), std::move(done))) {
      Answer({503, ErrorBody("Too many requests wait for planora: try again"), {{"Retry-After", "5"}}}, false);
    }
  }

  void Refuse(int status, std::string_view message) { Answer({status, ErrorBody(message), {}}, false); }

  void Answer(const ApiResponse& answer, bool keepAlive) {
    if (closed_) return;
    const bool head = parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head;
    FillResponse(response_, answer, keepAlive, head);
    connections_.table.Answering(id_, WireBytes(response_));
    stream_.expires_after(kReadDeadline);
    http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
      if (error || !keepAlive || self->closed_) return self->Close();
      self->AwaitRequest(kIdleDeadline);
    });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  // A first read takes what has come, up to this: a whole head, most often.
  static constexpr std::size_t kFirstReadBytes = 1024;

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kHeaderBytesLimit};
  std::optional<HttpRequestParser> parser_;
  HttpResponse response_;
  RemoteApi& api_;
  RelayQueue& relay_;
  IpAddress peer_;
  LocalEndpoint local_;
  Connections& connections_;
  ConnectionTable::Id id_;
  bool closed_ = false;
};

}  // namespace

struct HttpServer::Impl {
  Impl(PeerPolicy peerPolicy, RemoteApi& remoteApi, std::function<std::vector<IpAddress>()> listOwnAddresses)
      : policy(std::move(peerPolicy)), api(remoteApi), listOwn(std::move(listOwnAddresses)) {}

  void Listen(tcp::acceptor& acceptor, const tcp::endpoint& endpoint, bool v6) {
    acceptor.open(endpoint.protocol());
#ifdef _WIN32
    // Windows' SO_REUSEADDR would let another program bind the same port
    // and take our connections: the port is ours alone instead.
    acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true));
#else
    acceptor.set_option(asio::socket_base::reuse_address(true));
#endif
    if (v6) acceptor.set_option(asio::ip::v6_only(true));
    acceptor.bind(endpoint);
    acceptor.listen();
    Accept(acceptor);
  }

  void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](beast::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      if (!error) Admit(std::move(socket));
      Accept(acceptor);
    });
  }

  // The peer's address as the socket reports it decides; nothing it sends.
  void Admit(tcp::socket socket) {
    beast::error_code error;
    const tcp::endpoint remote = socket.remote_endpoint(error);
    if (error) return;
    const tcp::endpoint local = socket.local_endpoint(error);
    if (error) return;
    const IpAddress peer = Unmapped(AddressOf(remote.address()));
    if (!policy.Allows(peer)) {
      socket.close(error);
      return;
    }
    const LocalEndpoint arrival{Unmapped(AddressOf(local.address())), local.port()};
    // The address a connection arrived at is the PC's own, whatever the list.
    std::vector<IpAddress> own = OwnAddresses();
    own.push_back(arrival.address);
    const ConnectionTable::Admission admission = connections.table.Admit(PeerKey(peer, own));
    if (admission.replaced) {
      if (const auto found = connections.open.find(*admission.replaced); found != connections.open.end()) {
        found->second->Drop();
      }
    }
    if (!admission.admitted) {
      socket.close(error);
      return;
    }
    std::make_shared<Connection>(std::move(socket), api, relay, peer, arrival, connections, *admission.admitted)
        ->Start();
  }

  // The PC's own addresses, read again when the last reading is old: an
  // address may come or go as the PC joins a network.
  const std::vector<IpAddress>& OwnAddresses() {
    const auto now = std::chrono::steady_clock::now();
    if (listOwn && (!ownReadAt || now - *ownReadAt >= kOwnAddressesRefresh)) {
      ownAddresses = listOwn();
      ownReadAt = now;
    }
    return ownAddresses;
  }

  // The connections leave the table here as they end, until the context
  // that holds them goes: first in, last out.
  Connections connections;
  PeerPolicy policy;
  RemoteApi& api;
  std::function<std::vector<IpAddress>()> listOwn;
  std::vector<IpAddress> ownAddresses;
  std::optional<std::chrono::steady_clock::time_point> ownReadAt;
  asio::io_context context{1};
  tcp::acceptor v4{context};
  tcp::acceptor v6{context};
  // Before the context goes, the relay's thread has ended, and the
  // connections held by its dropped jobs with it. SIGINT and SIGTERM are
  // for the network thread's signal_set, never for a relay call's wait.
  // (Windows hands Ctrl+C to a thread of its own.)
  RelayQueue relay{kRelayWaitingLimit, [] {
#ifndef _WIN32
                     sigset_t all;
                     sigfillset(&all);
                     pthread_sigmask(SIG_BLOCK, &all, nullptr);
#endif
                   }};
};

HttpServer::HttpServer(std::uint16_t port, PeerPolicy policy, RemoteApi& api,
                       std::function<std::vector<IpAddress>()> ownAddresses)
    : impl_(std::make_unique<Impl>(std::move(policy), api, std::move(ownAddresses))) {
  try {
    impl_->Listen(impl_->v4, tcp::endpoint(asio::ip::address_v4::any(), port), false);
  } catch (const std::exception& error) {
    throw std::runtime_error("Cannot listen on port " + std::to_string(port) + ": " + error.what());
  }
  const std::uint16_t bound = impl_->v4.local_endpoint().port();
  try {
    impl_->Listen(impl_->v6, tcp::endpoint(asio::ip::address_v6::any(), bound), true);
  } catch (const boost::system::system_error& error) {
    // A system without IPv6 (none built in, or switched off) serves IPv4
    // alone; a port taken on IPv6 is an error.
    const bool noIpv6 = error.code() == asio::error::address_family_not_supported ||
                        error.code() == boost::system::errc::address_not_available ||
                        error.code() == boost::system::errc::protocol_not_supported;
    if (!noIpv6) {
      throw std::runtime_error("Cannot listen on port " + std::to_string(bound) + ": " + error.what());
    }
  }
}

HttpServer::~HttpServer() = default;

std::uint16_t HttpServer::port() const { return impl_->v4.local_endpoint().port(); }

void HttpServer::Run() {
  asio::signal_set signals(impl_->context, SIGINT, SIGTERM);
  signals.async_wait([this](beast::error_code, int) { impl_->context.stop(); });
  impl_->context.run();
}

void HttpServer::Stop() { impl_->context.stop(); }

}  // namespace planora::remote
