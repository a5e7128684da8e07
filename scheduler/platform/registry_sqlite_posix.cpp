#include "registry_sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "private_folders_posix.h"
#include "xdg_folders_posix.h"

namespace planora {

namespace {

constexpr int kTextType = 1;            // REG_SZ
constexpr int kExpandableTextType = 2;  // REG_EXPAND_SZ, read unexpanded

// WAL: readers never wait for a writer and a killed writer leaves the file
// whole. synchronous=NORMAL: in WAL mode a commit is a write() into the log
// and the log is synced only at checkpoints, so a committed value survives
// the process being killed at any moment (the data is in the kernel) and
// only a power cut may lose the commits since the last checkpoint; a save,
// one small transaction, then costs well under a millisecond instead of an
// fsync. The owner's checkpoints follow its saves within a second.
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS "values" (
  key  TEXT    NOT NULL COLLATE NOCASE,
  name TEXT    NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB    NOT NULL,
  PRIMARY KEY (key, name));
)sql";

// The key path without leading, trailing or doubled backslashes, and the
// paths of every key above it: "Software\orvelia\" gives "Software" and
// "Software\orvelia".
std::vector<std::string> KeyAndParents(std::string_view key) {
  std::vector<std::string> paths;
  std::string path;
  std::size_t begin = 0;
  while (begin <= key.size()) {
    std::size_t end = key.find('\\', begin);
    if (end == std::string_view::npos) end = key.size();
    if (end > begin) {
      if (!path.empty()) path += '\\';
      path.append(key.substr(begin, end - begin));
      paths.push_back(path);
    }
    begin = end + 1;
  }
  return paths;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the file with mode 0600 unless it exists; SQLite gives its log and
// shared-memory files the same mode.
bool MakeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A prepared statement, reset (ending its read) whenever a use of it ends.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  bool Prepare(sqlite3* db, const char* sql) {
    if (stmt_ != nullptr) return true;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }

  void BindText(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // An empty text is an empty blob, never NULL.
  void BindBlob(int index, std::string_view bytes) {
    if (bytes.empty()) {
      sqlite3_bind_zeroblob(stmt_, index, 0);
    } else {
      sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_;
};

}  // namespace

// One connection, kept open across calls so that a save does not parse the
// schema 61 times. It holds no data between calls: every read is its own read
// transaction and sees every commit made before it, by this process or another.
class SqliteRegistry::Connection {
 public:
  Connection(sqlite3* db, dev_t device, ino_t inode) : db_(db), device_(device), inode_(inode) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Closes once the statements, destroyed after this body, are finalized.
  ~Connection() { sqlite3_close_v2(db_); }

  // Whether `path` still names the file this connection has open.
  bool Serves(const std::string& path) const {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
  }

  // The tables, made when absent.
  bool PrepareForWriting(std::chrono::milliseconds busyTimeout) {
    if (schemaReady_) return true;
    schemaReady_ =
        UseWriteAheadLog(busyTimeout) && sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        pageSize_.Prepare(db_, "PRAGMA page_size") && ReadPageSize() && begin_.Prepare(db_, "BEGIN IMMEDIATE") &&
        commit_.Prepare(db_, "COMMIT") && rollback_.Prepare(db_, "ROLLBACK") &&
        insertKey_.Prepare(db_, "INSERT OR IGNORE INTO keys (path) VALUES (?1)") &&
        upsertValue_.Prepare(db_,
                             "INSERT INTO \"values\" (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                             "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, "
                             "data = excluded.data");
    return schemaReady_;
  }

  // The log's size in bytes after this connection's last commit.
  std::int64_t LogBytes() const {
    return logFrames_ == 0 ? 0 : kLogHeaderBytes + std::int64_t{logFrames_} * (pageBytes_ + kFrameHeaderBytes);
  }

  // Sees every commit of this connection in place of SQLite's automatic
  // checkpoints, which would run inside a write.
  void WatchLog() {
    sqlite3_exec(db_, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(db_, &Connection::Committed, this);
  }

  void Checkpoint(std::chrono::milliseconds busyTimeout) {
    if (logFrames_ == 0) return;
    // Another process's read must not hold the window up: it keeps the
    // frames it reads in the log, and the next call moves them.
    sqlite3_busy_timeout(db_, 0);
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK) {
      // The first commit into an emptied log syncs the log's new header; a
      // commit made here, of the header's unused user version as it stands,
      // pays for that, so that no save has to. Its one page is left in the log.
      sqlite3_exec(db_, "PRAGMA user_version", &Connection::KeepUserVersion, this, nullptr);
      const std::string rewrite = "PRAGMA user_version=" + std::to_string(userVersion_);
      sqlite3_exec(db_, rewrite.c_str(), nullptr, nullptr, nullptr);
      logFrames_ = 0;
    }
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
  }

  // SQLite refuses the switch to WAL at once, without waiting out the busy
  // timeout, while another process's first save is switching the new file
  // and writing; asked again, it finds the file in WAL already.
  bool UseWriteAheadLog(std::chrono::milliseconds busyTimeout) {
    for (std::chrono::milliseconds waited{0};; waited += std::chrono::milliseconds{1}) {
      if (sqlite3_exec(db_, kJournalMode, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
      if (waited >= busyTimeout) return false;
      sqlite3_sleep(1);
    }
  }

  // Runs a statement that yields no rows.
  static bool Run(Statement& statement) {
    ResetOnExit reset(statement.get());
    return sqlite3_step(statement.get()) == SQLITE_DONE;
  }

  bool ReadPageSize() {
    ResetOnExit reset(pageSize_.get());
    if (sqlite3_step(pageSize_.get()) != SQLITE_ROW) return false;
    pageBytes_ = sqlite3_column_int64(pageSize_.get(), 0);
    return true;
  }

  static constexpr std::int64_t kLogHeaderBytes = 32;
  static constexpr std::int64_t kFrameHeaderBytes = 24;

  static int Committed(void* self, sqlite3*, const char*, int frames) {
    static_cast<Connection*>(self)->logFrames_ = frames;
    return SQLITE_OK;
  }
  static int KeepUserVersion(void* self, int columns, char** values, char**) {
    if (columns == 1 && values[0] != nullptr) static_cast<Connection*>(self)->userVersion_ = std::atoll(values[0]);
    return SQLITE_OK;
  }

  sqlite3* db_;
  dev_t device_;
  ino_t inode_;
  int logFrames_ = 0;
  long long userVersion_ = 0;
  std::int64_t pageBytes_ = 4096;
  bool schemaReady_ = false;
  Statement read_;
  Statement pageSize_;
  Statement insertKey_;
  Statement upsertValue_;
  Statement begin_;
  Statement commit_;
  Statement rollback_;
};

SqliteRegistry::SqliteRegistry(std::string path, std::chrono::milliseconds busyTimeout, std::int64_t logCapBytes)
    : path_(std::move(path)), busyTimeout_(busyTimeout), logCapBytes_(logCapBytes) {}
SqliteRegistry::~SqliteRegistry() = default;

SqliteRegistry::Connection* SqliteRegistry::Open(bool create) {
  if (connection_ && connection_->Serves(path_)) return connection_.get();
  connection_.reset();
  if (create && !(MakePrivateFolders(FolderOf(path_)) && MakeFile(path_))) return nullptr;

  sqlite3* db = nullptr;
  // A file we may only read opens read-only; its writes then fail.
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    openFailure_ = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    openFailureCode_ = db != nullptr ? sqlite3_errcode(db) : SQLITE_NOMEM;
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, static_cast<int>(busyTimeout_.count()));
  struct stat info {};
  // A log left larger than the cap by a checkpoint that could not empty it
  // is cut back to it when it starts over.
  const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(logCapBytes_);
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK || ::stat(path_.c_str(), &info) != 0) {
    openFailure_ = sqlite3_errmsg(db);
    openFailureCode_ = sqlite3_errcode(db);
    sqlite3_close(db);
    return nullptr;
  }
  connection_ = std::make_unique<Connection>(db, info.st_dev, info.st_ino);
  connection_->WatchLog();
  return connection_.get();
}

namespace {

constexpr const char* kReadValue = "SELECT type, data FROM \"values\" WHERE key = ?1 AND name = ?2";

// The value `name` under `key` through the prepared kReadValue, or `fallback`.
std::string ValueFrom(sqlite3_stmt* read, const std::string& path, std::string_view key, std::string_view name,
                      std::string_view fallback) {
  ResetOnExit reset(read);
  const std::vector<std::string> keys = KeyAndParents(key);
  const std::string_view leaf = keys.empty() ? std::string_view{} : std::string_view(keys.back());
  sqlite3_bind_text(read, 1, leaf.data(), static_cast<int>(leaf.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(read, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  switch (sqlite3_step(read)) {
    case SQLITE_DONE:
      return std::string(fallback);
    case SQLITE_ROW:
      break;
    default:
      // Busy past the wait, a damaged page, a read error.
      throw StoreUnreadable("Cannot read the schedule store " + path + ": " + sqlite3_errmsg(sqlite3_db_handle(read)));
  }
  const int type = sqlite3_column_int(read, 0);
  if (type != kTextType && type != kExpandableTextType) {
    throw std::runtime_error("Invalid data type for '" + std::string(name) + "'");
  }
  const auto* data = static_cast<const char*>(sqlite3_column_blob(read, 1));
  const std::string_view bytes(data == nullptr ? "" : data, static_cast<std::size_t>(sqlite3_column_bytes(read, 1)));
  return std::string(bytes.substr(0, bytes.find('\0')));
}

// A store in a folder that cannot be written (read-only, or a full disk):
// SQLite cannot make the shared memory beside a store in write-ahead-log
// mode there, so it is read as an unchanging file. Nothing can write it
// meanwhile, as nothing can write beside it; what a log left beside it holds
// beyond the main file is not seen (planora's own saves reach the main file
// at the checkpoint after each tick and at its end). Empty when that fails too.
std::optional<std::string> ReadImmutably(const std::string& path, std::string_view key, std::string_view name,
                                         std::string_view fallback) {
  sqlite3* db = nullptr;
  const std::string uri = "file:" + path + "?immutable=1";
  std::optional<std::string> value;
  sqlite3_stmt* read = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, kReadValue, -1, &read, nullptr) == SQLITE_OK) {
    try {
      value = ValueFrom(read, path, key, name, fallback);
    } catch (...) {
      sqlite3_finalize(read);
      sqlite3_close(db);
      throw;
    }
  }
  sqlite3_finalize(read);
  sqlite3_close(db);
  return value;
}

}  // namespace

std::string SqliteRegistry::ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) {
  Connection* connection = Open(/*create=*/false);
  // No file, or an empty one or one without the tables yet (what a first
  // save cut short leaves): all read like an absent key. A file that is
  // there but cannot be read is no absent store: its defaults, saved later,
  // would overwrite the user's schedule.
  std::string reason = openFailure_;
  int code = SQLITE_CANTOPEN;
  if (connection == nullptr) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 ? (errno == ENOENT || errno == ENOTDIR) : info.st_size == 0) {
      return std::string(fallback);
    }
    code = openFailureCode_;
  } else if (connection->read_.Prepare(connection->db_, kReadValue)) {
    return ValueFrom(connection->read_.get(), path_, key, name, fallback);
  } else {
    reason = sqlite3_errmsg(connection->db_);
    code = sqlite3_errcode(connection->db_);
    if (reason.starts_with("no such table")) return std::string(fallback);
    connection_.reset();  // start afresh at the next read
  }
  // No shared memory beside it: the folder cannot be written.
  if ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_READONLY) {
    if (std::optional<std::string> value = ReadImmutably(path_, key, name, fallback)) return *value;
  }
  throw StoreUnreadable("Cannot read the schedule store " + path_ + ": " + reason);
}

// A deferred transaction: the first read takes the snapshot (waiting for a
// busy store up to the busy timeout, once), and the rest read the same one.
void SqliteRegistry::BeginRead() {
  Connection* connection = Open(/*create=*/false);
  if (connection != nullptr) sqlite3_exec(connection->db_, "BEGIN", nullptr, nullptr, nullptr);
}

void SqliteRegistry::EndRead() noexcept {
  if (connection_ && sqlite3_get_autocommit(connection_->db_) == 0) {
    sqlite3_exec(connection_->db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void SqliteRegistry::WriteStoredText(std::string_view key, std::string_view name, std::string_view text) {
  WriteStoredTexts(key, {StoredValue{name, std::string(text)}});
}

void SqliteRegistry::WriteStoredTexts(std::string_view key, const std::vector<StoredValue>& values) {
  if (values.empty()) return;
  const auto fail = [&](std::string message) {
    // Start afresh next time: the file may have become writable.
    connection_.reset();
    throw std::runtime_error(std::move(message));
  };
  const auto failKey = [&] { fail("Failed to create key " + std::string(key)); };
  const auto failValue = [&](std::string_view name) { fail("Failed to set data for '" + std::string(name) + "'"); };

  Connection* connection = Open(/*create=*/true);
  if (connection == nullptr || !connection->PrepareForWriting(busyTimeout_) || !Connection::Run(connection->begin_)) {
    failKey();
  }

  const std::vector<std::string> keys = KeyAndParents(key);
  for (const std::string& path : keys) {
    connection->insertKey_.BindText(1, path);
    if (!Connection::Run(connection->insertKey_)) {
      Connection::Run(connection->rollback_);
      failKey();
    }
  }
  const std::string_view keyPath = keys.empty() ? std::string_view{} : std::string_view(keys.back());
  Statement& upsert = connection->upsertValue_;
  for (const StoredValue& value : values) {
    upsert.BindText(1, keyPath);
    upsert.BindText(2, value.name);
    sqlite3_bind_int(upsert.get(), 3, kTextType);
    upsert.BindBlob(4, value.text);
    if (!Connection::Run(upsert)) {
      // A refused value undoes only its own statement: the values before it
      // are committed, as they would have been written one by one. An error
      // that ended the whole transaction leaves nothing to commit.
      if (sqlite3_get_autocommit(connection->db_) == 0 && !Connection::Run(connection->commit_)) {
        Connection::Run(connection->rollback_);
      }
      failValue(value.name);
    }
  }
  if (!Connection::Run(connection->commit_)) {
    Connection::Run(connection->rollback_);
    failValue(values.front().name);
  }
  if (connection->LogBytes() >= logCapBytes_) connection->Checkpoint(busyTimeout_);
}

void SqliteRegistry::Checkpoint() {
  if (connection_) connection_->Checkpoint(busyTimeout_);
}

std::string DefaultRegistryPath() {
  return XdgBaseFolder("XDG_CONFIG_HOME", ".config").string() + "/planora/registry.sqlite3";
}

}  // namespace planora
