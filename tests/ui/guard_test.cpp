#include "ui/platform/guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "core/errors.h"
#include "core/folder_entry.h"
#include "tests/ui/fake_platform.h"

namespace zolvik::ui {
namespace {

TEST(GuardTest, ShowsWhatAHandlerThrewWithAFullStop) {
  struct Case {
    std::function<void()> handler;
    QString shown;
  };
  const Case cases[] = {
      {[] { throw Error("Cannot open file Zolvik.dat"); }, "Cannot open file Zolvik.dat."},
      {[] { throw Error("Already ends."); }, "Already ends."},
      {[] { throw std::runtime_error("other"); }, "other."},
      // A file that cannot be written (the journal's append, for one) says why.
      {[] { throw FileCreateError("Zolvik.jnl", "the disk is full"); },
       "Cannot create file Zolvik.jnl: the disk is full."},
      // The library's own text would be a bare "std::bad_alloc.".
      {[] { throw std::bad_alloc(); }, "Not enough memory."},
      {[] { throw 42; }, "Unknown error."},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    EXPECT_FALSE(RunGuarded(platform, c.handler));
    EXPECT_EQ(platform.errors, QStringList{c.shown});
  }
  FakePlatform platform;
  EXPECT_TRUE(RunGuarded(platform, [] {}));
  EXPECT_TRUE(platform.errors.isEmpty());
}

}  // namespace
}  // namespace zolvik::ui
