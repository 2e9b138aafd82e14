// Shows one text in a warning box and waits for the user to close it: the menu's launcher tells
// through it why the program cannot start. Qt is already there for the program itself, so the
// box needs nothing more on the desktop and looks like the program's own boxes.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "ui/maker_info.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Taken before Qt, which removes the arguments it knows from argv.
  const QString text = QString::fromLocal8Bit(argv[1]);
  QApplication app(argc, argv);
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(zolvik::ui::kApplicationTitle), text,
                  QMessageBox::Ok);
  box.exec();
  return 0;
}
