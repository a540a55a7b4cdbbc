// The publisher's signature over program files of every size: each byte of
// the file is covered, a file too large to be any program of ours is
// refused before it is read (sparse files, so nothing is written), and a
// signed file just at the bound still verifies and starts.
#include "platform/CodeSignature.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Threads.h"

#include "support/test_home.h"
#include "support/web_peer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

namespace {

std::string under(const std::string& rel) { return platform::base_folder() + "/" + rel; }

std::string text_of(const std::string& path) {
    std::string out;
    platform::read_file(path, out);
    return out;
}

std::string publisher() { return testsupport::test_certificates().folder + "/publisher.pem"; }

// The test publisher's detached signature of path, written to signature.
void sign(const std::string& path, const std::string& signature) {
    const std::string certs = testsupport::test_certificates().folder;
    const platform::RunResult r = platform::run_tool(
            {"openssl", "cms", "-sign", "-binary", "-outform", "DER", "-signer", certs + "/publisher.pem", "-inkey",
             certs + "/publisher.key", "-in", path, "-out", signature},
            120000);
    ASSERT_TRUE(r.finished && r.exit_code == 0) << path;
}

// A file of size bytes whose head is head: the rest is a hole (ftruncate),
// so a file of several GiB takes no room and no time to make.
void make_sparse(const std::string& path, const std::string& head, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
    ::close(fd);
}

bool publisher_signed(const std::string& path, int fd, std::string* why) {
    return platform::verify_detached_signature_of(fd, path + ".P7S", publisher(), why);
}

// A script the publisher signed, then the same bytes with more behind them:
// a NUL and commands nobody signed at 2 GiB and 4 GiB and beyond. Each
// larger file is refused, by the check of a path and by the checked start,
// and nothing of it runs.
TEST(CodeSignature, AFileWhoseHeadIsSignedIsRefusedWhateverItsSize) {
    const std::string mark = under("ran.txt");
    const std::string script = "#!/bin/sh\necho signed-part >> \"" + mark + "\"\nexit 0\n";
    ASSERT_TRUE(platform::atomic_write(under("HEAD"), script));
    sign(under("HEAD"), under("HEAD.P7S"));
    std::string why;
    ASSERT_TRUE(platform::verify_detached_signature(under("HEAD"), under("HEAD.P7S"), publisher(), &why)) << why;

    const std::string appended = script + std::string(1, '\0') + "echo APPENDED >> \"" + mark + "\"\nexit 0\n";
    struct Case {
        const char* what;
        std::string head;
        std::uint64_t size;
        bool size_refused;  // refused for its size, before it is read
    };
    const Case cases[] = {
            {"one byte more", script + "x", script.size() + 1, false},
            {"2 GiB and 4 KiB after a NUL", appended, (std::uint64_t{1} << 31) + 4096, true},
            {"4 GiB more", script, (std::uint64_t{1} << 32) + script.size(), true},
            {"4 GiB more after a NUL", appended, (std::uint64_t{1} << 32) + appended.size(), true},
            {"64 GiB", appended, std::uint64_t{64} << 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFile(mark);
        make_sparse(under("TOOL.EXE"), c.head, c.size);
        ASSERT_TRUE(platform::atomic_write(under("TOOL.EXE.P7S"), text_of(under("HEAD.P7S"))));

        why.clear();
        EXPECT_FALSE(platform::verify_detached_signature(under("TOOL.EXE"), under("TOOL.EXE.P7S"), publisher(), &why));
        if (c.size_refused) {
            EXPECT_NE(why.find("larger than 512 MiB"), std::string::npos) << why;
        } else {
            EXPECT_NE(why.find("does not verify"), std::string::npos) << why;
        }

        int checks = 0;
        const platform::ProgramCheck check = [&](const std::string& path, int fd, std::string* why_not) {
            ++checks;
            return publisher_signed(path, fd, why_not);
        };
        const platform::RunResult r = platform::run_checked_program({"TOOL.EXE"}, check, 20000);
        EXPECT_FALSE(r.started);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(checks, c.size_refused ? 0 : 1);
        if (c.size_refused) {
            EXPECT_NE(r.error.find("larger than any program (512 MiB)"), std::string::npos) << r.error;
        }
        EXPECT_FALSE(FileExists(mark));
        DeleteFile(under("TOOL.EXE"));
    }
}

// The signature and the publisher's certificate named in another letter
// case than their files are found as every file of the program is, by the
// check of a path and by the checked start.
TEST(CodeSignature, TheSignatureAndCertificateAreFoundInAnyLetterCase) {
    ASSERT_TRUE(platform::atomic_write(under("CASE.EXE"), "#!/bin/sh\nexit 0\n"));
    ::chmod(under("CASE.EXE").c_str(), 0755);
    ForceDirectories(under("Trust"));
    ASSERT_TRUE(platform::atomic_write(under("Trust/Publisher.PEM"), text_of(publisher())));
    struct Case {
        const char* what;
        const char* signature_file;  // as it lies in the folder
        const char* signature_name;  // as the check is given it
        const char* certificate_name;
    };
    const Case cases[] = {
            {"certificate in another case", "CASE.EXE.P7S", "CASE.EXE.P7S", "trust/publisher.pem"},
            {"signature in another case", "case.exe.p7s", "CASE.EXE.P7S", "Trust/Publisher.PEM"},
            {"both in another case", "Case.Exe.P7s", "CASE.EXE.P7S", "TRUST/PUBLISHER.PEM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* old : {"CASE.EXE.P7S", "case.exe.p7s", "Case.Exe.P7s"}) ::unlink(under(old).c_str());
        sign(under("CASE.EXE"), under(c.signature_file));
        std::string why;
        EXPECT_TRUE(platform::verify_detached_signature(under("CASE.EXE"), under(c.signature_name),
                                                        under(c.certificate_name), &why))
                << why;
        const platform::ProgramCheck check = [&](const std::string&, int fd, std::string* why_not) {
            return platform::verify_detached_signature_of(fd, under(c.signature_name), under(c.certificate_name),
                                                          why_not);
        };
        const platform::RunResult r = platform::run_checked_program({"CASE.EXE"}, check, 20000);
        EXPECT_TRUE(r.started) << r.error;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exit_code, 0);
    }
}

// Under the signature's or the certificate's name lies no file one can
// read whole: a folder, a FIFO nobody writes, a device that never ends, a
// socket, a file larger than 1 MiB. Each is refused at once, named as what
// it is, by the check of a path and by the checked start, and nothing runs.
TEST(CodeSignature, ASignatureOrCertificateThatIsNoSmallFileIsRefusedAtOnce) {
    const std::string mark = under("special_ran.txt");
    const std::string script = "#!/bin/sh\necho ran > \"" + mark + "\"\n";
    ASSERT_TRUE(platform::atomic_write(under("SPECIAL.EXE"), script));
    ::chmod(under("SPECIAL.EXE").c_str(), 0755);
    sign(under("SPECIAL.EXE"), under("SIGNED.P7S"));
    const std::string signed_signature = text_of(under("SIGNED.P7S"));

    enum class Kind { folder, fifo, device, socket, oversized };
    struct Case {
        const char* what;
        Kind kind;
        const char* refusal;  // after "signature " or "publisher certificate "
    };
    const Case cases[] = {
            {"a folder", Kind::folder, "is a folder"},
            {"a FIFO", Kind::fifo, "is a pipe (FIFO)"},
            {"/dev/zero", Kind::device, "is a character device"},
            {"a socket", Kind::socket, "is a socket"},
            {"one byte over 1 MiB", Kind::oversized, "of 1048577 bytes, larger than 1 MiB"},
    };
    // Puts the case's kind of name at path.
    const auto make = [&](Kind kind, const std::string& path, int& socket_fd) {
        std::filesystem::remove_all(path);
        switch (kind) {
            case Kind::folder: ForceDirectories(path); break;
            case Kind::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::device: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
            case Kind::socket: {
                socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                ASSERT_GE(socket_fd, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.size(), sizeof address.sun_path);
                std::memcpy(address.sun_path, path.c_str(), path.size());
                ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                break;
            }
            case Kind::oversized: make_sparse(path, "0", platform::kSignatureFileLimit + 1); break;
        }
    };
    // The check, on a thread of its own so that one that blocks shows as a
    // failure: past the wait a writer opens the FIFO and lets it end.
    const auto refusal_of = [&](const std::function<std::string()>& check, const std::string& fifo) {
        auto result = std::async(std::launch::async, check);
        if (result.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            ADD_FAILURE() << "the check is still blocked after 20 s";
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
        }
        return result.get();
    };
    for (const char* role : {"signature", "publisher certificate"}) {
        const bool of_signature = std::string(role) == "signature";
        const std::string special = under(of_signature ? "SPECIAL.EXE.P7S" : "CERT.PEM");
        const std::string certificate = of_signature ? publisher() : special;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(role) + " is " + c.what);
            DeleteFile(mark);
            std::filesystem::remove_all(under("SPECIAL.EXE.P7S"));
            if (!of_signature) {
                ASSERT_TRUE(platform::atomic_write(under("SPECIAL.EXE.P7S"), signed_signature));
            }
            int socket_fd = -1;
            make(c.kind, special, socket_fd);
            const std::string expected = std::string(role) + " " + c.refusal;

            const std::string by_path = refusal_of(
                    [&] {
                        std::string why;
                        if (platform::verify_detached_signature(under("SPECIAL.EXE"), under("SPECIAL.EXE.P7S"),
                                                                certificate, &why))
                            return std::string("verified");
                        return why;
                    },
                    special);
            EXPECT_EQ(by_path.rfind(expected, 0), 0u) << by_path;

            const std::string by_start = refusal_of(
                    [&] {
                        const platform::ProgramCheck check = [&](const std::string& path, int fd, std::string* why) {
                            return platform::verify_detached_signature_of(fd, path + ".P7S", certificate, why);
                        };
                        const platform::RunResult r = platform::run_checked_program({"SPECIAL.EXE"}, check, 20000);
                        return r.started ? std::string("started") : r.error;
                    },
                    special);
            EXPECT_NE(by_start.find(": " + expected), std::string::npos) << by_start;
            EXPECT_FALSE(FileExists(mark));
            if (socket_fd >= 0) ::close(socket_fd);
            std::filesystem::remove_all(special);
        }
    }
}

// A signed program of exactly the bound verifies and starts, through the
// same descriptor its check read; one byte more is refused for its size.
TEST(CodeSignature, ASignedFileAtTheBoundStillPasses) {
    const std::string mark = under("big_ran.txt");
    DeleteFile(mark);
    const std::string script = "#!/bin/sh\necho big-ran > \"" + mark + "\"\nexit 0\n";
    make_sparse(under("BIG.EXE"), script, platform::kProgramFileLimit);
    sign(under("BIG.EXE"), under("BIG.EXE.P7S"));

    std::string why;
    EXPECT_TRUE(platform::verify_detached_signature(under("BIG.EXE"), under("BIG.EXE.P7S"), publisher(), &why)) << why;
    const platform::RunResult r = platform::run_checked_program({"BIG.EXE"}, publisher_signed, 60000);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(text_of(mark), "big-ran\n");

    ASSERT_EQ(::truncate(under("BIG.EXE").c_str(), static_cast<off_t>(platform::kProgramFileLimit + 1)), 0);
    EXPECT_FALSE(platform::verify_detached_signature(under("BIG.EXE"), under("BIG.EXE.P7S"), publisher(), &why));
    EXPECT_NE(why.find("larger than 512 MiB"), std::string::npos) << why;
    DeleteFile(under("BIG.EXE"));
}

// The check reads the descriptor from its start whatever its offset, and a
// file that is no regular file (a pipe) is never taken for an empty one.
TEST(CodeSignature, TheDescriptorIsReadFromItsStart) {
    ASSERT_TRUE(platform::atomic_write(under("PART"), "#!/bin/sh\nexit 0\n"));
    sign(under("PART"), under("PART.P7S"));
    const int fd = ::open(under("PART").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    std::string why;
    EXPECT_TRUE(platform::verify_detached_signature_of(fd, under("PART.P7S"), publisher(), &why)) << why;
    ::close(fd);

    ::unlink(under("PIPE").c_str());
    ASSERT_EQ(::mkfifo(under("PIPE").c_str(), 0600), 0);
    EXPECT_FALSE(platform::verify_detached_signature(under("PIPE"), under("PART.P7S"), publisher(), &why));
    ::unlink(under("PIPE").c_str());
}

}  // namespace
