#pragma once
// Code signatures of downloaded program files: a detached CMS signature
// file beside each file, made by the publisher whose certificate a setting
// names. It stands where Windows checks a program file's own signature.
#include <string>

namespace platform {

// True when signature_path holds a detached CMS signature (DER) over
// exactly the bytes of data_path, made by the certificate of
// publisher_cert_path (PEM) and by no other. The signer is looked for only
// among that certificate, so a signature by anyone else, a changed file, a
// missing or unreadable file or certificate all give false (*why tells).
bool verify_detached_signature(const std::string& data_path, const std::string& signature_path,
                               const std::string& publisher_cert_path, std::string* why = nullptr);

// The same over bytes already read (those of an open file that is about to
// be started), so that what is checked is what runs.
bool verify_detached_signature_of(const std::string& data, const std::string& signature_path,
                                  const std::string& publisher_cert_path, std::string* why = nullptr);

}  // namespace platform
