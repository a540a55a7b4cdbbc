/*
 * Opens a customer's certificate and key from a password-protected PKCS#12 file and produces
 * detached CMS signatures with them. Both CAPISelectCert and CAPISign go through open_identity,
 * which parses the subject filter, finds the file, asks for the password if the identity is not
 * already open, and checks subject and validity. Opened identities are cached by the CN of the
 * filter and tied to a stamp of their file, so a changed file is opened anew. Failures are
 * reported through error_code together with an empty result, and the OpenSSL objects are held by
 * unique_ptr so that early returns release them.
 */
#include "platform/CGCAPI.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Big5.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct ChainFree {
    // Frees the certificates in the stack as well as the stack itself; sk_X509_free would release
    // only the container.
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
struct P12Free {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct BioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};

// The password leaves memory as soon as the file is opened.
struct SecretText {
    std::string text;
    ~SecretText() {
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
};

// The parts of a subject filter: "CN=x\nOU=y\nC=TW" (also "\r\n" or ",").
std::map<std::string, std::string> parse_subject(const std::string& subject) {
    // "cn = A1\r\nOU=y" gives CN → " A1" and OU → "y": keys lose all whitespace and are
    // upper-cased, values lose only trailing spaces and carriage returns. An item without '=' is
    // dropped, and a repeated key keeps its last value.
    std::map<std::string, std::string> parts;
    std::string item;
    auto take = [&] {
        auto eq = item.find('=');
        if (eq != std::string::npos) {
            std::string key = item.substr(0, eq);
            key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }),
                      key.end());
            for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::string value = item.substr(eq + 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
            if (!key.empty()) parts[key] = value;
        }
        item.clear();
    };
    for (char c : subject) {
        if (c == '\n') {
            take();
        } else {
            item += c;
        }
    }
    // The last item has no line feed after it, so it is taken here.
    take();
    return parts;
}

std::string name_entry(X509_NAME* name, int nid) {
    // Takes the first entry of this kind when the name holds several. An absent entry and one that
    // cannot be converted both give an empty string.
    int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0) return {};
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    unsigned char* utf8 = nullptr;
    int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0) return {};
    // The length comes from the conversion and not from a terminator, so a zero byte inside the
    // value is kept and makes the comparison with the filter fail.
    std::string out(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(len));
    OPENSSL_free(utf8);
    return out;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "<id>.p12" in the folder, in any letter case; empty when absent.
std::string find_p12(const std::string& folder, const std::string& id) {
    std::error_code ec;
    const std::string wanted = lower(id + ".p12");
    // A folder that cannot be opened sets ec and yields an empty range, so the caller sees the
    // same result as for a missing file.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (lower(entry.path().filename().string()) == wanted && entry.is_regular_file(ec))
            return entry.path().string();
    }
    return {};
}

std::string asn1_time_text(const ASN1_TIME* t) {
    struct tm tm {};
    if (!ASN1_TIME_to_tm(t, &tm)) return {};
    char buf[32];
    // struct tm counts years from 1900 and months from 0, so tm_mon 0 prints as 01.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

bool ask_password(const std::string& caption, const std::string& prompt, std::string& password) {
    platform::ModalRequest req;
    req.kind = platform::ModalRequest::InputBox;
    req.caption = caption;
    req.text = prompt;
    req.buttons = {IDOK, IDCANCEL};
    // Nobody to type a password: nothing is opened.
    req.default_button = IDCANCEL;
    platform::ModalAnswer a = platform::ask_modal(req, [&] {
        bool ok = false;
        QString text = QInputDialog::getText(nullptr, QString::fromStdString(caption), QString::fromStdString(prompt),
                                             QLineEdit::Password, QString(), &ok);
        platform::ModalAnswer ans;
        ans.result = ok ? IDOK : IDCANCEL;
        if (ok) ans.text = text.toStdString();
        return ans;
    });
    if (a.result != IDOK) return false;
    password = std::move(a.text);
    return true;
}

// What tells one certificate file from its replacement: a renewal writes a
// new file (another inode) or rewrites the old one (another time or size).
struct FileStamp {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    long long seconds = 0, nanoseconds = 0;
    // A real file never has size -1, so the stamp of a missing or unreadable path differs from
    // that of any file stat could read.
    long long size = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const std::string& path) {
    FileStamp s;
    s.path = path;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    s.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    s.size = static_cast<long long>(st.st_size);
    return s;
}

}  // namespace

struct TCGCAPI::Identity {
    std::unique_ptr<X509, X509Free> cert;
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    // Further certificates from the file, passed on to CMS_sign; may be null.
    std::unique_ptr<STACK_OF(X509), ChainFree> chain;
    // The file as it was when opened.
    FileStamp file;
};

TCGCAPI::TCGCAPI() = default;
// Identity is complete only in this source file, so the map that owns the identities has to be
// destroyed here.
TCGCAPI::~TCGCAPI() = default;

void TCGCAPI::setCertFolder(const std::string& f) {
    // The cache is keyed by CN alone, so identities opened from the previous folder would
    // otherwise still be served for the new one.
    if (f != folder) Forget();
    folder = f;
}

void TCGCAPI::setPasswordPrompt(PasswordPrompt p) { prompt = std::move(p); }

void TCGCAPI::SetCodePage(int cp) { code_page = cp; }

void TCGCAPI::Forget() { identities.clear(); }

// Returns the checked identity for a subject filter, or null with error_code set. The cache keeps
// ownership: the pointer is good until the entry is erased, which Forget(), a folder change or a
// later call for the same CN can do.
TCGCAPI::Identity* TCGCAPI::open_identity(const std::string& subject) {
    auto parts = parse_subject(subject);
    const std::string id = parts.count("CN") ? parts["CN"] : std::string();
    // The CN becomes part of a file name, so an empty or unacceptable one is refused before the
    // folder is searched.
    if (id.empty() || !platform::is_safe_name(id + ".p12")) {
        error_code = bad_argument;
        return nullptr;
    }
    const std::string path = folder.empty() ? std::string() : find_p12(folder, id);
    // An opened identity serves only while its file is the one opened: a
    // renewed (or removed) certificate is read again, without a restart.
    const FileStamp file = stamp_of(path);
    auto found = identities.find(id);
    if (found != identities.end() && !(found->second->file == file)) {
        identities.erase(found);
        found = identities.end();
    }
    Identity* identity = found == identities.end() ? nullptr : found->second.get();
    if (!identity) {
        if (path.empty()) {
            error_code = cert_not_found;
            return nullptr;
        }
        std::unique_ptr<BIO, BioFree> in(BIO_new_file(path.c_str(), "rb"));
        std::unique_ptr<PKCS12, P12Free> p12(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr);
        if (!p12) {
            ERR_clear_error();
            error_code = bad_p12;
            return nullptr;
        }
        SecretText password;
        const std::string caption = "憑證密碼";
        const std::string question = "請輸入憑證 " + fs::path(path).filename().string() + " 的密碼";
        bool given = prompt ? prompt(caption, question, password.text) : ask_password(caption, question, password.text);
        if (!given) {
            error_code = user_cancelled;
            return nullptr;
        }
        // Checking the MAC separately lets a wrong password be told from a damaged file; a later
        // failure of PKCS12_parse is reported as bad_p12.
        if (!PKCS12_verify_mac(p12.get(), password.text.c_str(), static_cast<int>(password.text.size()))) {
            ERR_clear_error();
            error_code = wrong_password;
            return nullptr;
        }
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        STACK_OF(X509)* chain = nullptr;
        if (!PKCS12_parse(p12.get(), password.text.c_str(), &key, &cert, &chain)) {
            ERR_clear_error();
            error_code = bad_p12;
            return nullptr;
        }
        auto made = std::make_unique<Identity>();
        // Ownership is taken before the null checks, so a file lacking the certificate or the key
        // still has its other parts freed on return.
        made->cert.reset(cert);
        made->key.reset(key);
        made->chain.reset(chain);
        made->file = file;
        if (!made->cert) {
            error_code = cert_not_found;
            return nullptr;
        }
        if (!made->key) {
            error_code = no_private_key;
            return nullptr;
        }
        identity = made.get();
        identities[id] = std::move(made);
    }
    // The subject the certificate names must be the one asked for, whatever
    // the file is called.
    X509_NAME* name = X509_get_subject_name(identity->cert.get());
    const std::pair<const char*, int> fields[] = {
            {"CN", NID_commonName}, {"OU", NID_organizationalUnitName}, {"C", NID_countryName}};
    // CN must match. OU and C are compared only when both the certificate and the filter have
    // them: a filter with OU=y accepts a certificate without OU but rejects one with OU=z.
    for (const auto& [key, nid] : fields) {
        std::string have = name_entry(name, nid);
        auto want = parts.find(key);
        bool required = std::string(key) == "CN";
        if ((required || !have.empty()) && want != parts.end() && have != want->second) {
            // The entry may have just been added above; removing it means a mismatched identity is
            // not kept open.
            identities.erase(id);
            error_code = subject_mismatch;
            return nullptr;
        }
    }
    // Validity is tested on each call, cached or not, because a certificate can expire while it is
    // held open. An expired identity stays cached, so asking again does not prompt for the
    // password.
    if (X509_cmp_current_time(X509_get0_notAfter(identity->cert.get())) < 0) {
        error_code = cert_expired;
        return nullptr;
    }
    if (X509_cmp_current_time(X509_get0_notBefore(identity->cert.get())) > 0) {
        error_code = cert_not_yet_valid;
        return nullptr;
    }
    error_code = ok;
    return identity;
}

std::string TCGCAPI::CAPISelectCert(const std::string& subject, int, int) {
    Identity* identity = open_identity(subject);
    if (!identity) return {};
    X509* cert = identity->cert.get();
    std::string text = "CN=" + name_entry(X509_get_subject_name(cert), NID_commonName);
    // The serial belongs to the certificate and is not freed here, while the BIGNUM and the hex
    // text are new allocations that are.
    if (ASN1_INTEGER* serial = X509_get_serialNumber(cert)) {
        if (BIGNUM* bn = ASN1_INTEGER_to_BN(serial, nullptr)) {
            if (char* hex = BN_bn2hex(bn)) {
                text += ", 序號 " + std::string(hex);
                OPENSSL_free(hex);
            }
            BN_free(bn);
        }
    }
    text += ", 有效期限 " + asn1_time_text(X509_get0_notAfter(cert));
    return text;
}

std::string TCGCAPI::CAPISign(const std::string& data, const std::string& cp, const std::string& subject,
                              const std::string&, const std::string&, const std::string&, int, int, int) {
    if (data.empty()) {
        error_code = bad_argument;
        return {};
    }
    Identity* identity = open_identity(subject);
    if (!identity) return {};
    // An explicit code page argument wins over SetCodePage, which counts only when the argument is
    // empty. With any choice other than 950 the UTF-8 bytes are signed as they stand.
    const std::string bytes = (cp == "950" || (cp.empty() && code_page == 950)) ? platform::utf8_to_big5(data) : data;
    std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
    // CMS_BINARY keeps OpenSSL from rewriting line endings before hashing, so the signature covers
    // exactly these bytes. CMS_DETACHED leaves the text out of the result, so a verifier needs the
    // same bytes separately.
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(CMS_sign(identity->cert.get(), identity->key.get(),
                                                           identity->chain.get(), in.get(), CMS_BINARY | CMS_DETACHED));
    if (!cms) {
        ERR_clear_error();
        error_code = sign_failed;
        return {};
    }
    int len = i2d_CMS_ContentInfo(cms.get(), nullptr);
    if (len <= 0) {
        error_code = sign_failed;
        return {};
    }
    std::vector<unsigned char> der(static_cast<std::size_t>(len));
    // i2d moves the pointer it is given past the written data, so it gets a copy and der.data()
    // still marks the start.
    unsigned char* p = der.data();
    i2d_CMS_ContentInfo(cms.get(), &p);
    // Base64 takes 4 characters per started group of 3 bytes, and EVP_EncodeBlock adds a
    // terminating zero: 100 bytes need 4 * 34 + 1 = 137, of which the resize below keeps 136.
    std::string b64(4 * ((der.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), der.data(), len);
    b64.resize(static_cast<std::size_t>(written));
    error_code = ok;
    return b64;
}
