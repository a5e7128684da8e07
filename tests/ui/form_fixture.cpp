#include "form_fixture.h"

#include <QFile>
#include <QTimer>

#include "qt_tick_timer.h"
#include "sqlite_registry.h"

namespace planora::testing {

namespace {

std::string DefaultStoredValue(const StoredRow& row) {
  switch (row.field) {
    case Field::Name: return "auto";
    case Field::File:
    case Field::Channel: return std::string(Slot(row.slot).initialText);
    case Field::Start:
    case Field::Stop: return "00:00:00";
    case Field::Armed: return "0";
  }
  return {};
}

}  // namespace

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
    registry.WriteStoredText(kStoreKey, row.valueName, given != values.end() ? given->second : DefaultStoredValue(row));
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

ui::TForm1& FormTest::MakeForm() {
  WindowServices services{
      clock_,
      files_,
      [this] { return std::make_unique<SqliteRegistry>(registryPath_); },
      [this](const std::string& file, const std::string& parameters) { launches_.emplace_back(file, parameters); },
      TimeFormat{},
  };
  form_ = std::make_unique<ui::TForm1>(services);
  form_->tickTimer().timer().stop();
  errors_.Watch(form_.get());
  return *form_;
}

ui::TForm1& FormTest::Show() {
  if (!form_) MakeForm();
  form_->show();
  Pump();
  return *form_;
}

}  // namespace planora::testing
