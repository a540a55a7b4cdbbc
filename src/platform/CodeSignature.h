#pragma once
// Code signatures of downloaded program files: a detached CMS signature
// file beside each file, made by the publisher whose certificate a setting
// names. It stands where Windows checks a program file's own signature.
#include <cstdint>
#include <string>

namespace platform {

// The largest program file (the program, a library, an update package, the
// repair tool or its archive) that is ever read, checked or started: 512 MiB.
// The terminal itself is about 100 MB, so five times that leaves room for
// growth, and it stays far below 2 GiB, where sizes stop fitting the int
// lengths of many interfaces. A larger file is refused before any byte of it
// is read.
constexpr std::uint64_t kProgramFileLimit = std::uint64_t{512} << 20;
// The largest signature or certificate file read: 1 MiB (a real one holds a
// few KiB).
constexpr std::uint64_t kSignatureFileLimit = std::uint64_t{1} << 20;

// True when signature_path holds a detached CMS signature (DER) over
// exactly the bytes of data_path, made by the certificate of
// publisher_cert_path (PEM) and by no other. The signer is looked for only
// among that certificate, so a signature by anyone else, a changed file, a
// missing or unreadable file or certificate, a file larger than
// kProgramFileLimit all give false (*why tells).
bool verify_detached_signature(const std::string& data_path, const std::string& signature_path,
                               const std::string& publisher_cert_path, std::string* why = nullptr);

// The same over the regular file open on fd (one that is about to be
// started), so that what is checked is what runs. Every byte from the
// start of the file to its end is read through the descriptor (pread, so
// its offset does not matter), in pieces, never held whole; a file larger
// than kProgramFileLimit, or one that changes its size while it is read,
// gives false.
bool verify_detached_signature_of(int fd, const std::string& signature_path, const std::string& publisher_cert_path,
                                  std::string* why = nullptr);

// "512 MiB" for kProgramFileLimit: a size in the texts of refusals.
std::string size_text(std::uint64_t bytes);

}  // namespace platform
