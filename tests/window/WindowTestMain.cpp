// SPDX-License-Identifier: MIT
// The window tests run inside the simulator's own application object, on the offscreen
// platform unless another one is asked for.
#include <gtest/gtest.h>

#include <optional>

#include "frontpanel/Application.h"
#include "support/TempFolder.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Without XDG_RUNTIME_DIR Qt makes /tmp/runtime-<user> and leaves it there: this run gets a
  // runtime folder of its own instead, removed when it ends.
  std::optional<TempFolder> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime.emplace();
    qputenv("XDG_RUNTIME_DIR", runtime->Path().c_str());
  }
  TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
