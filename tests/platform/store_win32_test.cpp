// The store on Windows: the registry adapter on the real registry, the side
// files on the real disk, and the whole save and load through both.
//
// Each test moves HKEY_CURRENT_USER of this process to a fresh key of its own
// (RegOverridePredefKey), so the adapter works on the real key path
// "Software\orvelia\" as it would for the user, without touching the user's
// own schedule; the fixture deletes the whole tree afterwards.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "file_bytes.h"
#include "model_fields.h"
#include "registry_win32.h"
#include "schedule_samples.h"
#include "store.h"
#include "temp_folder.h"
#include "text_files.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace test;

// HKEY_CURRENT_USER of this process redirected to HKCU\Software\planora-tests\<unique>.
class PrivateCurrentUser {
 public:
  // The unique name keeps tests that run at the same time out of each other's keys. The key is
  // made under the real HKEY_CURRENT_USER first, because the redirection needs an open handle to
  // it; from then on the predefined name leads to root_.
  PrivateCurrentUser() : path_("Software\\planora-tests\\" + UniqueName("user-")) {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &root_, nullptr) != ERROR_SUCCESS ||
        RegOverridePredefKey(HKEY_CURRENT_USER, root_) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot make a private HKEY_CURRENT_USER");
    }
  }
  // A copy would undo the redirection and close the handle a second time.
  PrivateCurrentUser(const PrivateCurrentUser&) = delete;
  PrivateCurrentUser& operator=(const PrivateCurrentUser&) = delete;
  ~PrivateCurrentUser() {
    // The redirection has to end first: path_ is relative to the real HKEY_CURRENT_USER, and while
    // redirected the deletion below would look for it inside the private key and leave the real
    // tree behind.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\planora-tests");  // only once no other test uses it
  }

  // What HKEY_CURRENT_USER stands for during the test.
  HKEY root() const { return root_; }

 private:
  // Relative to the real HKEY_CURRENT_USER, so of use only before and after the redirection.
  std::string path_;
  HKEY root_ = nullptr;
};

// A value as another program sees it: its type and its bytes.
struct RawValue {
  // REG_NONE together with a text in brackets is how StoreKey::Get reports a missing key or value.
  DWORD type = REG_NONE;
  std::string bytes;
  friend bool operator==(const RawValue&, const RawValue&) = default;
};

// Prints the bytes as decimal numbers, so that zeros and control characters show in a failure
// message. The step through unsigned char keeps high bytes positive: \xe8 prints as 232, not -24.
std::ostream& operator<<(std::ostream& out, const RawValue& value) {
  out << "type " << value.type << ", bytes";
  for (const char c : value.bytes) out << ' ' << static_cast<int>(static_cast<unsigned char>(c));
  return out;
}

// The store's key under the private HKEY_CURRENT_USER, worked on directly
// with the registry functions, as another program would.
class StoreKey {
 public:
  explicit StoreKey(const PrivateCurrentUser& user) : user_(user) {}

  // Opens without creating, so that asking does not make the key whose absence a test wants to
  // see.
  bool Exists() const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(user_.root(), kPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  void Set(const std::string& name, DWORD type, const std::string& bytes) const {
    // Exactly the bytes given are stored: a text needs its terminating zero in `bytes`, and
    // leaving it out makes a value without one. A failing ASSERT ends only this function, not the
    // test that called it.
    ASSERT_EQ(RegSetKeyValueA(user_.root(), kPath, name.c_str(), type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS)
        << name;
  }
  // The bytes as stored, without any terminating zero added.
  RawValue Get(const std::string& name) const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(user_.root(), kPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {REG_NONE, "(no key)"};
    RawValue value;
    DWORD size = 0;
    // The first call has no buffer and gives the type and the size; the second fills a buffer of
    // that size.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
      value.bytes.resize(size);
      RegQueryValueExA(key, name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()), &size);
      // The call puts the number of bytes it copied into `size`, and the text is cut to that.
      value.bytes.resize(size);
    } else {
      value = {REG_NONE, "(absent)"};
    }
    RegCloseKey(key);
    return value;
  }
  void Delete(const std::string& name) const {
    ASSERT_EQ(RegDeleteKeyValueA(user_.root(), kPath, name.c_str()), ERROR_SUCCESS) << name;
  }
  // The names of its values, as stored.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    HKEY key = nullptr;
    // A missing key gives an empty list, the same as a key without values.
    if (RegOpenKeyExA(user_.root(), kPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // Set again in each round: it goes in as the size of the buffer and comes back as the length
      // of the name, without its zero. Names of up to 255 characters fit.
      DWORD length = sizeof name;
      if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
  }
  // Makes HKCU\Software a volatile key: no lasting key can be made below it.
  void MakeSoftwareVolatile() const {
    HKEY key = nullptr;
    // To be called before the first write. If the key exists already, it is merely opened and the
    // volatile option has no effect. Afterwards Windows refuses to make a non-volatile key below
    // it.
    ASSERT_EQ(RegCreateKeyExA(user_.root(), "Software", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Without the backslash that the store's own key name ends in; both lead to the same key.
  static constexpr const char* kPath = "Software\\orvelia";

 private:
  // Held by reference, so the PrivateCurrentUser has to be declared before the StoreKey and
  // outlive it.
  const PrivateCurrentUser& user_;
};

// ---------------------------------------------------------------------------
// The registry adapter.

class WindowsRegistryTest : public testing::Test {
 protected:
  // The fallback "(absent)" cannot be mistaken for an empty value.
  std::string Read(std::string_view name, std::string_view key = kStoreKey) {
    return registry.ReadStoredText(key, name, "(absent)");
  }
  void Write(std::string_view name, std::string_view text) { registry.WriteStoredText(kStoreKey, name, text); }

  // Declared first, so that the redirection is in force before the adapter is made and ends only
  // after it is gone.
  PrivateCurrentUser user;
  StoreKey storeKey{user};
  WindowsRegistry registry;
};

TEST_F(WindowsRegistryTest, WritesRegSzWithItsTerminatingZeroUnderSoftwareOrvelia) {
  Write("nomempg1", "film \\ \"x\"");
  Write("Csceltacanale1", "");
  // The suffix s keeps the zero written at the end of the literal; a plain C string would end
  // before it and the comparison would miss the terminator.
  EXPECT_EQ(storeKey.Get("nomempg1"), (RawValue{REG_SZ, "film \\ \"x\"\0"s}));
  // Even an empty text is stored as one byte, its terminating zero.
  EXPECT_EQ(storeKey.Get("Csceltacanale1"), (RawValue{REG_SZ, "\0"s}));
  EXPECT_EQ(Read("Csceltacanale1"), "");  // empty, not the default
  EXPECT_EQ(Read("nomempg1"), "film \\ \"x\"");
  // The same key with or without the trailing backslash.
  registry.WriteStoredText("Software\\orvelia", "Edit1", "x");
  EXPECT_EQ(Read("Edit1"), "x");
  EXPECT_EQ(registry.ReadStoredText("Software\\orvelia", "nomempg1", ""), "film \\ \"x\"");
}

TEST_F(WindowsRegistryTest, ReadsBothTextKindsUnexpandedAndRefusesTheOthers) {
  // Makes the key and the value; the loop then replaces the value's type and bytes directly.
  Write("nomempg1", "x");
  const struct {
    DWORD type;
    std::string bytes;
    const char* read;  // nullptr: Invalid data type
  } cases[] = {
      {REG_SZ, "ab\0"s, "ab"},
      {REG_SZ, "ab"s, "ab"},     // without its terminating zero
      {REG_SZ, "a\0b\0"s, "a"},  // up to a first zero
      {REG_SZ, ""s, ""},
      {REG_EXPAND_SZ, "%SystemRoot%\\x\0"s, "%SystemRoot%\\x"},
      {REG_NONE, ""s, nullptr},
      {REG_BINARY, "ab"s, nullptr},
      {REG_DWORD, "\1\0\0\0"s, nullptr},
      {REG_MULTI_SZ, "a\0\0"s, nullptr},
      {REG_QWORD, "\1\0\0\0\0\0\0\0"s, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (RawValue{c.type, c.bytes}));
    storeKey.Set("nomempg1", c.type, c.bytes);
    // For a refused type Read throws before the comparison is reached, so the null c.read is not
    // used. For the others the comparison runs and no failure comes out.
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(Read("nomempg1"), c.read); }),
              c.read != nullptr ? "(no failure)" : "Invalid data type for 'nomempg1'");
  }
  Write("nomempg1", "text again");  // replaces a value of any type
  EXPECT_EQ(storeKey.Get("nomempg1"), (RawValue{REG_SZ, "text again\0"s}));
}

TEST_F(WindowsRegistryTest, KeyPathsAndValueNamesIgnoreCase) {
  Write("NomeMpg1", "first");
  // Another spelling of both the key and the value name, which must reach the value written above
  // instead of making a second one.
  registry.WriteStoredText("SOFTWARE\\Orvelia\\", "nomempg1", "second");
  EXPECT_EQ(storeKey.Names(), std::vector<std::string>{"NomeMpg1"});  // keeps its first spelling
  for (const char* key : {"Software\\orvelia\\", "software\\ORVELIA"}) {
    EXPECT_EQ(Read("NOMEMPG1", key), "second") << key;
  }
  // The path has to match as a whole: neither the key above nor one below gives the value.
  EXPECT_EQ(Read("nomempg1", "Software"), "(absent)");
  EXPECT_EQ(Read("nomempg1", "Software\\orvelia\\other"), "(absent)");
}

TEST_F(WindowsRegistryTest, AbsentKeyOrValueGivesTheFallbackAndMakesNothing) {
  EXPECT_EQ(Read("nomempg1"), "(absent)");
  // Reading must not create the key; only a write may.
  EXPECT_FALSE(storeKey.Exists());
  // Now the key is there but the value is not, the second way of being absent.
  Write("nomempg2", "there");
  EXPECT_EQ(Read("nomempg1"), "(absent)");
  EXPECT_EQ(Read("nomempg2"), "there");
}

TEST_F(WindowsRegistryTest, KeyThatCannotBeMadeFailsTheWrite) {
  // Comes before any write, since the first write would make Software as a lasting key.
  storeKey.MakeSoftwareVolatile();
  EXPECT_EQ(FailureOf([&] { Write("nomempg1", "x"); }), "Failed to create key Software\\orvelia\\");
  EXPECT_FALSE(storeKey.Exists());
  // The failed write left nothing behind, and reading still gives the fallback.
  EXPECT_EQ(Read("nomempg1"), "(absent)");
}

// ---------------------------------------------------------------------------
// The side files.

class DiskTextFilesTest : public testing::Test {
 protected:
  WorkingFolder folder;
  DiskTextFiles files;
};

TEST_F(DiskTextFilesTest, BytesGoAndComeAsTheyAre) {
  // Bytes that a text-mode file would change or stop at: a lone \n, which becomes \r\n when
  // written, and \x1a, which ends the reading. A zero, a lone \r and a byte above 127 are there as
  // well.
  const std::string bytes = "a\r\nb\nc\rd\0e\x1a\xe8\r\n"s;
  files.WriteAll("memo.txt", bytes);
  EXPECT_TRUE(files.Exists("memo.txt"));
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), bytes);
  EXPECT_EQ(files.ReadAll("memo.txt"), bytes);
  EXPECT_EQ(files.ReadAll(folder / "memo.txt"), bytes);  // a full path too

  files.WriteAll("memo.txt", "ab");  // truncated and rewritten
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "ab");
  files.WriteAll("memo.txt", "");
  // An empty write leaves an empty file, not a missing one.
  EXPECT_EQ(fs::file_size(folder / "memo.txt"), 0u);
  EXPECT_EQ(files.ReadAll("memo.txt"), "");

  const std::string big(300'000, 'x');  // more than one read
  files.WriteAll("big.txt", big);
  EXPECT_EQ(files.ReadAll("big.txt"), big);
}

// Bytes that the file already holds leave it as it is, while it is as this
// object wrote it; a file written since by someone else is written anew,
// even to the same bytes.
TEST_F(DiskTextFilesTest, AFileThatHoldsTheBytesAlreadyStaysWhileUnchanged) {
  const auto fileIndex = [&] {
    // Asks for the attributes only and shares everything, so that looking at the file does not get
    // in the way of a write.
    HANDLE file = CreateFileA((folder / "memo.txt").c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    EXPECT_TRUE(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    // The two halves form one 64-bit number that identifies the file on its volume. A file moved
    // into place brings its own, so the same number means the same file.
    return (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  };
  files.WriteAll("memo.txt", "notes\r\n");
  const unsigned long long written = fileIndex();
  files.WriteAll("memo.txt", "notes\r\n");
  EXPECT_EQ(fileIndex(), written);

  Sleep(50);                                     // past the file system's time stamp granularity
  WriteBytes(folder / "memo.txt", "notes\r\n");  // in place, by another program
  // Taken after the other program's write, which kept the file and its bytes; the number can
  // differ below only because WriteAll put a new file in its place.
  const unsigned long long rewritten = fileIndex();
  files.WriteAll("memo.txt", "notes\r\n");
  EXPECT_NE(fileIndex(), rewritten);
  // Each text goes over the one before it. First the old bytes begin the new ones, then the new
  // begin the old, so comparing only the common length would not be enough.
  for (const char* other : {"notes\r\n.", "notes\r", "NOTES\r\n", ""}) {
    files.WriteAll("memo.txt", other);
    EXPECT_EQ(ReadBytes(folder / "memo.txt"), other);
  }
  EXPECT_EQ(Entries(folder / "."), std::vector<std::string>{"memo.txt"});
}

TEST_F(DiskTextFilesTest, MissingFilesAndFolders) {
  EXPECT_FALSE(files.Exists("memo.txt"));
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt");
  fs::create_directory(folder / "folder");
  // A folder under the name does not count as a file, and reading or writing it fails with the
  // same messages as a file that cannot be opened or made.
  EXPECT_FALSE(files.Exists("folder"));
  EXPECT_EQ(FailureOf([&] { files.ReadAll("folder"); }), "Cannot open file folder");
  EXPECT_EQ(FailureOf([&] { files.WriteAll("folder", "x"); }), "Cannot create file folder");
  // The missing folder is not made, and the message repeats the name as it was passed.
  EXPECT_EQ(FailureOf([&] { files.WriteAll("no such folder\\memo.txt", "x"); }),
            "Cannot create file no such folder\\memo.txt");
}

TEST_F(DiskTextFilesTest, ReadOnlyFileIsNotReplaced) {
  WriteBytes(folder / "memo.txt", "first");
  ASSERT_TRUE(SetFileAttributesA((folder / "memo.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  // Wine keeps the attribute as the file's write permission, which does not
  // stop a process running as root.
  HANDLE probe = CreateFileA((folder / "memo.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file can be opened for writing in spite of the attribute, the refusal expected below
  // would prove nothing. Opening it changed nothing, and the handle is closed first because
  // GTEST_SKIP returns from the test.
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "read-only files can be written here (Wine as root)";
  }
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "second"); }), "Cannot create file memo.txt");
  EXPECT_EQ(files.ReadAll("memo.txt"), "first");
}

TEST_F(DiskTextFilesTest, ReplacesTheFileAndLeavesNothingBeside) {
  // Longer than what follows, so that a write over it without truncation would leave a tail.
  WriteBytes(folder / "memo.txt", "first notes, longer than the next");
  files.WriteAll("memo.txt", "second");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "second");
  files.WriteAll(folder / "memo.txt", "third");  // by its full path
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "third");
  fs::create_directory(folder / "sub");
  // Both separators lead to the same file, and the second write replaces the first.
  files.WriteAll("sub\\memo.txt", "in a folder");
  files.WriteAll("sub/memo.txt", "in a folder again");
  EXPECT_EQ(ReadBytes(folder / "sub\\memo.txt"), "in a folder again");
  // Lists both folders, so that a temporary file left in either one would show.
  EXPECT_EQ(Entries(folder / "."), (std::vector<std::string>{"memo.txt", "sub"}));
  EXPECT_EQ(Entries(folder / "sub"), std::vector<std::string>{"memo.txt"});
}

// Refused for every user, as Windows refuses to move anything over a
// read-only file; Wine alone would move over it, as root or not.
TEST_F(DiskTextFilesTest, ReadOnlyFileRefusesEvenWhereItCouldBeMovedOver) {
  WriteBytes(folder / "memo.txt", "first");
  ASSERT_TRUE(SetFileAttributesA((folder / "memo.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "second"); }), "Cannot create file memo.txt");
  EXPECT_EQ(files.ReadAll("memo.txt"), "first");
  // The write must not get through by clearing the attribute, nor leave it cleared after refusing.
  EXPECT_NE(GetFileAttributesA((folder / "memo.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Entries(folder / "."), std::vector<std::string>{"memo.txt"});
}

TEST_F(DiskTextFilesTest, FileHeldByAnotherProgram) {
  WriteBytes(folder / "memo.txt", "first");
  // Another program's handle that shares nothing; then one that writes.
  HANDLE held = CreateFileA((folder / "memo.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // A handle that shares nothing makes any other opening of the file for its data fail, so both
  // writing and reading are refused until it is closed.
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "second"); }), "Cannot create file memo.txt");
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt");
  CloseHandle(held);

  HANDLE writer = CreateFileA((folder / "memo.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The writer's handle would let readers in, so the refusal comes from ReadAll's side: it does
  // not accept a file that someone has open for writing.
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt");  // never half a file
  CloseHandle(writer);
  // The refusals leave no lasting mark: once the handles are closed the same object reads the
  // file.
  EXPECT_EQ(files.ReadAll("memo.txt"), "first");
}

TEST_F(DiskTextFilesTest, RefusedMoveLeavesNoTemporaryFile) {
  WriteBytes(folder / "memo.txt", "first");
  // Shares reading and writing but not deletion. The file could still be written in place, but it
  // cannot be moved over, so the write fails at its last step, when the new bytes already lie in a
  // temporary file.
  HANDLE held = CreateFileA((folder / "memo.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "second"); }), "Cannot create file memo.txt");
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "first");
  // The temporary file has to be removed on the way out of the failure.
  EXPECT_EQ(Entries(folder / "."), std::vector<std::string>{"memo.txt"});
}

// ---------------------------------------------------------------------------
// Saving and loading the schedule through both.

class StoreInRegistry : public testing::Test {
 protected:
  // Writes the notes file and then the values, through the same adapters that LoadMessage reads
  // with.
  void Save(const Schedule& from, const std::string& notes = "") {
    SaveWithNotes(from, notes, registry, files, format);
  }
  std::string LoadMessage() {
    // Loads into `schedule` by way of `fields`. What was applied before a failure stays there, and
    // the tests check it.
    return FailureOf([&] { LoadSchedule(fields, registry, files, format); });
  }

  // The redirection has to come before the registry adapter, and schedule before fields, which
  // refers to it; both orders follow from the declarations.
  PrivateCurrentUser user;
  StoreKey storeKey{user};
  WorkingFolder folder;
  WindowsRegistry registry;
  DiskTextFiles files;
  TimeFormat format;
  Schedule schedule;
  ModelFields fields{schedule};
};

TEST_F(StoreInRegistry, EveryKindOfValueComesBackFromSixtyOneTextValues) {
  const Schedule saved = Filled();
  const std::string notes = "line one\r\n\r\n  \\ \"notes\" \r\nlast\r\n";
  Save(saved, notes);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), notes);

  std::vector<std::string> names;
  // Collects the names the store is meant to use and checks that each holds plain text.
  for (const StoredRow& row : StoredRows()) {
    names.emplace_back(row.valueName);
    EXPECT_EQ(storeKey.Get(std::string(row.valueName)).type, static_cast<DWORD>(REG_SZ)) << row.valueName;
  }
  std::vector<std::string> stored = storeKey.Names();
  // The registry lists values in an order of its own, so both lists are sorted. Equal lists mean
  // that no value is missing and none is left over.
  std::sort(stored.begin(), stored.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(stored, names);
  EXPECT_EQ(storeKey.Get("nomempg1"), (RawValue{REG_SZ, "\0"s}));  // an empty value, not the default
  EXPECT_EQ(storeKey.Get("attivazione1"), (RawValue{REG_SZ, "-1\0"s}));
  EXPECT_EQ(storeKey.Get("attivazione2"), (RawValue{REG_SZ, "0\0"s}));
  EXPECT_EQ(storeKey.Get("tempstart9"), (RawValue{REG_SZ, "21:30:00\0"s}));

  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(saved));
  EXPECT_EQ(fields.Notes(), notes);
}

TEST_F(StoreInRegistry, AbsentKeyReadsEveryDefaultAndStopsAtTheFirstTime) {
  for (const StoredRow& row : StoredRows()) {
    // With no key at all, each row gives its own fallback text.
    EXPECT_EQ(registry.ReadStoredText(kStoreKey, row.valueName, row.fallback), row.fallback) << row.valueName;
  }
  fields.SetNotes("kept");
  // The fallback of this row is the text 'tempstart1', which is no time, so the load cannot get
  // further until a save has written real values.
  EXPECT_EQ(LoadMessage(), "'tempstart1' is not a valid time");
  EXPECT_EQ(fields.Notes(), "kept");  // no memo.txt
  for (int slot : kRecordingSlots) EXPECT_EQ(schedule.Recording(slot).name, "nomempg" + std::to_string(slot));
  EXPECT_EQ(schedule.Action(8).file, "Edit1");
  EXPECT_EQ(schedule.Action(10).file, "Edit3");
  // Not reached by the load, so it is still what a new Schedule holds.
  EXPECT_EQ(schedule.Recording(1).channel, Schedule().Recording(1).channel);
  EXPECT_FALSE(storeKey.Exists());  // loading makes nothing

  Save(Filled());  // the first save makes the key, and from then on loads run through
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(Filled()));
}

TEST_F(StoreInRegistry, ValueOfAnotherTypeStopsTheLoadAtItsRow) {
  const Schedule saved = Filled();
  Save(saved);
  // Four bytes of a number in place of the text; the name stays the same.
  storeKey.Set("nomempg3", REG_DWORD, "\1\0\0\0"s);

  EXPECT_EQ(LoadMessage(), "Invalid data type for 'nomempg3'");
  EXPECT_EQ(schedule.Recording(1).name, saved.Recording(1).name);
  EXPECT_EQ(schedule.Recording(2).name, saved.Recording(2).name);
  // The load stops at the refused row: names 1 and 2 are in, 3 and 4 keep what the schedule held
  // before.
  EXPECT_EQ(schedule.Recording(3).name, "auto");
  EXPECT_EQ(schedule.Recording(4).name, "auto");

  Save(saved);  // a save replaces it with text again
  EXPECT_EQ(storeKey.Get("nomempg3").type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(LoadMessage(), "(no failure)");
}

TEST_F(StoreInRegistry, ExpandableTextLoadsUnexpanded) {
  Save(Filled());
  // The text between the percent signs must arrive as written; expanding it would put this
  // machine's folders into the schedule, and the next save would store them.
  storeKey.Set("nomempg2", REG_EXPAND_SZ, "%SystemRoot%\\film\0"s);
  storeKey.Set("Edit1", REG_EXPAND_SZ, "%TEMP%\\x.bat\0"s);
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(schedule.Recording(2).name, "%SystemRoot%\\film");
  EXPECT_EQ(schedule.Action(8).file, "%TEMP%\\x.bat");
}

TEST_F(StoreInRegistry, ValuesNamedInAnyCaseLoad) {
  const Schedule saved = Filled();
  Save(saved);
  // Another program has written every value under an upper-case name.
  for (const StoredRow& row : StoredRows()) {
    const std::string name(row.valueName);
    std::string upper = name;
    // toupper takes only values of unsigned char, so a negative char has to be converted first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const RawValue value = storeKey.Get(name);
    // Deleted before it is set again: a value that exists keeps its first spelling, so setting it
    // under the new name alone would leave the old one.
    storeKey.Delete(name);
    storeKey.Set(upper, value.type, value.bytes);
  }
  const std::vector<std::string> names = storeKey.Names();
  // Makes sure that the renaming worked. std::find compares with case, unlike the registry;
  // without this check the load could pass on the old names.
  ASSERT_NE(std::find(names.begin(), names.end(), "NOMEMPG1"), names.end());
  ASSERT_EQ(std::find(names.begin(), names.end(), "nomempg1"), names.end());
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(saved));
}

TEST_F(StoreInRegistry, KeyThatCannotBeMadeStopsTheSaveAfterTheNotes) {
  storeKey.MakeSoftwareVolatile();
  EXPECT_EQ(FailureOf([&] { Save(Filled(), "a\r\nb"); }), "Failed to create key Software\\orvelia\\");
  // The notes are written before the first value, so they are on disk although the save failed at
  // the registry.
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "a\r\nb");
  EXPECT_FALSE(storeKey.Exists());
}

TEST_F(StoreInRegistry, NotesFileHeldByAnotherProgramStopsTheSaveBeforeAnyValue) {
  Save(Filled(), "first");
  // Shares reading only, so the file can be neither written nor moved over while the handle is
  // open.
  HANDLE held = CreateFileA((folder / "memo.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FailureOf([&] { Save(Schedule(), "second"); }), "Cannot create file memo.txt");
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "first");
  // The notes come first in a save, so their failure leaves the values of the first save in place;
  // had the save gone on, the empty schedule would load here.
  EXPECT_EQ(LoadMessage(), "(no failure)");
  EXPECT_EQ(Describe(schedule), Describe(Filled()));
}

TEST_F(StoreInRegistry, NotesAndChannelFilesByteForByte) {
  Save(Schedule(), "a\r\nb");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "a\r\nb");

  WriteBytes(folder / "memo.txt", "one\ntwo\n\nfour");
  // The load turns each lone \n into \r\n, and saving the same fields writes the notes back in
  // that form.
  LoadMessage();
  EXPECT_EQ(fields.Notes(), "one\r\ntwo\r\n\r\nfour");
  SaveSchedule(fields, registry, files, format);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "one\r\ntwo\r\n\r\nfour");

  WriteBytes(folder / "canali.txt", "A\r\n\r\nB\r\n");
  // The blank line stays as an empty entry, while the line break at the end adds none.
  EXPECT_EQ(ReadChannelList(files), (std::vector<std::string>{"A", "", "B"}));
  fs::remove(folder / "canali.txt");
  // Unlike missing notes, which a load passes over, a missing channel list is a failure.
  EXPECT_EQ(FailureOf([&] { ReadChannelList(files); }), "Cannot open file canali.txt");
}

}  // namespace
}  // namespace planora
