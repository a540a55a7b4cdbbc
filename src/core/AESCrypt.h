#pragma once
// AES-128-CBC text cipher with PKCS#7 padding and one-line Base64 output;
// key and IV are texts (first 16 bytes, zero-filled). No state: any thread.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <cstddef>
#include <string>

class AESCrypt {
public:
    std::string encrypt(const std::string& plain, const std::string& key, const std::string& iv);
    // The plain text, or "解密失敗：長度錯誤" / "解密失敗：補位錯誤".
    std::string decrypt(const std::string& base64, const std::string& key, const std::string& iv);
    bool random_bytes(unsigned char* buffer, std::size_t count);
    std::string base64_encode(const std::string& bytes);
    std::string base64_decode(const std::string& text);

    // The main window's start-up step: draws 16 random bytes, makes sure the
    // settings AESIV and AESKEY hold their texts (a value already set, e.g.
    // by an ini file, is kept; otherwise the defaults below) and runs the
    // encrypt/decrypt self-test. True when the self-test round-trips.
    bool startup_self_test();
    static const char* const default_iv_text;   // AESIV default
    static const char* const default_key_text;  // AESKEY default
};

typedef ACE_Singleton<AESCrypt, ACE_Recursive_Thread_Mutex> MyAESCrypt;
