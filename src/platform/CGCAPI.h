#pragma once
// The CA signing control: certificate selection and signing over OpenSSL,
// behind the small interface the certificate utility calls (SetCodePage,
// CAPISelectCert, CAPISign, GetErrorCode).
//
// Linux form of the control. The customer's certificates are PKCS#12 files
// in one folder (setCertFolder), one "<identity number>.p12" per identity
// (the name matched without regard to letter case). A subject filter is the
// text "CN=<id>\nOU=<unit>\nC=TW": the file is found by its CN, and each part
// the certificate's own subject holds must equal the filter's. The file's
// password is asked through the modal hook's input form the first time an
// identity is used; it is never logged or kept, only the opened key stays in
// memory, as long as the file stays the same: a file replaced or rewritten
// (a renewed certificate) is opened again at its next use. The signature is
// a detached CMS (PKCS#7) signedData over the text's bytes (its Big5 bytes
// when the code page is 950), DER, then Base64 on one line.
//
// Error codes are those of the certificate utility's message table (0 on
// success). Texts are UTF-8 on our side.
#include <functional>
#include <map>
#include <memory>
#include <string>

class TCGCAPI {
public:
    // The codes this control reports.
    enum : int {
        ok = 0,
        bad_argument = 5005,
        cert_not_found = 5010,
        cert_expired = 5011,
        cert_not_yet_valid = 5012,
        subject_mismatch = 5014,
        bad_p12 = 5046,
        sign_failed = 5061,
        user_cancelled = 5070,
        wrong_password = 5071,
        no_private_key = 5204,
    };

    // Asks for the password of a certificate file; false when cancelled.
    using PasswordPrompt =
            std::function<bool(const std::string& caption, const std::string& prompt, std::string& password)>;

    TCGCAPI();
    ~TCGCAPI();
    TCGCAPI(const TCGCAPI&) = delete;
    TCGCAPI& operator=(const TCGCAPI&) = delete;

    void setCertFolder(const std::string& folder);
    std::string CertFolder() const { return folder; }
    // Replaces the password form (tests, other front ends); empty restores it.
    void setPasswordPrompt(PasswordPrompt prompt);

    void SetCodePage(int code_page);
    // Finds and opens the certificate of the subject filter. Returns a text
    // describing it (subject, serial, end of validity); GetErrorCode tells
    // whether one was selected. The two numbers are accepted and ignored.
    std::string CAPISelectCert(const std::string& subject, int flags, int key_flags);
    // Signs data with the certificate of the subject filter (opened first
    // when it is not yet). code_page "950" signs the Big5 bytes of data.
    // Returns the Base64 signature, empty on failure. The three texts and
    // numbers after the subject are accepted and ignored.
    std::string CAPISign(const std::string& data, const std::string& code_page, const std::string& subject,
                         const std::string& reserved1, const std::string& reserved2, const std::string& reserved3,
                         int flags, int hash_flags, int key_flags);
    int GetErrorCode() const { return error_code; }

    // Drops every opened key.
    void Forget();

private:
    struct Identity;
    Identity* open_identity(const std::string& subject);

    std::string folder;
    PasswordPrompt prompt;
    int code_page = 0;
    int error_code = 0;
    std::map<std::string, std::unique_ptr<Identity>> identities;  // by CN
};
