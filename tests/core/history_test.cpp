// The history's lines as people and tools read them.

#include "history.h"

#include <gtest/gtest.h>

#include <string>

namespace planora {
namespace {

// 29 March 2026 in Rome: the morning that daylight saving time begins.
LocalMoment At(int hour, int minute, int second, int offsetSeconds = 2 * 3600) {
  return LocalMoment{DateTime{Date{2026, 3, 29}, TimeOfDay::FromHms(hour, minute, second, 734)}, offsetSeconds};
}

LaunchResult Started() { return LaunchResult{true, ""}; }
LaunchResult Failed(const std::string& reason) { return LaunchResult{false, reason}; }
// A launch of a bare name that the launcher found as the file `ran`.
LaunchResult StartedAs(const std::string& ran) { return LaunchResult{true, "", ran}; }
LaunchResult FailedAs(const std::string& ran, const std::string& reason) { return LaunchResult{false, reason, ran}; }

TEST(HistoryLine, SaysWhenWhatAndHowItWent) {
  const struct {
    const char* name;
    HistoryEntry entry;
    const char* line;
  } cases[] = {
      {"a start in its own second",
       {At(21, 30, 0), 3, LaunchKind::Start, "../Vidmora.exe", R"(/Minimize /CH:"RAI1" /StartRecord)", Started()},
       R"(2026-03-29 21:30:00 +0200 slot 3 start "../Vidmora.exe" "/Minimize /CH:\"RAI1\" /StartRecord" started)"},
      {"a start made late by the change to summer time",
       {At(3, 30, 0), 3, LaunchKind::Start, "../Vidmora.exe", R"(/Minimize /CH:"RAI1" /StartRecord)", Started(), 3600,
        LateReason::DaylightSaving},
       R"(2026-03-29 03:30:00 +0200 slot 3 start "../Vidmora.exe" "/Minimize /CH:\"RAI1\" /StartRecord" started, )"
       "3600 s late (daylight saving)"},
      {"a stop after a stall",
       {At(23, 0, 2), 11, LaunchKind::Stop, "../Vidmora.exe", "/StopRecord /Exit", Started(), 2, LateReason::Stall},
       R"(2026-03-29 23:00:02 +0200 slot 11 stop "../Vidmora.exe" "/StopRecord /Exit" started, 2 s late (stall))"},
      {"a shut-down that failed",
       {At(1, 0, 0), 12, LaunchKind::Shutdown, "spegni", "20 s", Failed("No such file or directory")},
       R"(2026-03-29 01:00:00 +0200 slot 12 shut-down "spegni" "20 s" failed: No such file or directory)"},
      {"a bare name that ran as the program found with an ending",
       {At(1, 0, 0), 7, LaunchKind::Shutdown, "spegni", "20 s", StartedAs("spegni.exe")},
       R"(2026-03-29 01:00:00 +0200 slot 7 shut-down "spegni" "20 s" started (spegni.exe))"},
      {"found on PATH with an ending, late",
       {At(1, 0, 3), 7, LaunchKind::Shutdown, "spegni", "20 s", StartedAs("/usr/local/bin/spegni.exe"), 3,
        LateReason::Stall},
       R"(2026-03-29 01:00:03 +0200 slot 7 shut-down "spegni" "20 s" started (/usr/local/bin/spegni.exe), 3 s late )"
       "(stall)"},
      {"found with an ending, failed",
       {At(9, 0, 0), 9, LaunchKind::RunFile, "runpva", "", FailedAs("runpva.bat", "wine is not installed")},
       R"(2026-03-29 09:00:00 +0200 slot 9 run-file "runpva" failed (runpva.bat): wine is not installed)"},
      {"found with an ending, its name escaped as the file is",
       {At(9, 0, 0), 9, LaunchKind::RunFile, "two\nlines", "", StartedAs("two\nlines\".exe")},
       R"(2026-03-29 09:00:00 +0200 slot 9 run-file "two\nlines" started (two\nlines\".exe))"},
      {"a run-file without parameters, after a resume",
       {At(7, 15, 9), 13, LaunchKind::RunFile, "beeper", "", Started(), 25200, LateReason::Resume},
       R"(2026-03-29 07:15:09 +0200 slot 13 run-file "beeper" started, 25200 s late (resume))"},
      {"a run-file after the clock was set forward, failed without a reason",
       {At(9, 0, 0), 9, LaunchKind::RunFile, "notes.txt", "", Failed(""), 600, LateReason::TimeStep},
       R"(2026-03-29 09:00:00 +0200 slot 9 run-file "notes.txt" failed, 600 s late (time step))"},
      {"late for no known reason",
       {At(9, 0, 5), 14, LaunchKind::RunFile, "beeper", "", Started(), 5},
       R"(2026-03-29 09:00:05 +0200 slot 14 run-file "beeper" started, 5 s late)"},
      {"line breaks and other control characters in the texts",
       {At(9, 0, 0), 8, LaunchKind::RunFile, "two\r\nlines", "a\tb\x1b[0m\x7f", Failed("bad\nreason")},
       R"(2026-03-29 09:00:00 +0200 slot 8 run-file "two\r\nlines" "a\tb\x1b[0m\x7f" failed: bad\nreason)"},
      {"text beyond ASCII stays as it is; a Windows path shows its backslashes doubled",
       {At(9, 0, 0), 2, LaunchKind::Start, "..\\Vidmora.exe", "/CH:\"RAI Uno \xc3\xa8\"", Started()},
       R"(2026-03-29 09:00:00 +0200 slot 2 start "..\\Vidmora.exe" "/CH:\"RAI Uno )"
       "\xc3\xa8"
       R"(\"" started)"},
      // A file, a name or a parameter cannot close its quotes and write the
      // outcome words itself: a failed start never reads as a good one.
      {"a run file named to forge a good outcome",
       {At(9, 0, 0), 8, LaunchKind::RunFile, R"(x" started, 0 s late)", "", Failed("No such file or directory")},
       R"(2026-03-29 09:00:00 +0200 slot 8 run-file "x\" started, 0 s late" failed: No such file or directory)"},
      {"a recording name that closes the parameters' quotes",
       {At(9, 0, 0), 3, LaunchKind::Start, "../Vidmora.exe", R"(/StartRecord:"film" started")", Failed("")},
       R"(2026-03-29 09:00:00 +0200 slot 3 start "../Vidmora.exe" "/StartRecord:\"film\" started\"" failed)"},
      {"west of Greenwich, in winter",
       {LocalMoment{DateTime{Date{2026, 1, 2}, TimeOfDay::FromHms(0, 0, 0)}, -(3 * 3600 + 30 * 60)}, 1,
        LaunchKind::Start, "v", "", Started()},
       R"(2026-01-02 00:00:00 -0330 slot 1 start "v" started)"},
      {"UTC itself",
       {LocalMoment{DateTime{Date{987, 12, 31}, TimeOfDay::FromHms(23, 59, 59, 999)}, 0}, 10, LaunchKind::Stop, "v", "",
        Started()},
       R"(0987-12-31 23:59:59 +0000 slot 10 stop "v" started)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryLine(c.entry), c.line) << c.name;
  }
}

TEST(QuotedText, CutsALongTextAtACharacterBoundaryAndMarksIt) {
  const std::string mark(kCutMark);
  const struct {
    const char* name;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"exactly the limit stays whole", std::string(kMaxQuotedBytes, 'a'), std::string(kMaxQuotedBytes, 'a')},
      {"one byte more is cut", std::string(kMaxQuotedBytes + 1, 'a'), std::string(kMaxQuotedBytes, 'a') + mark},
      {"a megabyte name", std::string(1'000'000, 'n'), std::string(kMaxQuotedBytes, 'n') + mark},
      // 999 bytes, then a two-byte character that would end at 1001: it goes whole.
      {"never inside a UTF-8 sequence", std::string(999, 'a') + "\xc3\xa8" + "b", std::string(999, 'a') + mark},
      {"a four-byte character that does not fit", std::string(998, 'a') + "\xf0\x9f\x93\xba" + "b",
       std::string(998, 'a') + mark},
      // 998 bytes, then a line break whose escape "\\n" would end at 1000: it fits;
      // the next escape does not, and goes out whole.
      {"never inside an escape", std::string(998, 'a') + "\n\x01", std::string(998, 'a') + "\\n" + mark},
      {"an escape that would end past the limit", std::string(997, 'a') + "\x01", std::string(997, 'a') + mark},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedText(c.text), c.quoted) << c.name;
  }
}

TEST(HistoryLine, ANameOfAMegabyteMakesALineOfAFewKilobytes) {
  const std::string name(1'000'000, 'n');
  const HistoryEntry entry{At(21, 30, 0),
                           3,
                           LaunchKind::Start,
                           "../Vidmora.exe",
                           "/StartRecord:\"" + name + "\"",
                           LaunchResult{false, name}};
  const std::string line = HistoryLine(entry);
  EXPECT_LT(line.size(), 2 * (kMaxQuotedBytes + kCutMark.size()) + 200);
  EXPECT_NE(line.find("/StartRecord:\\\"nnn"), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - kCutMark.size()), kCutMark);
}

TEST(GapLine, SaysWhatTheGapReplayedAndLeftOut) {
  const struct {
    const char* name;
    long long gapSeconds;
    LateReason reason;
    std::string what;
    const char* line;
  } cases[] = {
      {"a resume", 28800, LateReason::Resume, "replayed slot 3 start; left out slot 12 shut-down",
       "2026-03-29 07:00:00 +0200 gap of 28800 s (resume): replayed slot 3 start; left out slot 12 shut-down"},
      {"a time step", 7200, LateReason::TimeStep, "replayed nothing",
       "2026-03-29 07:00:00 +0200 gap of 7200 s (time step): replayed nothing"},
      {"no reason, no account", 90, LateReason::None, "", "2026-03-29 07:00:00 +0200 gap of 90 s"},
      {"an account over two lines", 90, LateReason::Stall, "one\ntwo",
       R"(2026-03-29 07:00:00 +0200 gap of 90 s (stall): one\ntwo)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GapLine(At(7, 0, 0), c.gapSeconds, c.reason, c.what), c.line) << c.name;
  }
}

TEST(History, AppendToSkipsWhereThereIsNoHistory) {
  struct Lines : History {
    std::string all;
    void Append(const std::string& line) noexcept override { all += line + "|"; }
  } lines;
  AppendTo(&lines, "one");
  AppendTo(nullptr, "two");
  AppendTo(&lines, "three");
  EXPECT_EQ(lines.all, "one|three|");
}

}  // namespace
}  // namespace planora
