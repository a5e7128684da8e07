#pragma once
// What another program reads of a file or folder that planora-remote made
// for the user alone on Windows: its DACL, protected, with one entry that
// allows the user every right and passes nothing on.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>

#include "user_instance_win32.h"

namespace planora::remote::test {

inline bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// The file's DACL, as another program reads it: protected, with one entry
// that allows the user every right and passes nothing on. Wine keeps no
// DACL of a file: it makes the Unix mode from the one given at creation
// (the owner's bits alone for ours) and reads back the mode's entries, for
// SYSTEM and the owner, and for Everyone where others may read. There the
// test asks for nobody but the user and SYSTEM.
inline void ExpectUserAlone(const std::filesystem::path& path) {
  SCOPED_TRACE(path.string());
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr);
  PSID user = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA(CurrentUserSid().c_str(), &user));
  PSID system = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-18", &system));
  int userEntries = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    if (EqualSid(&allowed->SidStart, user)) {
      ++userEntries;
      EXPECT_TRUE(allowed->Mask == GENERIC_ALL || allowed->Mask == FILE_ALL_ACCESS) << std::hex << allowed->Mask;
    } else {
      char* sid = nullptr;
      ConvertSidToStringSidA(&allowed->SidStart, &sid);
      EXPECT_TRUE(UnderWine() && EqualSid(&allowed->SidStart, system)) << "also granted to " << sid;
      LocalFree(sid);
    }
  }
  EXPECT_EQ(userEntries, 1);
  if (!UnderWine()) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "inherits its folder's entries";
    EXPECT_EQ(dacl->AceCount, 1);
  }
  LocalFree(system);
  LocalFree(user);
  LocalFree(descriptor);
}

}  // namespace planora::remote::test
