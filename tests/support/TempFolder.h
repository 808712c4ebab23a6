// A folder of one test's own under the temporary directory (TMPDIR, or /tmp), with a unique
// name, removed with everything in it when the test ends: tests never write to a fixed path,
// so two runs at once never share a file and a run leaves nothing behind.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "tq4test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, without a trailing slash; empty if it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
