#include "only_user_security_win32.h"

#include <sddl.h>

#include <stdexcept>

namespace planora {

OnlyUserSecurity::OnlyUserSecurity(const std::string& sid) {
  // Protected (P): nothing is inherited from a parent's DACL.
  const std::string text = "D:P(A;;GA;;;" + sid + ")";
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
    throw std::runtime_error("Cannot read this user's identity");
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

OnlyUserSecurity::~OnlyUserSecurity() { LocalFree(descriptor_); }

}  // namespace planora
