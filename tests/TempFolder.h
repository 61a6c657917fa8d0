#pragma once
// A test fixture with a fresh folder under /tmp for each test, removed afterwards (with its
// permissions restored first, for tests that make it read-only).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace daljice::testing_files {

class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/daljice-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

}  // namespace daljice::testing_files
