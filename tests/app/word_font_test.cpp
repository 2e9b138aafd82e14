// Where the program takes its word font from: beside itself first, else its installed data folder.
#include "app/word_font.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zolvik::ui {
namespace {

// A prefix as an install lays it out: bin/ for the program, share/zolvik/ for its data.
class WordFontTest : public ::testing::Test {
 protected:
  WordFontTest() {
    EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    EXPECT_TRUE(QDir(root.path()).mkpath(QStringLiteral("share/zolvik")));
  }

  QString Path(const char* relative) const { return root.filePath(QString::fromUtf8(relative)); }
  void Touch(const char* relative) const {
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString ProgramFolder() const { return Path("bin") + QLatin1Char('/'); }

  QTemporaryDir root;
};

TEST_F(WordFontTest, TakesTheFontBesideTheProgramFirst) {
  Touch("bin/yhelvb.fon");
  Touch("share/zolvik/yhelvb.fon");
  EXPECT_EQ(WordFontPath(ProgramFolder()), Path("bin/yhelvb.fon"));
}

TEST_F(WordFontTest, ElseTakesTheInstalledDataFolder) {
  Touch("share/zolvik/yhelvb.fon");
  EXPECT_EQ(WordFontPath(ProgramFolder()), Path("share/zolvik/yhelvb.fon"));
}

TEST_F(WordFontTest, WithoutAnyFontNamesThePlaceBesideTheProgram) {
  EXPECT_EQ(WordFontPath(ProgramFolder()), Path("bin/yhelvb.fon"));
}

}  // namespace
}  // namespace zolvik::ui
