// The notes file and the channel list through the real window: notes that
// the user has not touched go back to memo.txt byte for byte, edited notes
// keep the file's encoding, and a channel list written on Windows shows and
// picks as text.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "form_fixture.h"

namespace planora::test {
namespace {

QByteArray Bytes(const std::string& bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

class SideFilesTest : public FormTest {
 protected:
  SideFilesTest() { StoreSchedule(); }

  void Start(const std::string& channels = "RAI1\r\n") {
    WriteFile(QStringLiteral("canali.txt"), Bytes(channels));
    Show();
    EXPECT_TRUE(errors_.Take().empty());
  }

  // memo.txt holds `bytes`, and "Ricarica" reads it.
  void LoadNotes(const std::string& bytes) {
    WriteFile(QStringLiteral("memo.txt"), Bytes(bytes));
    ClickReload();
  }
  // "Salva", and what memo.txt holds then.
  std::string SaveNotes() {
    ClickSave();
    EXPECT_TRUE(errors_.Take().empty());
    QFile file(dir_.filePath(QStringLiteral("memo.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }

  QPlainTextEdit* Memo() { return Find<QPlainTextEdit>("Memo1"); }

  // Types `text` into `box` as the keyboard would, one character at a time.
  static void Type(QWidget* box, const QString& text) {
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  void TypeAtEndOfNotes(const QString& text) {
    Memo()->moveCursor(QTextCursor::End);
    Type(Memo(), text);
  }
};

TEST_F(SideFilesTest, UntouchedNotesLeaveTheFileAsItIsAndComeBackWhenItIsGone) {
  Start();
  const struct {
    const char* what;
    std::string file;
    std::string saved;  // made anew: the line rules applied, a lone LF or CR made CR LF, cut at a zero byte
  } cases[] = {
      {"not UTF-8",
       "a\xC2\xA0"
       "b\xE8"
       "c\xE2\x80\xA8"
       "d\ne\r\n",
       "a\xC2\xA0"
       "b\xE8"
       "c\xE2\x80\xA8"
       "d\r\ne\r\n"},
      {"UTF-8 the box would change",
       "a\xC2\xA0"
       "b\xE2\x80\xA8"
       "c\xE2\x80\xA9"
       "d\xEF\xB7\x90\r\n",
       "a\xC2\xA0"
       "b\xE2\x80\xA8"
       "c\xE2\x80\xA9"
       "d\xEF\xB7\x90\r\n"},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFtwo\r", "\xEF\xBB\xBF\xEF\xBB\xBFtwo\r\n"},
      {"undefined in Windows-1252", "\x81\x8D\x8F\x90\x9D\xE8", "\x81\x8D\x8F\x90\x9D\xE8"},
      {"a zero byte", std::string("kept\0\xE8", 6), "kept"},
  };
  for (const auto& [what, file, saved] : cases) {
    LoadNotes(file);
    EXPECT_FALSE(Memo()->document()->isModified()) << what;
    EXPECT_EQ(SaveNotes(), file) << what << ": left as it is";
    QFile::remove(dir_.filePath(QStringLiteral("memo.txt")));
    EXPECT_EQ(SaveNotes(), saved) << what << ": made anew";
  }
}

TEST_F(SideFilesTest, EditedNotesKeepTheirFilesEncoding) {
  Start();
  const struct {
    const char* what;
    std::string file;
    QString shown;  // what the box shows of the file
    QString typed;
    std::string saved;
  } cases[] = {
      {"Windows-1252", "caff\xE8\r\n\x81\x8D\x8F\x90\x9D",
       QString::fromUtf8("caff\u00E8\n\u0081\u008D\u008F\u0090\u009D"), QStringLiteral("!"),
       "caff\xE8\r\n\x81\x8D\x8F\x90\x9D!"},
      {"the euro sign is Windows-1252", "caff\xE8 ", QString::fromUtf8("caff\u00E8 "), QString::fromUtf8("\u20AC"),
       "caff\xE8 \x80"},
      {"an arrow makes it UTF-8", "caff\xE8 \x81", QString::fromUtf8("caff\u00E8 \u0081"), QString::fromUtf8("\u2192"),
       "caff\xC3\xA8 \xC2\x81\xE2\x86\x92"},
      {"so does l with stroke", "caff\xE8", QString::fromUtf8("caff\u00E8"), QString::fromUtf8("\u0142"),
       "caff\xC3\xA8\xC5\x82"},
      {"UTF-8 with its byte-order mark",
       "\xEF\xBB\xBF"
       "caff\xC3\xA8",
       QString::fromUtf8("caff\u00E8"), QStringLiteral("!"),
       "\xEF\xBB\xBF"
       "caff\xC3\xA8!"},
      {"a no-break space and a line separator",
       "a\xC2\xA0"
       "b\xE2\x80\xA8"
       "c",
       QString::fromUtf8("a\u00A0b\u2028c"), QString::fromUtf8("\u00A0"),
       "a\xC2\xA0"
       "b\xE2\x80\xA8"
       "c\xC2\xA0"},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFx", QString(QChar(0xFEFF)) + QStringLiteral("x"),
       QStringLiteral("!"), "\xEF\xBB\xBF\xEF\xBB\xBFx!"},
      {"plain ASCII is UTF-8", "plain\r\n", QStringLiteral("plain\n"), QString::fromUtf8("\u00E8"),
       "plain\r\n\xC3\xA8"},
  };
  for (const auto& [what, file, shown, typed, saved] : cases) {
    LoadNotes(file);
    EXPECT_EQ(Memo()->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), shown) << what;
    TypeAtEndOfNotes(typed);
    EXPECT_TRUE(Memo()->document()->isModified()) << what;
    EXPECT_EQ(SaveNotes(), saved) << what;
  }
}

// Once a character has made the file UTF-8, it stays UTF-8.
TEST_F(SideFilesTest, NotesMadeUtf8StayUtf8) {
  Start();
  LoadNotes("caff\xE8");
  TypeAtEndOfNotes(QString::fromUtf8("\u2192"));
  EXPECT_EQ(SaveNotes(), "caff\xC3\xA8\xE2\x86\x92");
  QTest::keyClick(Memo(), Qt::Key_Backspace);
  EXPECT_EQ(SaveNotes(), "caff\xC3\xA8");
}

// The notes file knows one line break, whichever key makes it.
TEST_F(SideFilesTest, ShiftEnterBreaksTheLineAsEnterDoes) {
  Start();
  LoadNotes("caff\xE8");
  Memo()->moveCursor(QTextCursor::End);
  QTest::keyClick(Memo(), Qt::Key_Return, Qt::ShiftModifier);
  Type(Memo(), QStringLiteral("x"));
  QTest::keyClick(Memo(), Qt::Key_Return);
  Type(Memo(), QStringLiteral("y"));
  EXPECT_EQ(SaveNotes(), "caff\xE8\r\nx\r\ny");
}

TEST_F(SideFilesTest, NotesWithoutAFileAreUtf8) {
  Start();
  TypeAtEndOfNotes(QString::fromUtf8("\u00A0\u00E8"));
  EXPECT_EQ(SaveNotes(), "Memo1\xC2\xA0\xC3\xA8");
}

// A picked entry is the same UTF-8 text as the name typed into the box.
TEST_F(SideFilesTest, AChannelListReadsInItsOwnEncoding) {
  for (const char* list : {"RAI1\r\nRAI\xE8\r\n", "\xEF\xBB\xBFRAI1\r\nRAI\xC3\xA8"}) {
    form_.reset();
    Pump();
    Start(list);
    auto* picked = Find<QComboBox>("Csceltacanale2");
    ASSERT_EQ(picked->count(), 2);
    EXPECT_EQ(picked->itemText(0), QStringLiteral("RAI1"));
    EXPECT_EQ(picked->itemText(1), QString::fromUtf8("RAI\u00E8"));
    picked->setCurrentIndex(1);
    EXPECT_EQ(form_->logic().schedule().Recording(2).channel, "RAI\xC3\xA8");

    auto* typed = Find<QComboBox>("Csceltacanale3");
    typed->lineEdit()->clear();
    Type(typed->lineEdit(), QString::fromUtf8("RAI\u00E8"));
    EXPECT_EQ(form_->logic().schedule().Recording(3).channel, "RAI\xC3\xA8");

    ClickSave();
    EXPECT_EQ(Stored("Csceltacanale2"), "RAI\xC3\xA8");
  }
}

}  // namespace
}  // namespace planora::test
