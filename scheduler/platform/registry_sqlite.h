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
//
// Writes go to the file's write-ahead log and never move it into the main
// file themselves (a checkpoint syncs both files and may take tens of
// milliseconds, too long for the save before a recording starts): the
// owner calls Checkpoint() when it has a moment to spare. Only a log that
// has grown to the cap is checkpointed by the write that took it there.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

namespace planora {

class SqliteRegistry : public Registry {
 public:
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{3000};
  // Hundreds of saves: far more than the seconds of one tick can make, so a
  // checkpoint between ticks always comes first.
  static constexpr std::int64_t kDefaultLogCapBytes = std::int64_t{16} << 20;

  // The file and its folder are made on the first write (folder mode 0700,
  // file mode 0600); reads never make them.
  // A write waits up to `busyTimeout` for another process's write to end.
  // After every write the log holds less than `logCapBytes`, unless another
  // process's read keeps it from being emptied.
  explicit SqliteRegistry(std::string path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout,
                          std::int64_t logCapBytes = kDefaultLogCapBytes);
  ~SqliteRegistry() override;
  SqliteRegistry(const SqliteRegistry&) = delete;
  SqliteRegistry& operator=(const SqliteRegistry&) = delete;

  // An absent key or value gives `fallback`, and so does an absent store: no
  // file, an empty one, or one without the tables. Throws "Invalid data type
  // for '<name>'" for a value that is not text, and StoreUnreadable ("Cannot
  // read the schedule store <path>: <reason>") for a store that is there but
  // cannot be read. A store in a folder that cannot be written is read as an
  // unchanging file.
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override;
  // One read transaction: the values read in between come from one snapshot.
  void BeginRead() override;
  void EndRead() noexcept override;
  // Throws "Failed to create key <key>" when the file cannot be made or opened
  // for writing, "Failed to set data for '<name>'" when the value is refused.
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override;
  // All of them in one transaction: one lock and one commit. A refused value
  // ends it with the values before it committed, as one by one; a commit
  // that fails stores none of them and names the first.
  void WriteStoredTexts(std::string_view key, const std::vector<StoredValue>& values) override;
  // Moves this connection's writes from the log into the main file, syncs
  // it and empties the log but for one page that starts it afresh (see the
  // definition). It waits for nobody: while another process reads
  // from the log, as much is moved as can be and the rest waits for the next
  // call. Nothing to do when this connection has written nothing since.
  void Checkpoint() override;

  const std::string& Path() const { return path_; }
  std::string Location() const override { return path_; }

 private:
  class Connection;
  // The open connection to the file at path_, opened again when the file was
  // replaced; null when it cannot be opened (and `create` is false, absent).
  Connection* Open(bool create);

  std::string path_;
  std::chrono::milliseconds busyTimeout_;
  std::int64_t logCapBytes_;
  std::unique_ptr<Connection> connection_;
  std::string openFailure_ = "cannot open it";  // why the last Open() failed, in SQLite's words
  int openFailureCode_ = 0;                     // and its SQLite result code
};

// $XDG_CONFIG_HOME/planora/registry.sqlite3, or ~/.config/... when the
// variable is unset, empty or not an absolute path.
std::string DefaultRegistryPath();

}  // namespace planora
