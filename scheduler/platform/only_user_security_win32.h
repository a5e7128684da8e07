#pragma once
// Security attributes that grant everything to one user's SID and nothing to
// anybody else, for the kernel objects through which the copies of one user
// find each other (the mutex, the folder section, the command pipe). Without
// them a named object takes the default DACL, which lets everyone read.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace planora {

class OnlyUserSecurity {
 public:
  // `sid` as text ("S-1-5-21-..."). Throws "Cannot read this user's identity".
  explicit OnlyUserSecurity(const std::string& sid);
  ~OnlyUserSecurity();
  OnlyUserSecurity(const OnlyUserSecurity&) = delete;
  OnlyUserSecurity& operator=(const OnlyUserSecurity&) = delete;

  // Not inherited by child processes.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace planora
