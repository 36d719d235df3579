/*
 * Checks how files behave through _lcreat, _lopen, _lread, _lwrite, _llseek and _lclose, on real
 * files in a fresh temporary folder per test. Tests fill files with Pattern, act through a handle,
 * then look at the result past the handle, with Contents, Names and StatOf. The central rule is
 * that bytes written after _lcreat show under the name at _lclose, which swaps the new file in or
 * reports an error. InPlace covers targets that must keep their identity instead, and FailedSave
 * covers disks that run out. WriteAsSaved and CountsWithRoom form a pair: one makes the writes,
 * the other predicts their counts.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/win16.h"
#include "tests/kernel/small_disk.h"

namespace {

// _lread and _lwrite return an unsigned count, so the signed HFILE_ERROR has to be converted
// before it is compared with one. The tests ask for at most 8192 bytes a call, so no genuine count
// can equal it.
constexpr UINT kCountError = static_cast<UINT>(HFILE_ERROR);

// Byte i depends on i alone: 5, 18, 31 and so on, wrapping at 256. A shorter pattern is therefore
// the start of a longer one, and tests that replace one pattern by another tell old from new by
// length. Keep the two sizes different when adding such a test.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 13u + 5u) & 0xFFu);
    }
    return bytes;
}

// Gives each test its own empty folder, so that Names can be compared with an exact list and a
// leftover temporary file shows up as an extra entry.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ =
            (std::filesystem::temp_directory_path() / "kernel-files-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string itself, so templ must be a writable
        // copy, and dir_ may be set only afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overloads keep a failed clean-up from throwing out of TearDown. The
        // permissions come first because entries cannot be removed from a folder its owner may not
        // write to.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    // Returns a temporary string. Using c_str() on it within the same call is fine; a pointer kept
    // beyond that statement would dangle, which is why tests that reuse a path store the string.
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    // Bypasses the functions under test. The name may include a subfolder, which must exist
    // already. The stream is flushed and closed on return, so the bytes are there for the next
    // call.
    void WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
};

std::vector<std::uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector, which then fails the
    // comparison with the expected bytes.
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

// What a folder holds, hidden files included, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives entries in no specified order, so without the sort a comparison
    // with a list of names could fail by chance. Subfolders are listed but not entered.
    std::sort(names.begin(), names.end());
    return names;
}

// Follows symbolic links, so a link reports its target's inode and mode. A failure is recorded
// with EXPECT because ASSERT needs a function returning void; the caller then gets a zeroed
// struct.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// The counts of a save as the program makes it: a 14-byte header, then the
// rest in chunks of 8192 bytes, stopping at the first that comes short.
std::vector<UINT> WriteAsSaved(HFILE file, const std::vector<std::uint8_t>& data) {
    std::vector<UINT> counts;
    for (std::size_t at = 0; at < data.size();) {
        // Data must hold at least 14 bytes, or none at all, since the first chunk is not cut to
        // the size. For 3 * 8192 + 100 = 24676 bytes the chunks are 14, 8192, 8192, 8192 and 86.
        const std::size_t chunk = at == 0 ? 14 : std::min<std::size_t>(8192, data.size() - at);
        const UINT n = _lwrite(file, data.data() + at, static_cast<UINT>(chunk));
        counts.push_back(n);
        if (n != chunk) {
            break;
        }
        at += chunk;
    }
    return counts;
}

// The counts that writing `data` as above gives on a disk that takes
// `room` bytes of it: full counts, then the rest of the room, then an error.
std::vector<UINT> CountsWithRoom(const std::vector<std::uint8_t>& data, std::size_t room) {
    std::vector<UINT> counts;
    for (std::size_t at = 0; at < data.size();) {
        // Must split the data just as WriteAsSaved does, or the two lists stop matching.
        const std::size_t chunk = at == 0 ? 14 : std::min<std::size_t>(8192, data.size() - at);
        if (at + chunk > room) {
            // With 1500000 bytes of data and room for 1000000, 14 and 122 chunks of 8192 fit,
            // 999438 bytes in all, and the next count is the remaining 562. The error value comes
            // first only when a chunk ends exactly at the room: with room for 8206 the counts are
            // 14, 8192, error.
            counts.push_back(at < room ? static_cast<UINT>(room - at) : kCountError);
            break;
        }
        counts.push_back(static_cast<UINT>(chunk));
        at += chunk;
    }
    return counts;
}

TEST_F(Files, WrittenInChunksReadsBackTheSame) {
    // The 17 extra bytes make the last chunk a partial one, both when writing and when reading.
    const std::vector<std::uint8_t> data = Pattern(3 * 8192 + 17);
    const std::string path = PathOf("round.bin");

    HFILE out = _lcreat(path.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    for (std::size_t at = 0; at < data.size(); at += 8192) {
        const UINT chunk = static_cast<UINT>(std::min<std::size_t>(8192, data.size() - at));
        ASSERT_EQ(_lwrite(out, data.data() + at, chunk), chunk);
    }
    EXPECT_EQ(_lclose(out), 0);
    EXPECT_EQ(std::filesystem::file_size(path), data.size());

    HFILE in = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(in, HFILE_ERROR);
    std::vector<std::uint8_t> back(data.size());
    for (std::size_t at = 0; at < back.size(); at += 8192) {
        const UINT chunk = static_cast<UINT>(std::min<std::size_t>(8192, back.size() - at));
        ASSERT_EQ(_lread(in, back.data() + at, chunk), chunk);
    }
    EXPECT_EQ(back, data);
    std::uint8_t extra = 0;
    EXPECT_EQ(_lread(in, &extra, 1), 0u) << "at the end nothing more comes";
    EXPECT_EQ(_lclose(in), 0);
}

TEST_F(Files, ReadPastTheEndReturnsWhatThereIs) {
    WriteFile("short.bin", Pattern(100));
    HFILE in = _lopen(PathOf("short.bin").c_str(), OF_READ);
    ASSERT_NE(in, HFILE_ERROR);
    // The 0xCC filling lets the check of buffer[100] below notice a read that writes beyond the
    // 100 bytes it reports.
    std::vector<std::uint8_t> buffer(8192, 0xCC);
    EXPECT_EQ(_lread(in, buffer.data(), 8192), 100u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 100), Pattern(100));
    EXPECT_EQ(buffer[100], 0xCC) << "nothing written past what was read";
    EXPECT_EQ(_lread(in, buffer.data(), 8192), 0u);
    _lclose(in);
}

TEST_F(Files, CountZeroMovesNothing) {
    WriteFile("some.bin", Pattern(10));
    HFILE f = _lopen(PathOf("some.bin").c_str(), OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    // The position is 0 here, so a zero-length write that cut the file at the position would leave
    // it empty; the size check at the end would catch that. The null buffer shows that it is not
    // touched for a count of zero.
    EXPECT_EQ(_lwrite(f, nullptr, 0), 0u);
    EXPECT_EQ(_lread(f, nullptr, 0), 0u);
    std::uint8_t buffer[10] = {};
    EXPECT_EQ(_lread(f, buffer, 10), 10u) << "the position did not move";
    _lclose(f);
    EXPECT_EQ(std::filesystem::file_size(PathOf("some.bin")), 10u) << "not truncated";
}

TEST_F(Files, CreateTruncatesAnExistingFile) {
    WriteFile("old.bin", Pattern(5000));
    HFILE out = _lcreat(PathOf("old.bin").c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    const std::vector<std::uint8_t> data = Pattern(14);
    EXPECT_EQ(_lwrite(out, data.data(), 14), 14u);
    EXPECT_EQ(_lclose(out), 0);
    EXPECT_EQ(std::filesystem::file_size(PathOf("old.bin")), 14u);
}

TEST_F(Files, ReadOnlyAttributeCreatesAReadOnlyFile) {
    const std::string path = PathOf("ro.bin");
    HFILE out = _lcreat(path.c_str(), 1);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "BM", 2), 2u) << "the new handle still writes";
    EXPECT_EQ(_lclose(out), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; none may be left, although the handle
    // that created the file could write.
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(Files, WhatCannotBeOpenedGivesAnError) {
    const std::string missing = PathOf("missing.bmp");
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(_lopen(missing.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(missing.c_str(), OF_WRITE), HFILE_ERROR) << "_lopen does not create";
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(_lopen(dir_.c_str(), OF_READ), HFILE_ERROR) << "a directory";
    EXPECT_EQ(_lcreat(dir_.c_str(), 0), HFILE_ERROR) << "a directory";
    EXPECT_EQ(_lcreat(PathOf("no/such/dir.bmp").c_str(), 0), HFILE_ERROR);
    EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat(nullptr, 0), HFILE_ERROR);
    // A FIFO without a writer would block a reader for ever.
    EXPECT_EQ(_lopen(fifo.c_str(), OF_READ), HFILE_ERROR);
    // Opening a FIFO for writing can block as well, until a reader comes, so creating over one
    // must also be refused rather than wait.
    EXPECT_EQ(_lcreat(fifo.c_str(), 0), HFILE_ERROR);
}

TEST_F(Files, BadHandlesAreRefused) {
    WriteFile("some.bin", Pattern(10));
    std::uint8_t buffer[10] = {};

    HFILE f = _lopen(PathOf("some.bin").c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, buffer, 10), kCountError) << "opened for reading only";
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(_lclose(f), HFILE_ERROR) << "closed twice";
    // Nothing is opened between the first close and this read, so the old number cannot have been
    // given out again.
    EXPECT_EQ(_lread(f, buffer, 10), kCountError);

    for (HFILE bad : {HFILE{-1}, HFILE{-2}, HFILE{0x7FFF}}) {
        EXPECT_EQ(_lread(bad, buffer, 10), kCountError) << bad;
        EXPECT_EQ(_lwrite(bad, buffer, 10), kCountError) << bad;
        EXPECT_EQ(_lclose(bad), HFILE_ERROR) << bad;
    }

    // A descriptor the process opened by other means is not a file handle.
    const int foreign = open(PathOf("some.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(foreign, 0);
    // Within this range the cast to HFILE keeps the number, so the calls below really are given
    // this descriptor.
    ASSERT_LE(foreign, 0x7FFF);
    EXPECT_EQ(_lread(static_cast<HFILE>(foreign), buffer, 10), kCountError);
    EXPECT_EQ(_lclose(static_cast<HFILE>(foreign)), HFILE_ERROR);
    // F_GETFD gives the descriptor's flags while it is open and -1 once it is closed, so this
    // equality also proves that the refused _lclose left it alone.
    EXPECT_EQ(fcntl(foreign, F_GETFD), FD_CLOEXEC) << "and it stays open";
    close(foreign);
}

TEST_F(Files, FullDeviceGivesAShortOrFailedWrite) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::vector<std::uint8_t> data = Pattern(8192);
    // Both handles are opened before the first turn of the loop. A device can be reached either
    // way, by opening or by creating.
    for (HFILE out : {_lopen("/dev/full", OF_WRITE), _lcreat("/dev/full", 0)}) {
        ASSERT_NE(out, HFILE_ERROR);
        const UINT written = _lwrite(out, data.data(), 8192);
        // The error value is tested separately because, as an unsigned number, it is not below
        // 8192.
        EXPECT_TRUE(written == kCountError || written < 8192u) << written;
        // The failed write does not make the close fail here, unlike in FailedSave, where the
        // close has a file to put in place.
        EXPECT_EQ(_lclose(out), 0);
    }
}

// An existing file is replaced by a new one only once the new one is
// complete: until the close the old bytes stay under the name.
TEST_F(Files, AnExistingFileIsReplacedWhenClosed) {
    const std::vector<std::uint8_t> old = Pattern(5000);
    WriteFile("old.bmp", old);
    const std::string path = PathOf("old.bmp");
    // With a common umask such as 022 a fresh file would get 0644, so 0640 after the close shows
    // that the mode was carried over from the old file.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const ino_t oldInode = StatOf(path).st_ino;

    const std::vector<std::uint8_t> data = Pattern(3 * 8192 + 100);
    HFILE out = _lcreat(path.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(WriteAsSaved(out, data), CountsWithRoom(data, data.size()));
    EXPECT_EQ(Contents(path), old) << "the old file stays until the new one is complete";
    EXPECT_EQ(Names(dir_).size(), 2u) << "the new file is written beside it";
    EXPECT_EQ(_lclose(out), 0);

    EXPECT_EQ(Contents(path), data);
    const struct stat now = StatOf(path);
    // Old and new file exist side by side until the close, so they cannot share an inode number; a
    // differing number proves the swap.
    EXPECT_NE(now.st_ino, oldInode) << "replaced, not rewritten";
    EXPECT_EQ(now.st_mode & 07777, 0640u) << "the old file's mode bits";
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"old.bmp"});
}

TEST_F(Files, ANewFileAppearsWhenClosedWithTheUsualMode) {
    const mode_t before = umask(027);
    const std::string path = PathOf("new.bmp");
    HFILE out = _lcreat(path.c_str(), 0);
    // The umask is put back before the close, so the expected mode, 0666 less 027 = 0640, holds
    // only if the umask in force at _lcreat is the one that counts. Restoring it before the ASSERT
    // also keeps a failure from passing it on to later tests.
    umask(before);
    ASSERT_NE(out, HFILE_ERROR);
    const std::vector<std::uint8_t> data = Pattern(20000);
    WriteAsSaved(out, data);
    EXPECT_FALSE(std::filesystem::exists(path)) << "a partial file never shows under the name";
    EXPECT_EQ(_lclose(out), 0);
    EXPECT_EQ(Contents(path), data);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u) << "0666 less the umask";
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"new.bmp"});
}

TEST_F(Files, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    std::filesystem::create_directory(dir_ / "real");
    WriteFile("real/target.bmp", Pattern(300));
    const std::string target = PathOf("real/target.bmp");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string link = PathOf("link.bmp");
    // The relative target is resolved from the link's own folder, not from the working directory.
    ASSERT_EQ(symlink("real/target.bmp", link.c_str()), 0);

    HFILE out = _lcreat(link.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    const std::vector<std::uint8_t> data = Pattern(9000);
    WriteAsSaved(out, data);
    EXPECT_EQ(_lclose(out), 0);

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/target.bmp");
    EXPECT_EQ(Contents(target), data);
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0600u);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"link.bmp", "real"}));
    // The new file must leave no trace in the target's folder either, which the listing of the
    // link's folder would not show.
    EXPECT_EQ(Names(dir_ / "real"), std::vector<std::string>{"target.bmp"});
}

// Where a new file cannot take the old one's place, the old one is written
// as it is: the same file, now holding the new bytes and no more.
class InPlace : public Files {
  protected:
    // The flag has to be cleared before the base class removes the tree. Tests that make no
    // "locked" folder get a failed open and go straight on. The flags are read first so that only
    // the immutable bit changes.
    void TearDown() override {
        // An immutable folder cannot be emptied.
        const int folder = open((dir_ / "locked").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            int flags = 0;
            if (ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(folder, FS_IOC_SETFLAGS, &flags);
            }
            close(folder);
        }
        Files::TearDown();
    }

    // The file must exist already, as its inode is the reference. The callers' files hold 70000
    // bytes and the new data 16389, so equal contents also show that the old tail was cut off.
    void ExpectWrittenInPlace(const std::string& path) {
        const ino_t inode = StatOf(path).st_ino;
        HFILE out = _lcreat(path.c_str(), 0);
        ASSERT_NE(out, HFILE_ERROR);
        const std::vector<std::uint8_t> data = Pattern(2 * 8192 + 5);
        WriteAsSaved(out, data);
        EXPECT_EQ(_lclose(out), 0);
        EXPECT_EQ(StatOf(path).st_ino, inode);
        EXPECT_EQ(Contents(path), data);
    }
};

TEST_F(InPlace, AFileWithTwoLinks) {
    WriteFile("one.bmp", Pattern(70000));
    ASSERT_EQ(link(PathOf("one.bmp").c_str(), PathOf("two.bmp").c_str()), 0);
    ExpectWrittenInPlace(PathOf("one.bmp"));
    // Swapping in a new file would leave two.bmp with the old inode and the old bytes; writing in
    // place is what keeps the two names together.
    EXPECT_EQ(Contents(PathOf("two.bmp")), Contents(PathOf("one.bmp"))) << "both names see it";
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"one.bmp", "two.bmp"}));
}

TEST_F(InPlace, AFolderThatTakesNoNewFile) {
    std::filesystem::create_directory(dir_ / "locked");
    WriteFile("locked/old.bmp", Pattern(70000));
    // The owner is refused by the folder's mode; root only by an immutable
    // folder, which some file systems cannot make.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod((dir_ / "locked").c_str(), 0555), 0);
    } else {
        const int folder = open((dir_ / "locked").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        int flags = 0;
        // The flag is set only if the present flags could be read, because && stops at the first
        // failure. Inside the parentheses the comma adds the bit to flags before the second ioctl
        // passes them back.
        const bool locked = ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                            (flags |= FS_IMMUTABLE_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0);
        close(folder);
        if (!locked) {
            GTEST_SKIP() << "no folder here that refuses root a new file";
        }
    }
    ExpectWrittenInPlace(PathOf("locked/old.bmp"));
    EXPECT_EQ(Names(dir_ / "locked"), std::vector<std::string>{"old.bmp"});
}

TEST_F(InPlace, ADevice) {
    HFILE out = _lcreat("/dev/null", 0);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "BM", 2), 2u);
    EXPECT_EQ(_lclose(out), 0);
    // Had the create swapped in a regular file, as it does for ordinary names, the device node
    // would be gone.
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode)) << "still the device";
}

// A save that fails half-way, on a full disk or at the file-size limit,
// gives its short count at the call that meets the end of the room, and
// leaves the old file byte for byte with nothing beside it.
class FailedSave : public Files, public ::testing::WithParamInterface<const char*> {};

// Runs once per kind of disk. The old file is written before the room runs out, the save is
// attempted, and the folder must then look as if nothing had happened.
TEST_P(FailedSave, LeavesTheOldFileAsItWas) {
    const std::string disk = GetParam();
    const std::vector<std::uint8_t> old = Pattern(10000);
    // Larger than the room, so that room is first reserved and then refused.
    const std::vector<std::uint8_t> data = Pattern(1500000);
    std::filesystem::create_directory(dir_ / "disk");
    const std::string path = PathOf("disk/old.bmp");
    // Used as the file-size limit in the "limit" case. The tmpfs has its own size, 1 << 20 =
    // 1048576 bytes, which also ends before the 1500000 bytes of data.
    std::size_t room = 1000000;
    if (disk == "tmpfs") {
        // The mount must come before the old file is written, since mounting over the folder
        // afterwards would hide that file.
        if (!smalldisk::MountTmpfs((dir_ / "disk").string(), 1u << 20)) {
            GTEST_SKIP() << "no tmpfs can be mounted here";
        }
    }
    WriteFile("disk/old.bmp", old);
    // Returns 0 for success and 1 for failure, because in the "limit" case it is handed to
    // InChildWithFileLimit and the outcome has to come back through that call's result.
    auto save = [&]() -> int {
        HFILE out = _lcreat(path.c_str(), 0);
        if (out == HFILE_ERROR) {
            ADD_FAILURE() << "not created";
            return 1;
        }
        const std::vector<UINT> counts = WriteAsSaved(out, data);
        if (disk == "limit") {
            EXPECT_EQ(counts, CountsWithRoom(data, room));
        } else {
            // tmpfs counts whole pages, its own and the old file's: the room
            // is not known to the byte, only that it ends before the data.
            const std::vector<UINT> whole = CountsWithRoom(data, data.size());
            // Guards the lines below: end() - 1 needs at least one count, and whole[counts.size()
            // - 1] needs no more counts than a complete save has.
            if (counts.empty() || counts.size() > whole.size()) {
                ADD_FAILURE() << counts.size() << " calls";
                return 1;
            }
            // Every call before the last must have been written in full; only the last may be
            // short or an error.
            EXPECT_TRUE(std::equal(counts.begin(), counts.end() - 1, whole.begin()));
            EXPECT_TRUE(counts.back() == kCountError || counts.back() < whole[counts.size() - 1])
                << counts.back();
        }
        EXPECT_EQ(_lclose(out), HFILE_ERROR) << "the new file did not take the old one's place";
        return ::testing::Test::HasFailure() ? 1 : 0;
    };
    if (disk == "limit") {
        EXPECT_TRUE(smalldisk::InChildWithFileLimit(room, save));
    } else {
        save();
    }
    EXPECT_EQ(Contents(path), old);
    EXPECT_EQ(Names(dir_ / "disk"), std::vector<std::string>{"old.bmp"});
    if (disk == "tmpfs") {
        // Unmounting waits until the contents and names have been checked, as the files vanish
        // with the mount, and comes before TearDown, which could not remove a folder still in use
        // as a mount point.
        smalldisk::Unmount((dir_ / "disk").string());
    }
}

// The test body compares against these exact spellings: "tmpfs" selects the mount, "limit" the
// exact counts and the child. A new value needs its own handling there.
INSTANTIATE_TEST_SUITE_P(Disks, FailedSave, ::testing::Values("tmpfs", "limit"));

// The rename at the close is the last step that can fail: the new file then
// goes, and whatever holds the name stays.
TEST_F(Files, ARenameThatFailsGivesAnErrorAndLeavesNoNewFile) {
    WriteFile("old.bmp", Pattern(100));
    const std::string path = PathOf("old.bmp");
    HFILE out = _lcreat(path.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    WriteAsSaved(out, Pattern(20000));
    // Another program puts a folder with something in it under the name.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    WriteFile("old.bmp/inside", Pattern(3));
    EXPECT_EQ(_lclose(out), HFILE_ERROR);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"old.bmp"});
}

// Reads are served from a buffer underneath; what comes back and where the
// position stands are as if every call went to the file.
TEST_F(Files, ReadsAndSeeksGiveTheFileAsItIs) {
    const std::vector<std::uint8_t> data = Pattern((3u << 20) + 100);
    WriteFile("big.bin", data);
    HFILE in = _lopen(PathOf("big.bin").c_str(), OF_READ);
    ASSERT_NE(in, HFILE_ERROR);
    // Reads from wherever the handle stands; at does not seek but says which bytes should come, so
    // each call must follow a seek or read that ends there. It may be at most data.size(). The
    // expected count shrinks near the end: 8192 asked for 10 bytes before it gives 10.
    auto expectAt = [&](std::size_t at, UINT count) {
        std::vector<std::uint8_t> got(count);
        const std::size_t there = at < data.size() ? std::min<std::size_t>(count, data.size() - at) : 0;
        ASSERT_EQ(_lread(in, got.data(), count), there) << at;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(there),
                               data.begin() + static_cast<std::ptrdiff_t>(at)))
            << at;
    };
    expectAt(0, 14);
    // Odd chunks across the buffer's end.
    std::size_t at = 14;
    while (at < (1u << 20) + 20000) {
        expectAt(at, 7777);
        at += 7777;
    }
    // Moving by 0 from origin 1, the current position, just reports it. The loop ends after 138
    // reads, at 14 + 138 * 7777 = 1073240.
    EXPECT_EQ(_llseek(in, 0, 1), static_cast<LONG>(at));
    EXPECT_EQ(_llseek(in, 5, 0), 5) << "back into what was read before";
    expectAt(5, 10);
    EXPECT_EQ(_llseek(in, (2 << 20) + 3, 0), (2 << 20) + 3) << "ahead of the buffer";
    expectAt((2u << 20) + 3, 8192);
    // The last read ended at 2097155 + 8192 = 2105347, so this relative step lands on 2104347. It
    // must count from what the caller has read, not from how far the buffer has run ahead in the
    // file.
    EXPECT_EQ(_llseek(in, -1000, 1), (2 << 20) + 3 + 8192 - 1000);
    expectAt((2u << 20) + 3 + 8192 - 1000, 100);
    EXPECT_EQ(_llseek(in, -10, 2), static_cast<LONG>(data.size() - 10));
    expectAt(data.size() - 10, 8192);
    EXPECT_EQ(_llseek(in, 0, 1), static_cast<LONG>(data.size()));
    expectAt(data.size(), 10);

    // What cannot be reached leaves the position where it is.
    for (auto [offset, origin] : {std::pair<LONG, SHORT>{-1, 0}, {-1 - static_cast<LONG>(data.size()), 2},
                                  {0x7FFFFFFF, 1}, {0, 3}}) {
        EXPECT_EQ(_llseek(in, offset, origin), -1) << offset << " from " << origin;
    }
    EXPECT_EQ(_llseek(in, 0, 1), static_cast<LONG>(data.size()));
    EXPECT_EQ(_llseek(in, 0x7FFFFFFF, 0), 0x7FFFFFFF) << "past the end is a position too";
    EXPECT_EQ(_lclose(in), 0);
    EXPECT_EQ(_llseek(in, 0, 0), -1) << "a closed handle";
}

TEST_F(Files, WritesAndSeeksGiveTheFileAsAsked) {
    const std::string path = PathOf("out.bin");
    std::vector<std::uint8_t> expected = Pattern((2u << 20) + 333);
    HFILE out = _lcreat(path.c_str(), 0);
    ASSERT_NE(out, HFILE_ERROR);
    WriteAsSaved(out, expected);
    EXPECT_EQ(_llseek(out, 0, 1), static_cast<LONG>(expected.size()));
    EXPECT_EQ(_llseek(out, 100, 0), 100);
    const std::uint8_t mark[10] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(_lwrite(out, mark, 10), 10u);
    std::fill(expected.begin() + 100, expected.begin() + 110, 0xEE);
    // The end is where the written bytes stop, 2097485, even if more room has been reserved on
    // disk. The overwrite at 100 must not have moved it.
    EXPECT_EQ(_llseek(out, 0, 2), static_cast<LONG>(expected.size()));
    EXPECT_EQ(_lwrite(out, mark, 5), 5u);
    // The expected bytes grow along with the file, to 2097490, so the final comparison covers both
    // the overwritten and the appended part.
    expected.insert(expected.end(), mark, mark + 5);
    EXPECT_EQ(_lclose(out), 0);
    EXPECT_EQ(Contents(path), expected) << "no more than was written, room reserved or not";
}

TEST_F(Files, AReadErrorGivesAnError) {
    // Reading the process's memory at address 0 fails with an I/O error.
    HFILE in = _lopen("/proc/self/mem", OF_READ);
    if (in == HFILE_ERROR) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    std::uint8_t buffer[16] = {};
    EXPECT_EQ(_lread(in, buffer, sizeof buffer), kCountError);
    // A failed read leaves the handle open, and closing it still succeeds.
    EXPECT_EQ(_lclose(in), 0);
}

}  // namespace
