// The C run-time's file calls: names through the layer's current directory, errno as
// the run-time sets it, and stream I/O through the stand-in's file calls.
#include "platform/w32/crt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/w32/environment.h"
#include "platform/w32/error.h"
#include "platform/w32/fault_testing.h"
#include "platform/w32/file.h"
#include "platform/w32/path.h"
#include "tests/platform/w32/process_test_support.h"

namespace {

// Each test starts with drive D mapped to a fresh scratch directory and the layer's current
// directory set to D:\Cur, so every relative name below lands inside Cur.
class CrtTest : public yrltest::W32ProcessTest {
 protected:
  void SetUp() override {
    W32ProcessTest::SetUp();
    // Cur has to exist on the host before the layer will accept it as the current directory.
    dir_.make_dir("Cur");
    ASSERT_TRUE(w32::w32_set_drive('D', dir_.path().c_str()));
    ASSERT_TRUE(w32::SetCurrentDirectoryA("D:\\Cur"));
  }
  // Maps a name relative to D:\Cur to its host path, so results can be checked with the host's own
  // calls; for example, at("sub/moved.txt") is dir_.at("Cur/sub/moved.txt").
  std::string at(const std::string& relative) { return dir_.at("Cur/" + relative); }

  yrltest::ScratchDir dir_;
};

// Several Win32 codes collapse to one errno value: both not-found codes and a bad network name
// give ENOENT, and a code with no closer match, such as ERROR_GEN_FAILURE, gives EINVAL.
TEST(CrtErrno, Win32CodesMapAsTheRunTimeMapsThem) {
  struct Case {
    w32::DWORD code;
    int error;
  } cases[] = {
      {w32::ERROR_SUCCESS, 0},
      {w32::ERROR_FILE_NOT_FOUND, ENOENT},
      {w32::ERROR_PATH_NOT_FOUND, ENOENT},
      {w32::ERROR_BAD_NET_NAME, ENOENT},
      {w32::ERROR_ACCESS_DENIED, EACCES},
      {w32::ERROR_SHARING_VIOLATION, EACCES},
      {w32::ERROR_INVALID_HANDLE, EBADF},
      {w32::ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
      {w32::ERROR_NOT_SAME_DEVICE, EXDEV},
      {w32::ERROR_FILE_EXISTS, EEXIST},
      {w32::ERROR_ALREADY_EXISTS, EEXIST},
      {w32::ERROR_DISK_FULL, ENOSPC},
      {w32::ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
      {w32::ERROR_BROKEN_PIPE, EPIPE},
      {w32::ERROR_INVALID_NAME, EINVAL},
      {w32::ERROR_GEN_FAILURE, EINVAL},
  };
  // Streaming the code into the message names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(w32::w32_errno_from_error(c.code), c.error) << c.code;
}

TEST_F(CrtTest, RelativeNamesResolveAgainstTheLayersCurrentDirectory) {
  // The host's working directory is recorded so the end of the test can show that none of the
  // layer's directory calls moved it.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  FILE* file = w32::fopen("note.txt", "w");
  ASSERT_NE(file, nullptr);
  // The test expects exactly 1 from fputs on success.
  EXPECT_EQ(std::fputs("line\n", file), 1);
  EXPECT_EQ(std::fclose(file), 0);
  EXPECT_EQ(read_all(at("note.txt")), "line\n");  // no text mode: LF stays LF

  w32::_stat st{};
  // The lookup in upper case still finds the file because names match without regard to case; the
  // size of 5 is "line\n" with no CR added.
  EXPECT_EQ(w32::stat("NOTE.TXT", &st), 0);
  EXPECT_EQ(st.st_size, 5);
  // Mode 6 asks for read and write access together.
  EXPECT_EQ(w32::_access("note.txt", 6), 0);
  EXPECT_EQ(w32::_mkdir("sub"), 0);
  // The backslash in the target acts as a separator, so the file ends up at sub/moved.txt on the
  // host.
  EXPECT_EQ(w32::rename("note.txt", "sub\\moved.txt"), 0);
  EXPECT_EQ(read_all(at("sub/moved.txt")), "line\n");
  EXPECT_EQ(w32::_chdir("sub"), 0);
  // The first field is the access time and the second is the modification time, as the host stat
  // checks below confirm.
  w32::_utimbuf times{1000000000, 1100000000};
  EXPECT_EQ(w32::_utime("moved.txt", &times), 0);
  struct ::stat real;
  ASSERT_EQ(::stat(at("sub/moved.txt").c_str(), &real), 0);
  EXPECT_EQ(real.st_mtime, 1100000000);
  EXPECT_EQ(real.st_atime, 1000000000);
  EXPECT_EQ(w32::_unlink("moved.txt"), 0);
  // The test steps back out of sub first, so that sub can be removed.
  EXPECT_EQ(w32::_chdir(".."), 0);
  EXPECT_EQ(w32::_rmdir("sub"), 0);
  char cwd[300];
  ASSERT_NE(w32::_getcwd(cwd, sizeof cwd), nullptr);
  // After _chdir into sub and back with "..", the layer reports D:\Cur again, spelled with
  // backslashes.
  EXPECT_STREQ(cwd, "D:\\Cur");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
}

// The rows run in order against shared files, so each row sees what earlier rows left; for
// example, old.txt goes from "old" to "Nld", then "new", "new+1" and "new+1+2".
TEST_F(CrtTest, StreamModes) {
  dir_.make_file("Cur/old.txt", "old");
  dir_.make_file("Cur/locked.txt", "keep");
  // The host's read-only bits make the layer refuse "w" and "a" opens of this file with EACCES.
  chmod(at("locked.txt").c_str(), 0444);
  struct Case {
    const char* name;
    const char* mode;
    const char* write;  // null: nothing written
    const char* read;   // read from the start after writing; null: not readable
    const char* left;   // the file afterwards; null: the open fails
    // This is the errno expected when the open is refused, and 0 otherwise.
    int error;
  } cases[] = {
      {"old.txt", "r", nullptr, "old", "old", 0},
      {"old.txt", "rb+", "N", "Nld", "Nld", 0},
      {"old.txt", "w", "new", nullptr, "new", 0},
      {"old.txt", "a", "+1", nullptr, "new+1", 0},
      {"old.txt", "at+", "+2", "new+1+2", "new+1+2", 0},
      {"made.txt", "wb", "m", nullptr, "m", 0},
      {"missing.txt", "r", nullptr, nullptr, nullptr, ENOENT},
      {"no\\dir.txt", "w", nullptr, nullptr, nullptr, ENOENT},
      {"locked.txt", "w", nullptr, nullptr, nullptr, EACCES},
      {"locked.txt", "a", nullptr, nullptr, nullptr, EACCES},
      {"..\\Cur", "r", nullptr, nullptr, nullptr, EACCES},
      {"old.txt", "x", nullptr, nullptr, nullptr, EINVAL},
      {"old.txt", "r++", nullptr, nullptr, nullptr, EINVAL},
      {"old.txt", "rq", nullptr, nullptr, nullptr, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    // Clearing errno keeps a stale value from an earlier row from satisfying the check.
    errno = 0;
    FILE* file = w32::fopen(c.name, c.mode);
    if (c.left == nullptr) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(errno, c.error);
      continue;
    }
    ASSERT_NE(file, nullptr);
    if (c.write != nullptr) {
      EXPECT_EQ(std::fputs(c.write, file), 1);
    }
    if (c.read != nullptr) {
      // Seeking between a write and a read is required on an update stream; with "at+" the read
      // still sees the whole file even though the writes went to the end.
      EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
      char buffer[32] = {};
      // One byte is held back so the buffer stays terminated; 31 bytes is more than any expected
      // content.
      std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
      EXPECT_EQ(std::string(buffer, got), c.read);
    }
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(read_all(at(c.name)), c.left);
  }
  // The file survived both refused write and append opens unchanged.
  EXPECT_EQ(read_all(at("locked.txt")), "keep");
  // The wide open finds old.txt despite the different case, and its first byte is 'n' from the "w"
  // row.
  FILE* wide = w32::_wfopen(u"Old.Txt", u"r");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::fgetc(wide), 'n');
  EXPECT_EQ(std::fclose(wide), 0);
  errno = 0;
  // A null name is refused with EINVAL rather than being dereferenced.
  EXPECT_EQ(w32::fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

// A full disk shows at the flush or the close, as on the real run-time: what the stream
// reports written is exactly what reached the file.
TEST_F(CrtTest, AFaultInTheFileCallsAppearsAtFlushAndClose) {
  FILE* file = w32::fopen("full.txt", "w");
  ASSERT_NE(file, nullptr);
  // The next WriteFile fails with disk full, and because fputs only buffers, the failure first
  // shows at fflush.
  ASSERT_TRUE(w32::fault_testing_fail_on_call("WriteFile", 1, w32::ERROR_DISK_FULL));
  EXPECT_EQ(std::fputs("buffered", file), 1);  // nothing written yet
  errno = 0;
  EXPECT_EQ(std::fflush(file), EOF);
  EXPECT_EQ(errno, ENOSPC);
  // The failed flush also sets the stream's error indicator.
  EXPECT_NE(std::ferror(file), 0);
  std::fclose(file);
  // The file stays empty because the only write failed.
  EXPECT_EQ(read_all(at("full.txt")), "");

  file = w32::fopen("part.txt", "w");
  ASSERT_NE(file, nullptr);
  // The next WriteFile writes only 4 bytes, so the close flushes the 8 buffered bytes, gets a
  // short write, returns EOF with ENOSPC and leaves "abcd" in the file.
  ASSERT_TRUE(w32::fault_testing_short_write("WriteFile", 1, 4));
  EXPECT_EQ(std::fputs("abcdefgh", file), 1);
  errno = 0;
  EXPECT_EQ(std::fclose(file), EOF);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(read_all(at("part.txt")), "abcd");

  // The run-time call itself counts apart from the Win32 call under it.
  w32::fault_testing_reset();
  // The injected fault hits the run-time's own fopen count, so the first open fails before any
  // Win32 call is made.
  ASSERT_TRUE(w32::fault_testing_fail_on_call("fopen", 1, w32::ERROR_ACCESS_DENIED));
  errno = 0;
  EXPECT_EQ(w32::fopen("part.txt", "r"), nullptr);
  EXPECT_EQ(errno, EACCES);
  file = w32::fopen("part.txt", "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fclose(file), 0);
  // The reset cleared the counts from the earlier opens, so these are only the two opens since
  // then; only the second one reached CreateFileA.
  EXPECT_EQ(w32::fault_testing_calls("fopen"), 2);
  EXPECT_EQ(w32::fault_testing_calls("CreateFileA"), 1);
}

TEST_F(CrtTest, DescriptorOpensTakeTheRunTimesFlags) {
  dir_.make_file("Cur/old.txt", "old");
  // _O_BINARY is accepted, and the read returns the 3 bytes of "old".
  int fd = w32::_open("old.txt", w32::_O_RDONLY | w32::_O_BINARY);
  ASSERT_GE(fd, 0);
  char buffer[8] = {};
  EXPECT_EQ(::read(fd, buffer, sizeof buffer), 3);
  EXPECT_EQ(::close(fd), 0);
  EXPECT_NE(fcntl(0, F_GETFD), -1);

  // With only _S_IREAD the file is created read-only, yet this first descriptor can still write to
  // it.
  fd = w32::_open("made.txt", w32::_O_WRONLY | w32::_O_CREAT | w32::_O_EXCL, w32::_S_IREAD);
  ASSERT_GE(fd, 0);
  // Descriptors the layer opens carry close-on-exec, so they are not inherited across an exec.
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(::write(fd, "x", 1), 1);
  EXPECT_EQ(::close(fd), 0);
  // Each refused open expects -1 and the given errno; the last two rows reject conflicting access
  // bits and an unrecognised flag bit with EINVAL.
  struct Case {
    const char* name;
    int flags;
    int error;
  } refused[] = {
      {"made.txt", w32::_O_WRONLY | w32::_O_CREAT | w32::_O_EXCL, EEXIST},
      {"made.txt", w32::_O_WRONLY, EACCES},  // made without _S_IWRITE: read-only
      {"missing.txt", w32::_O_RDONLY, ENOENT},
      {"..\\Cur", w32::_O_RDONLY, EACCES},
      {"old.txt", w32::_O_WRONLY | w32::_O_RDWR, EINVAL},
      {"old.txt", 0x10000, EINVAL},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_EQ(w32::_open(c.name, c.flags, w32::_S_IREAD | w32::_S_IWRITE), -1);
    EXPECT_EQ(errno, c.error);
  }
  // _O_APPEND puts the write at the end, so "old" becomes "old!".
  fd = w32::_wopen(u"OLD.TXT", w32::_O_WRONLY | w32::_O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "!", 1), 1);
  EXPECT_EQ(::close(fd), 0);
  EXPECT_EQ(read_all(at("old.txt")), "old!");
}

TEST_F(CrtTest, StatModesFollowTheAttributes) {
  dir_.make_file("Cur/plain.txt", "12345");
  dir_.make_file("Cur/ro.txt", "1");
  chmod(at("ro.txt").c_str(), 0444);
  dir_.make_file("Cur/run.EXE", "");
  dir_.make_dir("Cur/folder");
  dir_.make_dir("Cur/folder/inner");
  dir_.make_file("Cur/twice.txt", "22");
  // A hard link gives one file two names, so both twice.txt and other.txt report two links.
  ASSERT_EQ(::link(at("twice.txt").c_str(), at("other.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  // The expected modes copy the owner's bits into group and others: 0x180|0x30|0x6 is read-write
  // for all three, 0x100|0x20|0x4 is read-only, and 0x1C0|0x38|0x7 adds execute, which is given to
  // the .EXE name and to the directory.
  struct Case {
    const char* name;
    int mode;
    long long size;
    int links;
  } cases[] = {
      {"plain.txt", w32::_S_IFREG | 0x180 | 0x30 | 0x6, 5, 1},
      {"ro.txt", w32::_S_IFREG | 0x100 | 0x20 | 0x4, 1, 1},
      {"run.EXE", w32::_S_IFREG | 0x1C0 | 0x38 | 0x7, 0, 1},
      {"folder", w32::_S_IFDIR | 0x1C0 | 0x38 | 0x7, 0, 1},  // one name, as on Win32
      {"twice.txt", w32::_S_IFREG | 0x180 | 0x30 | 0x6, 2, 2},
      {"pipe", w32::_S_IFIFO | 0x180 | 0x30 | 0x6, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32::_stat st{};
    ASSERT_EQ(w32::stat(c.name, &st), 0);
    EXPECT_EQ(st.st_mode, c.mode);
    EXPECT_EQ(st.st_size, c.size);
    EXPECT_EQ(st.st_nlink, c.links);
    struct ::stat real;
    ASSERT_EQ(::stat(at(c.name).c_str(), &real), 0);
    // The 64-bit modification time has to equal the host's.
    EXPECT_EQ(st.st_mtime64, real.st_mtime);
    w32::_stat wide{};
    // The ASCII name is widened unit by unit so _wstat can be checked against the same modes.
    std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
    ASSERT_EQ(w32::_wstat(name.c_str(), &wide), 0);
    EXPECT_EQ(wide.st_mode, c.mode);
  }
  // A device (where the test may make one), without opening it.
  if (::mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    w32::_stat device{};
    ASSERT_EQ(w32::stat("null", &device), 0);
    // Only the type bits are compared for the device.
    EXPECT_EQ(device.st_mode & w32::_S_IFMT, w32::_S_IFCHR);
  }
  w32::_stat st{};
  errno = 0;
  EXPECT_EQ(w32::stat("missing", &st), -1);
  EXPECT_EQ(errno, ENOENT);
  // A null result buffer is refused with EINVAL.
  EXPECT_EQ(w32::stat("plain.txt", nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(CrtTest, NameCallsFailWithTheRunTimesErrno) {
  dir_.make_file("Cur/a", "a");
  dir_.make_file("Cur/b", "b");
  dir_.make_file("Cur/ro", "r");
  chmod(at("ro").c_str(), 0444);
  dir_.make_dir("Cur/full");
  dir_.make_file("Cur/full/x");
  // errno read right after each call.
  auto error_of = [](int result) { return result == -1 ? errno : 0; };
  // Renaming onto an existing name is refused with EACCES instead of replacing b, as the checks at
  // the end confirm.
  EXPECT_EQ(error_of(w32::rename("a", "b")), EACCES);
  EXPECT_EQ(error_of(w32::rename("none", "c")), ENOENT);
  EXPECT_EQ(error_of(w32::_unlink("ro")), EACCES);
  // _unlink on a directory gives EACCES, not a directory-specific code.
  EXPECT_EQ(error_of(w32::_unlink("full")), EACCES);
  EXPECT_EQ(error_of(w32::_mkdir("a")), EEXIST);
  EXPECT_EQ(error_of(w32::_mkdir("none\\sub")), ENOENT);
  EXPECT_EQ(error_of(w32::_rmdir("full")), ENOTEMPTY);
  // _rmdir on a plain file is expected to report ENOTEMPTY.
  EXPECT_EQ(error_of(w32::_rmdir("a")), ENOTEMPTY);
  EXPECT_EQ(error_of(w32::_access("ro", 2)), EACCES);
  EXPECT_EQ(error_of(w32::_access("ro", 4)), 0);
  // Mode 1 is not a mode _access accepts, so the call gives EINVAL.
  EXPECT_EQ(error_of(w32::_access("a", 1)), EINVAL);
  // _chdir to a file reports ENOENT.
  EXPECT_EQ(error_of(w32::_chdir("a")), ENOENT);
  EXPECT_EQ(error_of(w32::_utime("ro", nullptr)), EACCES);
  EXPECT_EQ(error_of(w32::_unlink("none")), ENOENT);
  EXPECT_EQ(error_of(w32::_rmdir("none")), ENOENT);
  EXPECT_EQ(error_of(w32::_access("none", 0)), ENOENT);
  EXPECT_EQ(error_of(w32::_utime("none", nullptr)), ENOENT);
  EXPECT_EQ(read_all(at("b")), "b");  // never replaced
  EXPECT_EQ(read_all(at("a")), "a");
}

TEST_F(CrtTest, CurrentAndFullNamesAndTemporaryNames) {
  char small[4];
  errno = 0;
  // Four bytes cannot hold "D:\Cur" plus its terminator, which needs 7, so the call returns null
  // with ERANGE.
  EXPECT_EQ(w32::_getcwd(small, sizeof small), nullptr);
  EXPECT_EQ(errno, ERANGE);
  // With a null buffer the call allocates the result, and the caller frees it with std::free.
  char* made = w32::_getcwd(nullptr, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made, "D:\\Cur");
  std::free(made);

  char full[300];
  // The "x\..\" part cancels out, and none of the named parts need to exist.
  ASSERT_NE(w32::_fullpath(full, "x\\..\\y.txt", sizeof full), nullptr);
  EXPECT_STREQ(full, "D:\\Cur\\y.txt");
  ASSERT_NE(w32::_fullpath(full, nullptr, sizeof full), nullptr);
  EXPECT_STREQ(full, "D:\\Cur");
  errno = 0;
  // "D:\Cur\y.txt" needs 13 bytes, but small has only 4.
  EXPECT_EQ(w32::_fullpath(small, "y.txt", sizeof small), nullptr);
  EXPECT_EQ(errno, ERANGE);
  // "\z" is rooted on the current drive, which is D.
  made = w32::_fullpath(nullptr, "\\z", 0);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made, "D:\\z");
  std::free(made);

  // TMP first when it is a directory, then the directory given, then the current one.
  const char* saved = std::getenv("TMP");
  // The value is copied because setenv below may invalidate the pointer getenv returned.
  std::string kept = saved != nullptr ? saved : "";
  // These are made at the scratch root, so the layer sees them as D:\given and D:\tmp.
  dir_.make_dir("given");
  dir_.make_dir("tmp");
  struct Case {
    const char* tmp;  // null: unset
    const char* directory;
    const char* expected_directory;
  } cases[] = {
      {"D:\\tmp", "D:\\given", "D:\\tmp\\"},
      {"D:\\nowhere", "D:\\given", "D:\\given\\"},
      {nullptr, "D:\\given", "D:\\given\\"},
      {nullptr, "D:\\nowhere", "D:\\Cur\\"},
      {nullptr, nullptr, "D:\\Cur\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory != nullptr ? c.directory : "(null)");
    if (c.tmp != nullptr) {
      setenv("TMP", c.tmp, 1);
    } else {
      unsetenv("TMP");
    }
    // Two calls in a row must give different names, and the checks below show that neither file is
    // created.
    char* first = w32::_tempnam(c.directory, "yrl");
    char* second = w32::_tempnam(c.directory, "yrl");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string name = first;
    // Each name starts with the chosen directory, a trailing backslash and the prefix "yrl".
    EXPECT_EQ(name.substr(0, std::strlen(c.expected_directory) + 3),
              std::string(c.expected_directory) + "yrl");
    EXPECT_STRNE(first, second);
    EXPECT_EQ(w32::GetFileAttributesA(first), w32::INVALID_FILE_ATTRIBUTES);  // not made
    std::free(first);
    std::free(second);
  }
  // Restoring TMP keeps its change from leaking into later tests.
  if (saved != nullptr) {
    setenv("TMP", kept.c_str(), 1);
  } else {
    unsetenv("TMP");
  }
}

}  // namespace
