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
#include "http_exchange.h"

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

// One connection: requests read and answered one after another.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, RemoteApi& api, RelayQueue& relay, IpAddress peer, LocalEndpoint local,
             std::size_t& open)
      : stream_(std::move(socket)), api_(api), relay_(relay), peer_(peer), local_(local), open_(open) {
    ++open_;
  }
  ~Connection() { --open_; }

  void Start() { ReadHeader(kReadDeadline); }

 private:
  void ReadHeader(std::chrono::seconds deadline) {
    parser_.emplace();
    LimitRequest(*parser_);
    stream_.expires_after(deadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->HeaderRead(error); });
  }

  void HeaderRead(beast::error_code error) {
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
    const bool head = parser_ && parser_->is_header_done() && parser_->get().method() == http::verb::head;
    FillResponse(response_, answer, keepAlive, head);
    stream_.expires_after(kReadDeadline);
    http::async_write(stream_, response_, [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
      if (error || !keepAlive) return self->Close();
      self->ReadHeader(kIdleDeadline);
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kHeaderBytesLimit};
  std::optional<HttpRequestParser> parser_;
  HttpResponse response_;
  RemoteApi& api_;
  RelayQueue& relay_;
  IpAddress peer_;
  LocalEndpoint local_;
  std::size_t& open_;
};

}  // namespace

struct HttpServer::Impl {
  Impl(PeerPolicy peerPolicy, RemoteApi& remoteApi) : policy(std::move(peerPolicy)), api(remoteApi) {}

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
    if (!policy.Allows(peer) || open >= kConnectionLimit) {
      socket.close(error);
      return;
    }
    const LocalEndpoint arrival{Unmapped(AddressOf(local.address())), local.port()};
    std::make_shared<Connection>(std::move(socket), api, relay, peer, arrival, open)->Start();
  }

  // The connections count themselves here as they end, until the context
  // that holds them goes: first in, last out.
  std::size_t open = 0;
  PeerPolicy policy;
  RemoteApi& api;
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

HttpServer::HttpServer(std::uint16_t port, PeerPolicy policy, RemoteApi& api)
    : impl_(std::make_unique<Impl>(std::move(policy), api)) {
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
