#include "registry_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "system_message_win32.h"

namespace planora {

namespace {

// The key path as the registry functions take it: relative to the hive, so
// without a leading backslash, and without the trailing one that the stored
// key path "Software\orvelia\" carries.
std::string SubKey(std::string_view key) {
  while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
  return std::string(key);
}

// A text handed to the registry ends at its first zero character.
std::string UpToZero(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// Closes the key on every way out.
class OpenKey {
 public:
  OpenKey() = default;
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY* Receive() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::string WindowsRegistry::ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) {
  OpenKey opened;
  // Only a key that is not there reads as absent; one that is there but
  // cannot be opened (no access, a damaged hive) must not hand out defaults
  // that a later save would write over the user's values.
  if (const LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, SubKey(key).c_str(), 0, KEY_QUERY_VALUE, opened.Receive());
      status != ERROR_SUCCESS) {
    if (status == ERROR_FILE_NOT_FOUND) return std::string(fallback);
    throw StoreUnreadable("Cannot read the schedule store HKEY_CURRENT_USER\\" + SubKey(key) + ": " +
                          SystemMessage(static_cast<DWORD>(status)));
  }
  const std::string valueName = UpToZero(name);
  const auto unreadable = [&] { return std::runtime_error("Failed to get data for '" + valueName + "'"); };
  const auto notText = [&] { return std::runtime_error("Invalid data type for '" + valueName + "'"); };

  DWORD type = REG_NONE;
  DWORD size = 0;
  LONG status = RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return std::string(fallback);
  if (status != ERROR_SUCCESS) throw unreadable();
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw notText();

  // Another program may make the value longer between the two queries: ask
  // again with the size it reports then.
  std::vector<char> data;
  do {
    data.assign(static_cast<std::size_t>(size) + 1, '\0');
    size = static_cast<DWORD>(data.size());
    status =
        RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
  } while (status == ERROR_MORE_DATA);
  if (status == ERROR_FILE_NOT_FOUND) return std::string(fallback);  // deleted in between
  if (status != ERROR_SUCCESS) throw unreadable();
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw notText();
  // The data need not end with a zero; the extra element of the buffer does.
  return UpToZero(std::string_view(data.data(), std::min<std::size_t>(size, data.size())));
}

void WindowsRegistry::WriteStoredText(std::string_view key, std::string_view name, std::string_view text) {
  OpenKey opened;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SubKey(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, opened.Receive(), nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("Failed to create key " + std::string(key));
  }
  const std::string valueName = UpToZero(name);
  const std::string data = UpToZero(text);
  // REG_SZ data holds the text and its terminating zero.
  if (RegSetValueExA(opened.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1)) != ERROR_SUCCESS) {
    throw std::runtime_error("Failed to set data for '" + valueName + "'");
  }
}

std::string WindowsRegistry::Location() const { return "HKEY_CURRENT_USER\\" + SubKey(kStoreKey); }

}  // namespace planora
