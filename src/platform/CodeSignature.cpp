#include "platform/CodeSignature.h"

#include "platform/Files.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace platform {

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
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

}  // namespace

bool verify_detached_signature(const std::string& data_path, const std::string& signature_path,
                               const std::string& publisher_cert_path, std::string* why) {
    std::string data;
    if (!read_file(data_path, data)) return fail(why, "file unreadable");
    return verify_detached_signature_of(data, signature_path, publisher_cert_path, why);
}

bool verify_detached_signature_of(const std::string& data, const std::string& signature_path,
                                  const std::string& publisher_cert_path, std::string* why) {
    std::string signature, cert_pem;
    if (!read_file(signature_path, signature) || signature.empty()) return fail(why, "signature missing");
    if (publisher_cert_path.empty() || !read_file(publisher_cert_path, cert_pem))
        return fail(why, "publisher certificate missing");

    std::unique_ptr<BIO, BioFree> cert_bio(BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size())));
    std::unique_ptr<X509, X509Free> publisher(PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr));
    if (!publisher) return fail(why, "publisher certificate unreadable");

    std::unique_ptr<BIO, BioFree> sig_bio(BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size())));
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(sig_bio.get(), nullptr));
    if (!cms) return fail(why, "signature unreadable");

    std::unique_ptr<STACK_OF(X509), StackFree> signers(sk_X509_new_null());
    if (!signers || !sk_X509_push(signers.get(), publisher.get())) return fail(why, "out of memory");
    std::unique_ptr<BIO, BioFree> content(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    // Only the publisher's certificate may be the signer (CMS_NOINTERN), and
    // it is trusted as it stands: no chain to a CA is asked for.
    const unsigned flags = CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY;
    if (CMS_verify(cms.get(), signers.get(), nullptr, content.get(), nullptr, flags) != 1)
        return fail(why, "signature does not verify");
    ERR_clear_error();
    return true;
}

}  // namespace platform
