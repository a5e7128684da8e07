#include "form_fixture.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <string>
#include "qt_tick_timer.h"

#include "form_layout_table.h"
#include "qt_tick_timer.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"

namespace planora::test {

FormTest::FormTest() : previousDir_(QDir::currentPath()) {
  EXPECT_TRUE(dir_.isValid());
  QDir::setCurrent(dir_.path());
  registryPath_ = dir_.filePath(QStringLiteral("config/planora/registry.sqlite3")).toStdString();
}

FormTest::~FormTest() {
  form_.reset();
  Pump();
  QDir::setCurrent(previousDir_);
}

void FormTest::StoreSchedule(const std::map<std::string, std::string>& values) {
  SqliteRegistry registry(registryPath_);
  for (const StoredRow& row : StoredRows()) {
    const auto given = values.find(std::string(row.valueName));
    registry.WriteStoredText(kStoreKey, row.valueName, given != values.end() ? given->second : DesignStoredText(row));
  }
}

std::string FormTest::Stored(const std::string& name) {
  SqliteRegistry registry(registryPath_);
  return registry.ReadStoredText(kStoreKey, name, "<absent>");
}

void FormTest::WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(dir_.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

ui::QtSchedulerWindow& FormTest::MakeForm() {
  WindowServices services{
      .clock = clock_,
      .files = files_,
      .makeRegistry = [this] { return std::make_unique<SqliteRegistry>(registryPath_); },
      .launch =
          [this](const std::string& file, const std::string& parameters) {
            launches_.emplace_back(file, parameters);
            return LaunchResult{true, {}};
          },
      .format = TimeFormat{},
  };
  form_ = std::make_unique<ui::QtSchedulerWindow>(services);
  form_->tickTimer().Stop();
  errors_.Watch(form_.get());
  return *form_;
}

ui::QtSchedulerWindow& FormTest::Show() {
  if (!form_) MakeForm();
  form_->show();
  Pump();
  return *form_;
}

void FormTest::ClickSave() { ClickButtonOf(&SchedulerWindow::SaveClicked); }
void FormTest::ClickReload() { ClickButtonOf(&SchedulerWindow::ReloadClicked); }
void FormTest::ClickExit() { ClickButtonOf(&SchedulerWindow::ExitClicked); }
void FormTest::ClickMinimize() { ClickButtonOf(&SchedulerWindow::MinimizeClicked); }
void FormTest::ClickRefresh() { ClickButtonOf(&SchedulerWindow::RefreshClicked); }
void FormTest::ClickEditChannels() { ClickButtonOf(&SchedulerWindow::EditChannelsClicked); }

void FormTest::ClickButtonOf(void (SchedulerWindow::*handler)()) {
  for (const ui::ButtonDesign& button : ui::kButtons) {
    if (button.click != handler) continue;
    if (auto* pushButton = Find<QPushButton>(std::string(button.control.name).c_str())) {
      QTest::mouseClick(pushButton, Qt::LeftButton);
    }
    return;
  }
  ADD_FAILURE() << "no button of the design calls this handler";
}

}  // namespace planora::test
