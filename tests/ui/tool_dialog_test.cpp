#include "state/word_tables.h"
#include "ui/dialogs/tool_dialog.h"

#include <functional>
#include <memory>

#include <QTest>
#include <gtest/gtest.h>

#include "tests/ui/fake_platform.h"
#include "tests/ui/test_support.h"
#include "ui/dialogs/add_words_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/main_window.h"

namespace zolvik::ui {
namespace {

using MakeDialog = std::function<std::unique_ptr<ToolDialog>(TfMain&)>;

const MakeDialog kDialogs[] = {
    [](TfMain& main) { return std::make_unique<TfOpcije>(main, &main); },
    [](TfMain& main) { return std::make_unique<TfAdd>(main, &main); },
};

class ToolDialogTest : public ::testing::Test {
 protected:
  FakePlatform p;
  WordTables tables;
  TfMain w{p, tables};
};

TEST_F(ToolDialogTest, AnOwnedDialogStaysOnTopWhileItsOwnerDoes) {
  for (const MakeDialog& make : kDialogs) {
    const std::unique_ptr<ToolDialog> dialog = make(w);
    for (bool owner_on_top : {true, false, true}) {
      w.SetStaysOnTop(owner_on_top);
      // Starts as the wrong answer, so the check below fails if the callback never runs.
      bool on_top = !owner_on_top;
      EXPECT_TRUE(RunModal(*dialog, [&] { dialog->exec(); },
                           [&] { on_top = p.isStayOnTop(dialog.get()); }));
      EXPECT_EQ(on_top, owner_on_top) << dialog->metaObject()->className();
    }
  }
}

TEST_F(ToolDialogTest, AModalDialogMinimisedAloneComesBack) {
  for (const MakeDialog& make : kDialogs) {
    const std::unique_ptr<ToolDialog> dialog = make(w);
    bool came_back = false;
    RunModal(*dialog, [&] { dialog->exec(); }, [&] {
      dialog->showMinimized();
      came_back = QTest::qWaitFor([&] { return !dialog->isMinimized(); }, 2000);
    });
    EXPECT_TRUE(came_back) << dialog->metaObject()->className();
  }
}

TEST_F(ToolDialogTest, AModalDialogMinimisedWithItsOwnerStaysDown) {
  const std::unique_ptr<ToolDialog> dialog = kDialogs[0](w);
  w.show();
  bool stayed_down = false;
  RunModal(*dialog, [&] { dialog->exec(); }, [&] {
    w.showMinimized();
    // The owner is already minimised here; the wait then gives a dialog that would come back the
    // time to do so.
    dialog->showMinimized();
    QTest::qWait(100);
    stayed_down = dialog->isMinimized();
    w.showNormal();
  });
  EXPECT_TRUE(stayed_down);
}

}  // namespace
}  // namespace zolvik::ui
