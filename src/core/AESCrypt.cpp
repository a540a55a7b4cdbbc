#include "core/AESCrypt.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <cstring>
#include <vector>

#include "core/GVar.h"

// Start-up values of the two settings; an ini file may set others.
const char* const AESCrypt::default_iv_text = "1a2b3c4d5e6f";
const char* const AESCrypt::default_key_text = "!VantoriaKeys.20261221#";

namespace {

const char* const kLengthError = "解密失敗：長度錯誤";
const char* const kPaddingError = "解密失敗：補位錯誤";
const char* const kSelfTestText = "Vantoria";

// 16 bytes: the text's bytes up to its first NUL, at most 16, zero-filled.
void make_block(const std::string& text, unsigned char out[16]) {
    std::memset(out, 0, 16);
    std::size_t n = 0;
    while (n < text.size() && n < 16 && text[n] != '\0') {
        out[n] = static_cast<unsigned char>(text[n]);
        ++n;
    }
}

// Raw AES-128-CBC over whole blocks (padding is handled by the callers).
bool cbc(bool encrypt, const unsigned char key[16], const unsigned char iv[16], const std::string& in,
         std::string& out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1;
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<unsigned char> buffer(in.size() + 16);
    int n1 = 0, n2 = 0;
    ok = ok && EVP_CipherUpdate(ctx, buffer.data(), &n1, reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size())) == 1;
    ok = ok && EVP_CipherFinal_ex(ctx, buffer.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (ok) out.assign(reinterpret_cast<const char*>(buffer.data()), std::size_t(n1 + n2));
    return ok;
}

int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string AESCrypt::base64_encode(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string AESCrypt::base64_decode(const std::string& text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int v = base64_value(c);
        if (v < 0) break;  // "=" or any other character ends the data
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string AESCrypt::encrypt(const std::string& plain, const std::string& key, const std::string& iv) {
    unsigned char k[16], v[16];
    make_block(key, k);
    make_block(iv, v);
    std::size_t p = 16 - plain.size() % 16;
    std::string padded = plain;
    padded.append(p, char(p));
    std::string cipher;
    if (!cbc(true, k, v, padded, cipher)) return {};
    std::string out;
    for (char c : base64_encode(cipher))
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string AESCrypt::decrypt(const std::string& base64, const std::string& key, const std::string& iv) {
    unsigned char k[16], v[16];
    make_block(key, k);
    make_block(iv, v);
    std::string cipher = base64_decode(base64);
    if (cipher.empty() || cipher.size() % 16 != 0) return kLengthError;
    std::string plain;
    if (!cbc(false, k, v, cipher, plain) || plain.empty()) return kLengthError;
    int p = static_cast<signed char>(plain.back());
    if (p < 1 || p > 16) return kPaddingError;
    plain.resize(plain.size() - std::size_t(p));
    return plain;
}

bool AESCrypt::random_bytes(unsigned char* buffer, std::size_t count) {
    if (!buffer) return false;
    if (count == 0) return true;
    return RAND_bytes(buffer, static_cast<int>(count)) == 1;
}

bool AESCrypt::startup_self_test() {
    unsigned char seed[16];
    random_bytes(seed, sizeof seed);
    GVar* gvar = MyGVar::instance();
    if (gvar->get("AESIV").empty()) gvar->set("AESIV", default_iv_text);
    if (gvar->get("AESKEY").empty()) gvar->set("AESKEY", default_key_text);
    // The IV setting is the key and the key setting the IV, as the start-up
    // has always passed them.
    std::string key = gvar->get("AESIV");
    std::string iv = gvar->get("AESKEY");
    return decrypt(encrypt(kSelfTestText, key, iv), key, iv) == kSelfTestText;
}
