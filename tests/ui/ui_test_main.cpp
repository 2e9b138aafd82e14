#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Widget tests run on Qt's offscreen platform; the windows talk to a FakePlatform. They run in a
// folder of their own, since confirmed words go to the journal in the current directory.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir folder;
  if (folder.isValid()) QDir::setCurrent(folder.path());
  return RUN_ALL_TESTS();
}
