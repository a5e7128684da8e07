#pragma once
// The registry on Linux: one SQLite file per user holds every key and value.
//
//   keys     (path)                   one row per key, "Software\orvelia"
//   "values" (key, name, type, data)  type as the registry numbers it
//                                     (1 text, 2 expandable text, 3 binary,
//                                     4 32-bit number, ...); text without its
//                                     terminating zero
//
// Key paths are kept without leading or trailing backslash; key paths and
// value names compare without regard to ASCII case. Every write is a
// transaction of its own, so another process saving at the same time
// interleaves value by value and the last writer of each value wins.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "store.h"

namespace planora {

class SqliteRegistry : public Registry {
 public:
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{3000};

  // The file and its folder are made on the first write (folder mode 0700,
  // file mode 0600); reads never make them.
  // A write waits up to `busyTimeout` for another process's write to end.
  explicit SqliteRegistry(std::string path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
  ~SqliteRegistry() override;
  SqliteRegistry(const SqliteRegistry&) = delete;
  SqliteRegistry& operator=(const SqliteRegistry&) = delete;

  // An absent key or value, or a file that cannot be opened, gives `fallback`.
  // Throws "Invalid data type for '<name>'" for a value that is not text and
  // "Failed to get data for '<name>'" when the value cannot be read.
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override;
  // Throws "Failed to create key <key>" when the file cannot be made or opened
  // for writing, "Failed to set data for '<name>'" when the value is refused.
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override;

  const std::string& Path() const { return path_; }

 private:
  class Connection;
  // The open connection to the file at path_, opened again when the file was
  // replaced; null when it cannot be opened (and `create` is false, absent).
  Connection* Open(bool create);

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  std::unique_ptr<Connection> connection_;
};

// $XDG_CONFIG_HOME/planora/registry.sqlite3, or ~/.config/... when the
// variable is unset, empty or not an absolute path.
std::string DefaultRegistryPath();

}  // namespace planora
