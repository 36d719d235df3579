/*
 * Exercises the Win16 file calls on real files, from creating and opening through reading and
 * writing to closing. The fixture gives each test its own temporary directory, and input files are
 * prepared with a C++ stream, so reads are not checked merely against the calls' own writes.
 * Results are compared with what the file system reports about size, mode and existence. Failure
 * tests cover paths that cannot be opened, handles that are not valid and a device that accepts no
 * data.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace {

// The read and write calls return an unsigned count, so the signed HFILE_ERROR is converted once
// here for comparison.
constexpr UINT kCountError = static_cast<UINT>(HFILE_ERROR);

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // As 13 is odd, the bytes pass through all 256 values before repeating: 5, 18, 31 and so
        // on. Longer files thus hold carriage returns, line feeds and 0x1A, which a text-mode
        // transfer could alter.
        bytes[i] = static_cast<std::uint8_t>((i * 13u + 5u) & 0xFFu);
    }
    return bytes;
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ =
            (std::filesystem::temp_directory_path() / "kernel-files-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer; the finished name is then copied to dir_.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights come back first, since a directory without them cannot be emptied. The
        // error_code overloads keep a failed cleanup from throwing.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    void WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) const {
        // The stream closes at the end of this function, so the data is flushed before a test
        // opens the file.
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
};

TEST_F(Files, WrittenInChunksReadsBackTheSame) {
    // 24593 bytes make three full chunks of 8192 and a last one of 17, so both full and partial
    // transfers occur.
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
    // The 0xCC filler makes a write beyond the 100 bytes read visible at buffer[100].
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
    // With a count of zero the null pointer is acceptable. The handle stands at position 0, where
    // treating an empty write as "cut the file here" would lose all 10 bytes.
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
    // Without truncation the size would still be 5000.
    EXPECT_EQ(std::filesystem::file_size(PathOf("old.bin")), 14u);
}

TEST_F(Files, ReadOnlyAttributeCreatesAReadOnlyFile) {
    const std::string path = PathOf("ro.bin");
    // Attribute 1 is read-only. It applies to later opens, not to the handle returned here, so the
    // file can still be filled.
    HFILE out = _lcreat(path.c_str(), 1);
    ASSERT_NE(out, HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "BM", 2), 2u) << "the new handle still writes";
    EXPECT_EQ(_lclose(out), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // 0222 selects the write bits of owner, group and others; none may be set.
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST_F(Files, WhatCannotBeOpenedGivesAnError) {
    const std::string missing = PathOf("missing.bmp");
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(_lopen(missing.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(missing.c_str(), OF_WRITE), HFILE_ERROR) << "_lopen does not create";
    EXPECT_FALSE(std::filesystem::exists(missing));
    // POSIX lets a directory be opened for reading, so a plain open would succeed here.
    EXPECT_EQ(_lopen(dir_.c_str(), OF_READ), HFILE_ERROR) << "a directory";
    EXPECT_EQ(_lcreat(dir_.c_str(), 0), HFILE_ERROR) << "a directory";
    EXPECT_EQ(_lcreat(PathOf("no/such/dir.bmp").c_str(), 0), HFILE_ERROR);
    EXPECT_EQ(_lopen(nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat(nullptr, 0), HFILE_ERROR);
    // A FIFO without a writer would block a reader for ever.
    EXPECT_EQ(_lopen(fifo.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lcreat(fifo.c_str(), 0), HFILE_ERROR);
}

TEST_F(Files, BadHandlesAreRefused) {
    WriteFile("some.bin", Pattern(10));
    std::uint8_t buffer[10] = {};

    HFILE f = _lopen(PathOf("some.bin").c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, buffer, 10), kCountError) << "opened for reading only";
    EXPECT_EQ(_lclose(f), 0);
    // Nothing is opened between the two closes, so the handle's number cannot have been given to
    // another file.
    EXPECT_EQ(_lclose(f), HFILE_ERROR) << "closed twice";
    EXPECT_EQ(_lread(f, buffer, 10), kCountError);

    for (HFILE bad : {HFILE{-1}, HFILE{-2}, HFILE{0x7FFF}}) {
        EXPECT_EQ(_lread(bad, buffer, 10), kCountError) << bad;
        EXPECT_EQ(_lwrite(bad, buffer, 10), kCountError) << bad;
        EXPECT_EQ(_lclose(bad), HFILE_ERROR) << bad;
    }

    // A descriptor the process opened by other means is not a file handle.
    const int foreign = open(PathOf("some.bin").c_str(), O_RDONLY | O_CLOEXEC);
    // The descriptor has to fit a positive 16-bit value, or the casts below would test a different
    // number.
    ASSERT_GE(foreign, 0);
    ASSERT_LE(foreign, 0x7FFF);
    EXPECT_EQ(_lread(static_cast<HFILE>(foreign), buffer, 10), kCountError);
    EXPECT_EQ(_lclose(static_cast<HFILE>(foreign)), HFILE_ERROR);
    // F_GETFD gives -1 for a closed descriptor, so getting the close-on-exec flag back proves that
    // _lclose left it alone.
    EXPECT_EQ(fcntl(foreign, F_GETFD), FD_CLOEXEC) << "and it stays open";
    close(foreign);
}

TEST_F(Files, FullDeviceGivesAShortOrFailedWrite) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::vector<std::uint8_t> data = Pattern(8192);
    // Every write to /dev/full fails for lack of space. Both handles are opened before the first
    // pass, and _lcreat has to accept this existing device although it refuses a FIFO.
    for (HFILE out : {_lopen("/dev/full", OF_WRITE), _lcreat("/dev/full", 0)}) {
        ASSERT_NE(out, HFILE_ERROR);
        const UINT written = _lwrite(out, data.data(), 8192);
        // Either an error or a short count is acceptable; reporting all 8192 bytes would hide the
        // loss from the caller.
        EXPECT_TRUE(written == kCountError || written < 8192u) << written;
        EXPECT_EQ(_lclose(out), 0);
    }
}

}  // namespace
