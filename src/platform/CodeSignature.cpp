#include "platform/CodeSignature.h"

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct BioMethodFree {
    void operator()(BIO_METHOD* m) const { BIO_meth_free(m); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct StackFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};

bool fail(std::string* why, const std::string& text) {
    if (why) {
        *why = text;
        const unsigned long code = ERR_get_error();
        if (code) {
            char buf[256];
            ERR_error_string_n(code, buf, sizeof buf);
            *why += std::string(": ") + buf;
        }
    }
    ERR_clear_error();
    return false;
}

// A small file (signature, certificate; what names it in the refusal) read
// whole, at most limit bytes. Found in any letter case, as every file of the
// program is. Opened without blocking, so that a FIFO under its name cannot
// hold the check; a folder, FIFO, device or socket, or a file larger than
// limit, is refused before a byte of it is read, named as what it is.
// Returns "" when it was read, else the refusal ("signature missing",
// "signature is a folder", ...).
std::string read_small_file(const std::string& path, const std::string& what, std::uint64_t limit, std::string& out) {
    out.clear();
    if (path.empty()) return what + " missing";
    const std::string resolved = resolve_existing(path);
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // A socket cannot be opened at all: name it by what lies there.
        const int error = errno;
        struct stat st;
        if (::stat(resolved.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return what + " is " + kind_of(st.st_mode);
        if (error == ENOENT || error == ENOTDIR) return what + " missing";
        return what + " unreadable: " + std::strerror(error);
    }
    struct stat st;
    std::string refusal;
    if (::fstat(fd, &st) != 0)
        refusal = what + " unreadable: " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        refusal = what + " is " + kind_of(st.st_mode);
    else if (static_cast<std::uint64_t>(st.st_size) > limit)
        refusal = what + " of " + std::to_string(st.st_size) + " bytes, larger than " + size_text(limit);
    char buffer[16384];
    while (refusal.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            refusal = what + " unreadable: " + std::strerror(errno);
        } else if (out.size() + static_cast<std::size_t>(n) > limit) {
            refusal = what + " larger than " + size_text(limit);
        } else {
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!refusal.empty()) out.clear();
    return refusal;
}

// The content OpenSSL digests: the file on a descriptor, read with pread
// from offset 0. OpenSSL asks for 4 KiB at a time; the file is read in
// pieces of kContentPiece and handed out from there, as a system call per
// 4 KiB costs about half as much again as the digest itself. It counts what
// it read and remembers a read error, so that a verification that ended
// early (a read error taken for the end) is never taken for one over the
// whole file.
constexpr std::size_t kContentPiece = std::size_t{256} << 10;

struct DescriptorContent {
    int fd = -1;
    std::uint64_t offset = 0;  // read from the file so far
    std::uint64_t limit = 0;   // the size the file had at the start
    bool failed = false;
    std::unique_ptr<char[]> piece{new char[kContentPiece]};
    std::size_t held = 0;   // bytes of the piece read
    std::size_t given = 0;  // of them handed out
};

int content_read(BIO* bio, char* out, int size) {
    auto* c = static_cast<DescriptorContent*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (!c || c->failed || size <= 0) return c && c->failed ? -1 : 0;
    if (c->given == c->held) {
        // At most one byte past the size the file had: enough to see it grow.
        const std::uint64_t want = std::min<std::uint64_t>(kContentPiece, c->limit - c->offset + 1);
        ssize_t n;
        do {
            n = ::pread(c->fd, c->piece.get(), static_cast<std::size_t>(want), static_cast<off_t>(c->offset));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            c->failed = true;
            return -1;
        }
        c->offset += static_cast<std::uint64_t>(n);
        if (c->offset > c->limit) {
            c->failed = true;
            return -1;
        }
        c->held = static_cast<std::size_t>(n);
        c->given = 0;
        if (n == 0) return 0;
    }
    const std::size_t n = std::min(c->held - c->given, static_cast<std::size_t>(size));
    std::memcpy(out, c->piece.get() + c->given, n);
    c->given += n;
    return static_cast<int>(n);
}

long content_ctrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int content_create(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* content_method() {
    static const std::unique_ptr<BIO_METHOD, BioMethodFree> method([] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "program file");
        if (m) {
            BIO_meth_set_read(m, content_read);
            BIO_meth_set_ctrl(m, content_ctrl);
            BIO_meth_set_create(m, content_create);
        }
        return m;
    }());
    return method.get();
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
    if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes % (std::uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool verify_detached_signature(const std::string& data_path, const std::string& signature_path,
                               const std::string& publisher_cert_path, std::string* why) {
    const int fd = ::open(native_path(data_path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(why, "file unreadable");
    const bool ok = verify_detached_signature_of(fd, signature_path, publisher_cert_path, why);
    ::close(fd);
    return ok;
}

bool verify_detached_signature_of(int fd, const std::string& signature_path, const std::string& publisher_cert_path,
                                  std::string* why) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(why, "file unreadable");
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > kProgramFileLimit)
        return fail(why, "file of " + std::to_string(size) + " bytes, larger than " + size_text(kProgramFileLimit));

    std::string signature, cert_pem;
    std::string refusal = read_small_file(signature_path, "signature", kSignatureFileLimit, signature);
    if (refusal.empty() && signature.empty()) refusal = "signature missing";
    if (!refusal.empty()) return fail(why, refusal);
    refusal = read_small_file(publisher_cert_path, "publisher certificate", kSignatureFileLimit, cert_pem);
    if (!refusal.empty()) return fail(why, refusal);

    // Both fit an int: they are bounded by kSignatureFileLimit.
    std::unique_ptr<BIO, BioFree> cert_bio(BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size())));
    std::unique_ptr<X509, X509Free> publisher(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
    if (!publisher) return fail(why, "publisher certificate unreadable");

    std::unique_ptr<BIO, BioFree> sig_bio(BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size())));
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(sig_bio.get(), nullptr));
    if (!cms) return fail(why, "signature unreadable");

    std::unique_ptr<STACK_OF(X509), StackFree> signers(sk_X509_new_null());
    if (!signers || !sk_X509_push(signers.get(), publisher.get())) return fail(why, "out of memory");
    DescriptorContent source;
    source.fd = fd;
    source.limit = size;
    BIO_METHOD* method = content_method();
    std::unique_ptr<BIO, BioFree> content(method ? BIO_new(method) : nullptr);
    if (!content) return fail(why, "out of memory");
    BIO_set_data(content.get(), &source);
    // Only the publisher's certificate may be the signer (CMS_NOINTERN), and
    // it is trusted as it stands: no chain to a CA is asked for.
    const unsigned flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
    const int verified = CMS_verify(cms.get(), signers.get(), nullptr, content.get(), nullptr, flags);
    BIO_set_data(content.get(), nullptr);
    if (source.failed) return fail(why, "file unreadable or changed while it was checked");
    if (verified != 1) return fail(why, "signature does not verify");
    // The digest covered exactly the file as it stood at the start.
    if (source.offset != size) return fail(why, "file changed while it was checked");
    ERR_clear_error();
    return true;
}

}  // namespace platform
