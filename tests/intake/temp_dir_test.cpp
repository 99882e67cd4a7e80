/*
 * Tests TempDir: each instance is a distinct private folder that is removed with its contents, its
 * parent follows TMPDIR or else /tmp, and the fixed conversion files sit in the shared process
 * folder.
 */
#include "intake/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using tamberlo::intake::TempDir;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(TempDir, PrivateUniqueAndRemovedWithItsFiles) {
  std::string kept;
  {
    TempDir a;
    TempDir b;
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_NE(a.path(), b.path());
    struct stat st;
    ASSERT_EQ(stat(a.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string file = a.File(tamberlo::intake::kSliceTempName);
    EXPECT_EQ(file, a.path() + "/临地切图BMP.bmp");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    kept = a.path();
  }
  // Leaving the scope destroyed `a`, which removed the folder even though it still held a file.
  EXPECT_FALSE(Exists(kept));
}

TEST(TempDir, FollowsTmpdir) {
  TempDir outer;
  ASSERT_TRUE(outer.ok());
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  // TMPDIR is read each time a TempDir is made, so only `inner` lands under `outer`.
  setenv("TMPDIR", outer.path().c_str(), 1);
  {
    TempDir inner;
    EXPECT_EQ(inner.path().rfind(outer.path() + "/tamberlo-", 0), 0u) << inner.path();
  }
  // An unusable TMPDIR falls back to /tmp.
  setenv("TMPDIR", "/nonexistent/folder", 1);
  {
    TempDir fallback;
    EXPECT_EQ(fallback.path().rfind("/tmp/tamberlo-", 0), 0u) << fallback.path();
  }
  // Puts TMPDIR back as it was, or unsets it, so later tests are unaffected.
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST(TempDir, FixedFilesLiveInTheProcessFolder) {
  const std::string conversion = tamberlo::intake::ConversionSourcePath();
  ASSERT_FALSE(conversion.empty());
  // Both fixed paths are built on TempDir::Process(), so every call in the process shares one
  // folder.
  EXPECT_EQ(conversion, TempDir::Process().path() + "/切图转换到BMP.bmp");
  EXPECT_EQ(tamberlo::intake::SliceTempPath(), TempDir::Process().path() + "/临地切图BMP.bmp");
}

}  // namespace
