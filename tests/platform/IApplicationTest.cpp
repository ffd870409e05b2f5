#include <gtest/gtest.h>

#include <string>

#include "platform/core/IApplication.hpp"
#include "platform/core/IException.hpp"

namespace {

TEST(IApplication, KeepsItsOwnCopyOfTheArguments) {
  std::string prog = "daverudaz", file = "macros.odb";
  char* argv[] = {prog.data(), file.data(), nullptr};
  IApplication& app = IApplication::current();
  app.setArgs(2, argv);
  prog = "changed";  // a toolkit rewriting argv afterwards changes nothing
  file[0] = 'X';
  EXPECT_EQ(&IApplication::current(), &app);
  EXPECT_EQ(app.argc(), 2);
  EXPECT_EQ(app.argv(0), "daverudaz");
  EXPECT_EQ(app.argv(1), "macros.odb");
  EXPECT_THROW(app.argv(2), IInvalidRequest);
  EXPECT_THROW(app.argv(-1), IInvalidRequest);

  const char* withNull[] = {"p", nullptr};
  app.setArgs(2, withNull);
  EXPECT_EQ(app.argv(1), "");
  app.setArgs(0, nullptr);
  EXPECT_EQ(app.argc(), 0);
}

}  // namespace
