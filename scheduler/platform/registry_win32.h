#pragma once
// The store's values in the Windows registry, under HKEY_CURRENT_USER.
//
// Every call opens the key, does its one read or write and closes the key
// again: nothing is kept open, batched or cached, so each read sees the latest
// value of whoever wrote it. Texts pass in the system's ANSI code page.

#include <string>
#include <string_view>

#include "store.h"

namespace planora {

class WindowsRegistry final : public Registry {
 public:
  // The stored text of a REG_SZ or REG_EXPAND_SZ value (the latter
  // unexpanded), up to its first zero character; `fallback` when the key
  // cannot be opened or the value does not exist. Throws "Invalid data type
  // for '<name>'" for a value of any other type and "Failed to get data for
  // '<name>'" for one that exists but cannot be read.
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override;

  // Creates the key and any key above it when absent (lasting keys), then
  // stores `text` as REG_SZ with its terminating zero, replacing a value of
  // that name of any type. Throws "Failed to create key <key>" or "Failed to
  // set data for '<name>'".
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override;

  // The schedule's key, as regedit names it.
  std::string Location() const override;
};

}  // namespace planora
