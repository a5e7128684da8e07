#pragma once
// The store's seams in memory: the registry key and the side files.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

namespace planora::test {

// The registry key in memory. It expects every call on the store's key,
// logs each ("read <name>", "write <name>"), counts the writes that succeed
// and can refuse the write of one value.
class MemoryRegistry : public Registry {
 public:
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override;
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override;

  // A registry that reads and writes this one, for a window that owns its
  // registry: the values live on across windows, as they do across runs.
  std::unique_ptr<Registry> Borrow();

  std::map<std::string, std::string> values;
  std::vector<std::string> log;
  int writes = 0;
  std::string refuse;                              // the value whose write fails
  std::function<void(const std::string&)> onRead;  // called with each name read, before the value is looked up
  void Checkpoint() override;
  std::function<void()> onCheckpoint;  // called with each checkpoint
  std::string Location() const override { return location; }
  std::string location;
};

// The side files in memory, by name; with readOnly set, every write fails.
class MemoryFiles : public TextFiles {
 public:
  bool Exists(const std::string& name) override;
  std::string ReadAll(const std::string& name, std::size_t maxBytes = kReadAllBytes) override;
  void WriteAll(const std::string& name, std::string_view bytes) override;

  std::map<std::string, std::string> files;
  bool readOnly = false;
};

}  // namespace planora::test
