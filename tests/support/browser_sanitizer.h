#pragma once
// Sanitizer options of the test programs that open the embedded browser.
// Chromium inside Qt WebEngine frees some of its own objects with another
// size or type than it made them with: a third-party finding the sanitizer
// build must not stop on. The environment's ASAN_OPTIONS still apply on top.
// Defines the options hook: include it in one source file of a program only.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
