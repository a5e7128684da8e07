#include "memory_store.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace planora::test {

std::string MemoryRegistry::ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) {
  EXPECT_EQ(key, kStoreKey);
  log.push_back("read " + std::string(name));
  if (onRead) onRead(std::string(name));
  const auto found = values.find(std::string(name));
  return found != values.end() ? found->second : std::string(fallback);
}

void MemoryRegistry::WriteStoredText(std::string_view key, std::string_view name, std::string_view text) {
  EXPECT_EQ(key, kStoreKey);
  if (name == refuse) throw std::runtime_error("Failed to set data for '" + std::string(name) + "'");
  log.push_back("write " + std::string(name));
  ++writes;
  values[std::string(name)] = std::string(text);
}

std::unique_ptr<Registry> MemoryRegistry::Borrow() {
  class Borrowed : public Registry {
   public:
    explicit Borrowed(MemoryRegistry& registry) : registry_(registry) {}
    std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override {
      return registry_.ReadStoredText(key, name, fallback);
    }
    void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override {
      registry_.WriteStoredText(key, name, text);
    }
    void Checkpoint() override { registry_.Checkpoint(); }
    std::string Location() const override { return registry_.Location(); }

   private:
    MemoryRegistry& registry_;
  };
  return std::make_unique<Borrowed>(*this);
}

void MemoryRegistry::Checkpoint() {
  if (onCheckpoint) onCheckpoint();
}

bool MemoryFiles::Exists(const std::string& name) { return files.count(name) != 0; }

std::string MemoryFiles::ReadAll(const std::string& name, std::size_t maxBytes) {
  if (!Exists(name)) throw std::runtime_error("Cannot open file " + name);
  return files.at(name).substr(0, maxBytes < files.at(name).size() ? maxBytes + 1 : std::string::npos);
}

void MemoryFiles::WriteAll(const std::string& name, std::string_view bytes) {
  if (readOnly) throw std::runtime_error("Cannot create file " + name);
  files[name] = std::string(bytes);
}

}  // namespace planora::test
