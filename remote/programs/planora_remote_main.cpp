// planora-remote: the schedule of the planora that runs for this user, from
// a phone on the home network. It holds no schedule of its own: each read
// and write goes to the running copy (command_relay.h).
//
//   planora-remote [--port N] [--address A] [--allow RANGE]... [--no-browser]
//   planora-remote --login [--no-browser]

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include "broken_pipe_posix.h"
#endif

#include "browser_redirect.h"
#include "command_relay.h"
#include "device_file.h"
#include "http_server.h"
#include "login_channel.h"
#include "own_addresses.h"
#include "remote_api.h"
#include "route_address.h"
#include "system_random.h"
#include "token_hash.h"

namespace {

using namespace planora::remote;

// The port that phones are pointed at unless the user picks another.
constexpr std::uint16_t kDefaultPort = 8437;

constexpr const char* kUsage =
    "usage: planora-remote [--port N] [--address A] [--allow RANGE]... [--no-browser]\n"
    "       planora-remote --login [--no-browser]\n"
    "  --port N       the port to listen on (default 8437; 0: any free one)\n"
    "  --address A    the address that a pairing shows to phones (default: that of\n"
    "                 the interface of the default route)\n"
    "  --allow RANGE  answers this range too (e.g. 100.64.0.0/10 of a mesh VPN)\n"
    "  --no-browser   prints the user's login line without opening a browser\n"
    "  --login        a fresh login line from the planora-remote that runs\n";

class SystemWallClock final : public WallClock {
 public:
  Instant Now() override {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  }
};

struct Options {
  std::uint16_t port = kDefaultPort;
  std::optional<IpAddress> address;
  std::vector<AddressRange> allow;
  bool browser = true;
  bool login = false;
};

// Throws std::invalid_argument with what is wrong.
Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--port") {
      const std::string& text = value();
      char* end = nullptr;
      const long port = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        throw std::invalid_argument("'" + text + "' is not a port (0-65535)");
      }
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--address") {
      const std::string& text = value();
      options.address = ParseIpAddress(text);
      if (!options.address) throw std::invalid_argument("'" + text + "' is not an address");
    } else if (arg == "--allow") {
      options.allow.push_back(ParseAddressRange(value()));
    } else if (arg == "--no-browser") {
      options.browser = false;
    } else if (arg == "--login") {
      options.login = true;
    } else {
      throw std::invalid_argument("unknown option '" + arg + "'");
    }
  }
  if (options.login && args.size() > (options.browser ? 1U : 2U)) {
    throw std::invalid_argument("--login takes --no-browser alone");
  }
  return options;
}

// Writes `text` whole to standard output, flushed; 0 or the errno value.
int WriteOut(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

// The user's way in, alone on its line (nothing else goes to standard
// output), and the same in the browser unless `browser` is false, through a
// file that only the user can read; the line serves where no browser opens
// (--no-browser, none installed, a session without a desktop). The
// browser's file lives as long as `redirect`.
void ShowLoginLine(const std::string& line, bool browser, RandomSource& random,
                   std::optional<BrowserRedirect>& redirect) {
  if (const int error = WriteOut(line + "\n"); error != 0) {
    std::fprintf(stderr, "planora-remote: cannot write the login line: %s\n", std::strerror(error));
  }
  if (!browser) return;
  try {
    redirect.emplace(line, random);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora-remote: %s\n", error.what());
  }
}

// `planora-remote --login`: a fresh line from the server that runs.
int LoginAgain(bool browser) {
  try {
    const std::optional<std::string> line = AskFreshLoginLine();
    if (!line) {
      std::fprintf(stderr, "planora-remote: no planora-remote runs for this user\n");
      return 1;
    }
    SystemRandom random;
    std::optional<BrowserRedirect> redirect;
    ShowLoginLine(*line, browser, random, redirect);
    // The browser's file stays for a browser slow to start, as at start.
    if (redirect) std::this_thread::sleep_for(kRedirectFileLifetime);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora-remote: %s\n", error.what());
    return 1;
  }
}

std::string UrlHost(const IpAddress& address) {
  const std::string text = FormatIpAddress(address);
  return address.family == IpAddress::Family::kV6 ? "[" + text + "]" : text;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // First of all: DLLs that load later come from System32 alone, never from
  // the working folder, which may be one that others can write.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
#else
  // Before anything is written: a login line into a pipe nobody reads
  // fails on its own, and the server serves on.
  planora::IgnoreBrokenPipe();
#endif
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    return WriteOut(kUsage) == 0 ? 0 : 1;
  }
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora-remote: %s\n%s", error.what(), kUsage);
    return 2;
  }
  if (options.login) return LoginAgain(options.browser);
  try {
    SystemWallClock clock;
    SystemRandom random;
    CommandRelay relay;
    const auto deviceFile = DefaultDeviceFilePath();
    const IpAddress shown =
        options.address ? *options.address : DefaultRouteAddress().value_or(IpAddress::V4(127, 0, 0, 1));
    // The pairing URL names the port that is listened on, known once bound.
    std::uint16_t port = options.port;
    RemoteApi api(clock, random, Sha256, ReadDeviceFile(deviceFile), relay, "",
                  [&deviceFile](const std::vector<DeviceRecord>& devices) { WriteDeviceFile(deviceFile, devices); });
    HttpServer server(port, PeerPolicy(options.allow), api, OwnAddresses);
    port = server.port();
    api.SetPairingBase("http://" + UrlHost(shown) + ":" + std::to_string(port));
    const std::string ownBase = "http://127.0.0.1:" + std::to_string(port) + "/#";
    // Whatever befalls the line or the browser, the server serves on.
    std::optional<BrowserRedirect> redirect;
    ShowLoginLine(ownBase + api.OwnerSecret(), options.browser, random, redirect);
    // A fresh line for `planora-remote --login`, on the channel's thread.
    std::optional<LoginChannel> channel;
    try {
      channel.emplace([&api, ownBase] { return ownBase + api.FreshOwnerSecret(); });
    } catch (const std::exception& error) {
      std::fprintf(stderr, "planora-remote: no --login: %s\n", error.what());
    }
    server.Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora-remote: %s\n", error.what());
    return 1;
  }
  return 0;
}
