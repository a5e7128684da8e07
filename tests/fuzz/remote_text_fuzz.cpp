// The texts that planora-remote reads from the network and from disk: an
// address, an address range, a Host, an Authorization header, a request's
// path, a slot's name, the device file; and any text up to the QR code's
// capacity as a QR code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bearer_token.h"
#include "device_record.h"
#include "fuzz_support.h"
#include "host_and_origin.h"
#include "ip_address.h"
#include "network_text.h"
#include "qr_code.h"
#include "routes.h"

namespace planora::fuzz {
namespace {

using namespace planora::remote;

void CheckAddress(std::string_view text) {
  const auto address = ParseIpAddress(text);
  if (!address) return;
  // The canonical text reads back as the same address, and is its own canonical text.
  const std::string canonical = FormatIpAddress(*address);
  PLANORA_FUZZ_CHECK(ParseIpAddress(canonical) == address);
  PLANORA_FUZZ_CHECK(FormatIpAddress(*ParseIpAddress(canonical)) == canonical);
  PLANORA_FUZZ_CHECK(Unmapped(Unmapped(*address)) == Unmapped(*address));
  // The connection's own address, as the Host names it, is accepted.
  const LocalEndpoint local{*address, 8437};
  PLANORA_FUZZ_CHECK(HostAccepted(HostText(local), local));
}

void CheckRange(std::string_view text) {
  try {
    const AddressRange range = ParseAddressRange(text);
    PLANORA_FUZZ_CHECK(range.Contains(range.base));
    PLANORA_FUZZ_CHECK(range.prefixBits >= 0 && range.prefixBits <= range.base.ByteCount() * 8);
  } catch (const std::invalid_argument& error) {
    PLANORA_FUZZ_CHECK(std::string_view(error.what()).starts_with("not an address range such as 100.64.0.0/10: "));
  }
}

void CheckHost(std::string_view text) {
  const LocalEndpoint local{IpAddress::V4(192, 168, 1, 20), 8437};
  if (!HostAccepted(text, local)) return;
  // The port is never left out: it is not 80.
  PLANORA_FUZZ_CHECK(text.ends_with(":8437"));
}

void CheckAuthorization(std::string_view text) {
  if (const std::optional<std::string_view> token = BearerToken(text)) {
    PLANORA_FUZZ_CHECK(!token->empty());
    PLANORA_FUZZ_CHECK(std::ranges::all_of(*token, [](char c) { return c > ' ' && c < 0x7f; }));
    PLANORA_FUZZ_CHECK(text.find(*token) != std::string_view::npos);
  }
}

void CheckRoute(std::string_view text) {
  for (std::string_view method : {"GET", "PUT", "POST", "DELETE", "PATCH"}) {
    const RouteMatch match = MatchRoute(method, text);
    PLANORA_FUZZ_CHECK(match.number >= 0 && match.number <= 9999);
    if (match.route == Route::kSetSlot || match.route == Route::kRevokeDevice) PLANORA_FUZZ_CHECK(match.number >= 1);
  }
}

void CheckNetworkText(std::string_view text) {
  const std::optional<std::string> fault = NetworkTextFault("name", text);
  if (!fault) {
    // A kept name holds none of the refused characters, nor a byte that
    // UTF-8 never uses.
    PLANORA_FUZZ_CHECK(!HoldsNetworkControl(text));
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      PLANORA_FUZZ_CHECK(byte != 0xC0 && byte != 0xC1 && byte < 0xF5);
    }
  } else if (*fault == "'name' holds a control character") {
    PLANORA_FUZZ_CHECK(HoldsNetworkControl(text));
  } else {
    PLANORA_FUZZ_CHECK(*fault == "'name' is not UTF-8 text");
  }
  // Two kept halves make a kept whole: a check that goes by characters
  // never reads one across the cut.
  const std::size_t half = text.size() / 2;
  if (!NetworkTextFault("name", text.substr(0, half)) && !NetworkTextFault("name", text.substr(half))) {
    PLANORA_FUZZ_CHECK(!fault);
  }
}

void CheckDeviceFile(std::string_view text) {
  try {
    const auto devices = ParseDeviceFile(text);
    PLANORA_FUZZ_CHECK(ParseDeviceFile(DeviceFileText(devices)) == devices);
  } catch (const std::runtime_error& error) {
    PLANORA_FUZZ_CHECK(std::string_view(error.what()).starts_with("the device file's line "));
  }
}

void CheckQrCode(std::string_view text) {
  text = text.substr(0, static_cast<std::size_t>(QrByteCapacity(kQrLargestVersion)));
  // One mask, chosen by the length: all eight would take most of the run.
  const QrCode code = QrCode::Encode(text, static_cast<int>(text.size() % 8));
  PLANORA_FUZZ_CHECK(code.mask() == static_cast<int>(text.size() % 8));
  PLANORA_FUZZ_CHECK(QrByteCapacity(code.version()) >= static_cast<int>(text.size()));
  PLANORA_FUZZ_CHECK(code.version() == 1 || QrByteCapacity(code.version() - 1) < static_cast<int>(text.size()));
  PLANORA_FUZZ_CHECK(code.size() == 17 + 4 * code.version());
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAddress(bytes);
  CheckRange(bytes);
  CheckHost(bytes);
  CheckAuthorization(bytes);
  CheckRoute(bytes);
  CheckNetworkText(bytes);
  CheckDeviceFile(bytes);
  CheckQrCode(bytes);
  return 0;
}
