#pragma once
// Customers' signing certificates for a test, made with openssl by
// tests/peers/customer_certs.py: a test customer CA and one PKCS#12 file per
// identity number in a folder.
#include <string>
#include <vector>

namespace testsupport {

// Each spec is "ID:PASSWORD[:KIND[:CN]]", KIND "valid" (default), "expired"
// or "notyet"; CN defaults to ID. Returns the CA's PEM file. Throws
// std::runtime_error when the certificates cannot be made.
std::string make_customer_certificates(const std::string& folder, const std::vector<std::string>& specs);

}  // namespace testsupport
