// The real planora.exe's window at other densities under Wine: every control
// at its design box scaled, the fonts grown with it, and WM_DPICHANGED
// placing it all again. The density is the Wine prefix's LogPixels, which
// every program of the prefix reads as it starts; the tests hold the store
// key's lock, so no other window test runs meanwhile, and set 96 back in
// their teardown (and every window test sets it as it starts).

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "design_scale.h"
#include "form_layout_table.h"
#include "locale_format.h"
#include "planora_process_win32.h"
#include "timeline.h"
#include "win32_controls.h"
#include "win32_dpi.h"

namespace planora::win32_test {
namespace {

using namespace std::chrono_literals;

Schedule WithOneBar() {
  Schedule schedule;
  for (int slot : kRecordingSlots) schedule.Recording(slot).channel = "RAI1";
  schedule.Recording(2) = {true, "auto", TimeOfDay::FromHms(6, 0, 0), TimeOfDay::FromHms(12, 0, 0), "RAI1"};
  return schedule;
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, 10'000, &result);
  return static_cast<LRESULT>(result);
}

// A design box at `dpi`, each value scaled on its own.
Place ScaledPlace(const ui::Box& box, int dpi) {
  return {MulDiv(box.left, dpi, 96), MulDiv(box.top, dpi, 96), MulDiv(box.width, dpi, 96), MulDiv(box.height, dpi, 96)};
}

bool Near(const Place& a, const Place& b) {
  return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.width - b.width) <= 1 &&
         std::abs(a.height - b.height) <= 1;
}

// The height of a list entry in the design font at `dpi`, as this process draws it.
int FontHeightAt(int dpi) {
  HFONT font = ui::MakeDesignFont(ui::kWindowFontPixels, ui::DesignScale(dpi));
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return static_cast<int>(metrics.tmHeight);
}

// How wide `text` is in the design font at `dpi`, as this process draws it.
int TextWidthAt(const std::string& text, int dpi) {
  HFONT font = ui::MakeDesignFont(ui::kWindowFontPixels, ui::DesignScale(dpi));
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return static_cast<int>(size.cx);
}

class PlanoraAtDensity : public PlanoraWin32 {
 protected:
  void SetUp() override {
    PlanoraWin32::SetUp();
    // This process reads the window's places as they are, unscaled.
    ui::DeclareDpiAwareness();
  }
  void TearDown() override {
    SetPrefixDpi(ui::kDesignDpi);
    PlanoraWin32::TearDown();
  }

  void StartAt(int dpi) {
    ASSERT_NO_FATAL_FAILURE(SetPrefixDpi(dpi));
    Store(WithOneBar(), "");
    WriteWorkFile("canali.txt", "RAI1\r\nLa 7\r\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    // Start-up has drawn the timeline once slot 2's bar has its caption.
    ASSERT_TRUE(WaitFor([&] { return Bar() != nullptr; }, 20s));
  }

  HWND Bar() {
    const TimelineLayout layout = ComputeTimelineLayout(WithOneBar(), TimeOfDay{}, ReadLocaleTimeFormat());
    return FindControl("Button", layout.bars[1].caption);
  }

  // Every check against the design boxes scaled to `dpi`.
  void ExpectScaledTo(int dpi) {
    SCOPED_TRACE(::testing::Message() << "at " << dpi << " dpi");
    RECT inside{};
    GetClientRect(window_, &inside);
    EXPECT_NEAR(inside.right, MulDiv(759, dpi, 96), 1);
    EXPECT_NEAR(inside.bottom, MulDiv(515, dpi, 96), 1);

    HWND group = FindControl("Button", std::string(ui::kGroupBox.caption));
    ASSERT_NE(group, nullptr);
    const struct {
      bool inGroupBox;
      const char* className;
      ui::Box box;
    } controls[] = {
        {false, "Button", {3, 8, 417, 481}},               // SCHEDULA
        {false, "Button", {109, 23, 75, 42}},              // Minimizza
        {false, "Button", {273, 19, 138, 25}},             // AGGIORNA GRAFICO -->
        {true, "Button", {239, 40, 50, 17}},               // Esci
        {true, "Button", {296, 46, 113, 17}},              // Edit lista canali
        {false, "Button", {14, 73, 17, 17}},               // CheckBox1
        {true, "Button", {10, 252, 97, 17}},               // CheckBox12
        {false, "Edit", {38, 72, 97, 21}},                 // nomempg1
        {false, "SysDateTimePick32", {14, 20, 89, 21}},    // the clock
        {false, "SysDateTimePick32", {222, 206, 73, 25}},  // tempstop6
        {false, "SysDateTimePick32", {90, 371, 73, 25}},   // tempstart7
        {false, "ComboBox", {302, 72, 113, 21}},           // Csceltacanale1
        {false, "ComboBox", {32, 454, 76, 21}},            // Edit3
        {true, "Edit", {184, 336, 228, 137}},              // Memo1
        {false, "PlanoraDayRectangle", {464, 0, 183, 460}},
    };
    for (const auto& control : controls) {
      const Place expected = ScaledPlace(control.box, dpi);
      SCOPED_TRACE(::testing::Message() << control.className << " expected near " << expected);
      HWND found = nullptr;
      for (HWND child : Controls(control.inGroupBox ? group : window_)) {
        if (ClassOf(child) == control.className && Near(PlaceOf(child), expected)) found = child;
      }
      EXPECT_NE(found, nullptr);
    }

    // The hour marks stand where designed and show their whole text: scaled,
    // a mark grows to its text where the font draws it wider than its box.
    for (const ui::LabelDesign& mark : ui::kHourMarks) {
      const std::string caption(mark.caption);
      SCOPED_TRACE(caption);
      HWND label = FindControl("Static", caption);
      ASSERT_NE(label, nullptr);
      const Place expected = ScaledPlace(mark.box, dpi);
      const Place place = PlaceOf(label);
      EXPECT_NEAR(place.left, expected.left, 1);
      EXPECT_NEAR(place.top, expected.top, 1);
      EXPECT_NEAR(place.height, expected.height, 1);
      if (dpi == 96) {
        EXPECT_EQ(place.width, mark.box.width);
      } else {
        EXPECT_GE(place.width, std::max(expected.width - 1, TextWidthAt(caption, dpi)));
        // Never over the day rectangle.
        EXPECT_LE(place.left + place.width, MulDiv(464, dpi, 96) + 1);
      }
    }

    // Slot 2's bar, 6:00 to 12:00, scaled as the day is.
    const TimelineLayout layout = ComputeTimelineLayout(WithOneBar(), TimeOfDay{}, ReadLocaleTimeFormat());
    HWND bar = Bar();
    ASSERT_NE(bar, nullptr);
    const Place barExpected = ScaledPlace({470, layout.bars[1].top, ui::kBarWidth, layout.bars[1].height}, dpi);
    EXPECT_TRUE(Near(PlaceOf(bar), barExpected)) << PlaceOf(bar) << " for " << barExpected;

    // The font: a list entry is as high as the design font at this density,
    // and that grows with the density.
    HWND channel = nullptr;
    for (HWND child : Controls(window_)) {
      if (ClassOf(child) == "ComboBox" && Near(PlaceOf(child), ScaledPlace({302, 72, 113, 21}, dpi))) channel = child;
    }
    ASSERT_NE(channel, nullptr);
    const auto entryHeight = static_cast<int>(Send(channel, CB_GETITEMHEIGHT, 0));
    EXPECT_EQ(entryHeight, FontHeightAt(dpi));
    EXPECT_NEAR(entryHeight, MulDiv(FontHeightAt(96), dpi, 96), 2);
  }
};

class PlanoraAtEachDensity : public PlanoraAtDensity, public ::testing::WithParamInterface<int> {};

TEST_P(PlanoraAtEachDensity, ControlsStandAtTheirDesignBoxesScaled) {
  ASSERT_NO_FATAL_FAILURE(StartAt(GetParam()));
  ExpectScaledTo(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Densities, PlanoraAtEachDensity, ::testing::Values(96, 120, 144),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

// Moved to a screen of another density, the window takes the place that
// Windows suggests and scales everything again; back at 96, all stands
// exactly as designed.
TEST_F(PlanoraAtDensity, DpiChangedScalesTheWindowAgain) {
  ASSERT_NO_FATAL_FAILURE(StartAt(96));
  RECT* remote = static_cast<RECT*>(
      VirtualAllocEx(process_.hProcess, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(remote, nullptr);
  const auto changeTo = [&](int dpi, RECT suggested) {
    ASSERT_TRUE(WriteProcessMemory(process_.hProcess, remote, &suggested, sizeof suggested, nullptr));
    Send(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
    RECT outer{};
    GetWindowRect(window_, &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(outer.right, suggested.right);
    EXPECT_EQ(outer.bottom, suggested.bottom);
  };

  // Windows suggests the window's inside scaled, in the frame it has.
  RECT before{};
  GetWindowRect(window_, &before);
  RECT inside{};
  GetClientRect(window_, &inside);
  const int frameWidth = before.right - before.left - inside.right;
  const int frameHeight = before.bottom - before.top - inside.bottom;
  const SIZE at144{MulDiv(759, 144, 96) + frameWidth, MulDiv(515, 144, 96) + frameHeight};
  ASSERT_NO_FATAL_FAILURE(changeTo(144, {20, 10, 20 + at144.cx, 10 + at144.cy}));
  ExpectScaledTo(144);

  ASSERT_NO_FATAL_FAILURE(changeTo(96, before));
  ExpectScaledTo(96);
  HWND group = FindControl("Button", std::string(ui::kGroupBox.caption));
  EXPECT_NE(ControlAt(window_, "Button", {3, 8, 417, 481}), nullptr);
  EXPECT_NE(ControlAt(group, "Edit", {184, 336, 228, 137}), nullptr);
  EXPECT_NE(ControlAt(window_, "ComboBox", {302, 72, 113, 21}), nullptr);
  VirtualFreeEx(process_.hProcess, remote, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace planora::win32_test
