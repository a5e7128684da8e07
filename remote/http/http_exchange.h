#pragma once
// One request's exchange as planora-remote's server makes it, apart from
// the sockets: the parser with the server's limits, what a failed read or
// the headers alone earn (a refusal, which closes the connection), the
// ApiRequest made of what was read, and the response that goes back. The
// server (http_server.cpp) runs it over a connection; the fuzz target
// of whole byte streams runs the same pieces over bytes in memory.

#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "remote_api.h"

namespace planora::remote {

using HttpRequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// Sets the server's limits (http_server.h) on a parser made for the
// next request.
void LimitRequest(HttpRequestParser& parser);

// A refusal that is answered and then closes the connection.
struct Refusal {
  int status;
  std::string_view message;
};

// What a read of a request's headers that failed gets: a refusal for a
// request that breaks a limit or does not parse; none for a connection that
// ended or stayed silent past its deadline, which is closed without a word.
std::optional<Refusal> RefusalOfHeaderRead(const boost::beast::error_code& error);
// The same for a read of the body: a chunked body that does not parse is
// refused as well.
std::optional<Refusal> RefusalOfBodyRead(const boost::beast::error_code& error);

// The refusal that the headers earn before the API judges them: both
// Content-Length and Transfer-Encoding (a smuggled request), a
// Transfer-Encoding but exactly "chunked", a header that
// the checks read given twice, a Content-Length past the limit.
std::optional<Refusal> RefusalOfHeaders(const HttpRequestParser& parser);

// The request as the API sees it; `body` empty before the body is read.
ApiRequest ApiRequestOf(const HttpRequestParser& parser, std::string_view body, const IpAddress& peer,
                        const LocalEndpoint& local);

// {"error": "<message>"}, for the server's own messages (no quotes in them).
std::string ErrorBody(std::string_view message);

// `response` made the answer: the headers that every response carries, the
// API's own, the body (none, at the length that GET would send, for `head`).
void FillResponse(HttpResponse& response, const ApiResponse& answer, bool keepAlive, bool head);

}  // namespace planora::remote
