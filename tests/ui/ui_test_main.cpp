#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run on Qt's offscreen platform; the windows talk to a FakePlatform.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
