// GCC 12, with the sanitizers' instrumentation inlined, takes the
// boost::optional that Beast's parser returns for its Content-Length for
// uninitialised (a false alarm, in Boost's own header): the warning is off for
// this file alone, before the headers that it would be reported in.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "http_exchange.h"

#include <algorithm>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include "http_server.h"

namespace planora::remote {

namespace http = boost::beast::http;

void LimitRequest(HttpRequestParser& parser) {
  parser.header_limit(kHeaderBytesLimit);
  parser.body_limit(kBodyBytesLimit);
}

std::optional<Refusal> RefusalOfHeaderRead(const boost::beast::error_code& error) {
  if (error == http::error::header_limit) return Refusal{431, "The request's headers are too large"};
  // A Content-Length past the limit is refused as soon as it is read.
  if (error == http::error::body_limit) return Refusal{413, "The request's body is too large"};
  // A request that does not parse is answered; a connection that ended or
  // stayed silent past its deadline is closed.
  const bool unparsed = error.category() == boost::beast::error_code(http::error::bad_target).category() &&
                        error != http::error::end_of_stream && error != http::error::partial_message;
  if (unparsed) return Refusal{400, "Bad request"};
  return std::nullopt;
}

std::optional<Refusal> RefusalOfBodyRead(const boost::beast::error_code& error) {
  if (error == http::error::body_limit) return Refusal{413, "The request's body is too large"};
  // A chunked body that breaks the chunks' syntax is answered before the
  // close, as a head that does not parse is; one that ended or stayed
  // silent is closed.
  const bool unparsed = error.category() == boost::beast::error_code(http::error::bad_chunk).category() &&
                        error != http::error::end_of_stream && error != http::error::partial_message;
  if (unparsed) return Refusal{400, "Bad request"};
  return std::nullopt;
}

namespace {

bool IsChunked(std::string_view coding) {
  constexpr std::string_view kChunked = "chunked";
  return std::ranges::equal(coding, kChunked, [](char a, char b) { return (a | 0x20) == b; });
}

}  // namespace

std::optional<Refusal> RefusalOfHeaders(const HttpRequestParser& parser) {
  const auto& request = parser.get();
  // Two lengths, of which a proxy on the way may read the other: a smuggled
  // request. Never guessed at.
  if (request.count(http::field::content_length) > 0 && request.count(http::field::transfer_encoding) > 0) {
    return Refusal{400, "Content-Length and Transfer-Encoding together"};
  }
  // A coding but "chunked" alone would leave the body's end to a guess (the
  // parser reads none, and the body's bytes would be taken for the next
  // request): "identity", "gzip", "chunked, chunked", the header twice.
  if (request.count(http::field::transfer_encoding) > 1) return Refusal{400, "A Transfer-Encoding but chunked"};
  if (const auto coding = request.find(http::field::transfer_encoding); coding != request.end()) {
    if (!IsChunked(std::string_view(coding->value().data(), coding->value().size()))) {
      return Refusal{400, "A Transfer-Encoding but chunked"};
    }
  }
  // A header that the checks read, given twice: which one counts would be a
  // guess, and another reader may guess otherwise.
  for (const auto field :
       {http::field::host, http::field::origin, http::field::content_type, http::field::authorization}) {
    if (request.count(field) > 1) return Refusal{400, "A header given twice"};
  }
  if (request.count("X-Planora") > 1) return Refusal{400, "A header given twice"};
  if (parser.content_length() && *parser.content_length() > kBodyBytesLimit) {
    return Refusal{413, "The request's body is too large"};
  }
  return std::nullopt;
}

ApiRequest ApiRequestOf(const HttpRequestParser& parser, std::string_view body, const IpAddress& peer,
                        const LocalEndpoint& local) {
  const auto& request = parser.get();
  const auto header = [&](http::field field) -> std::optional<std::string_view> {
    const auto found = request.find(field);
    if (found == request.end()) return std::nullopt;
    return std::string_view(found->value().data(), found->value().size());
  };
  ApiRequest api;
  api.method = std::string(request.method_string());
  api.target = std::string(request.target());
  api.headers.host = header(http::field::host);
  api.headers.origin = header(http::field::origin);
  const auto mark = request.find("X-Planora");
  if (mark != request.end()) api.headers.planoraMark = std::string_view(mark->value().data(), mark->value().size());
  api.headers.contentType = header(http::field::content_type);
  api.authorization = header(http::field::authorization);
  api.body = body;
  api.peer = peer;
  api.local = local;
  return api;
}

std::string ErrorBody(std::string_view message) {
  std::string body = "{\"error\":\"";
  body += message;  // our own texts, without quotes or backslashes
  return body + "\"}";
}

void FillResponse(HttpResponse& response, const ApiResponse& answer, bool keepAlive, bool head) {
  response = {};
  response.version(11);
  response.result(static_cast<unsigned>(answer.status));
  response.set(http::field::server, "planora-remote");
  response.set(http::field::cache_control, "no-store");
  response.set("Content-Security-Policy", "default-src 'self'");
  response.set("X-Frame-Options", "DENY");
  response.set("Referrer-Policy", "no-referrer");
  response.set("X-Content-Type-Options", "nosniff");
  if (!answer.body.empty()) response.set(http::field::content_type, answer.contentType);
  for (const auto& [name, value] : answer.headers) response.insert(name, value);
  response.body() = answer.body;
  response.keep_alive(keepAlive);
  response.prepare_payload();
  // HEAD: the length that GET would send, and no body.
  if (head) {
    response.body().clear();
    response.content_length(answer.body.size());
  }
}

}  // namespace planora::remote
