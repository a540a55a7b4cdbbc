#pragma once
// For a program that shows web pages, built with AddressSanitizer: Chromium
// inside Qt WebEngine frees some of its own objects with a sized delete whose
// size is not the one they were made with (when a page goes), which the
// sanitizer reports as a new/delete type mismatch and stops the program on.
// The sanitizer cannot suppress that report by place, so a sized delete
// called from Qt WebEngine's own libraries is passed on as an unsized one
// (the same block freed, its size not compared); a sized delete from any
// other caller, the program's own code included, keeps the full check.
// Include it in one source file of a program only (it replaces the global
// sized deletes); it is empty in every other build.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform::sanitizer_web {

struct Range {
    std::uintptr_t begin = 0, end = 0;
};
struct Ranges {
    Range range[32];
    int count = 0;
};

// The loaded segments of Qt WebEngine's libraries (linked by the program,
// so mapped before any of its code runs).
inline const Ranges& web_engine_code() {
    static const Ranges ranges = [] {
        Ranges found;
        dl_iterate_phdr(
                [](dl_phdr_info* info, std::size_t, void* data) {
                    auto* out = static_cast<Ranges*>(data);
                    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6WebEngine")) return 0;
                    for (int i = 0; i < info->dlpi_phnum && out->count < 32; ++i) {
                        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                        if (ph.p_type != PT_LOAD) continue;
                        const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
                        out->range[out->count++] = {begin, begin + ph.p_memsz};
                    }
                    return 0;
                },
                &found);
        return found;
    }();
    return ranges;
}

inline bool called_from_web_engine(const void* caller) {
    const auto pc = reinterpret_cast<std::uintptr_t>(caller);
    const Ranges& code = web_engine_code();
    for (int i = 0; i < code.count; ++i)
        if (pc >= code.range[i].begin && pc < code.range[i].end) return true;
    return false;
}

// The sanitizer's own sized delete of that name, found once.
template <typename Fn>
Fn sanitizer_delete(const char* symbol) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace platform::sanitizer_web

// Only the sized deletes are replaced: the unsized ones stay the sanitizer's.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsized-deallocation"
void operator delete(void* p, std::size_t size) noexcept {
    using Fn = void (*)(void*, std::size_t);
    static const Fn next = platform::sanitizer_web::sanitizer_delete<Fn>("_ZdlPvm");
    if (!next || platform::sanitizer_web::called_from_web_engine(__builtin_return_address(0)))
        ::operator delete(p);
    else
        next(p, size);
}
void operator delete[](void* p, std::size_t size) noexcept {
    using Fn = void (*)(void*, std::size_t);
    static const Fn next = platform::sanitizer_web::sanitizer_delete<Fn>("_ZdaPvm");
    if (!next || platform::sanitizer_web::called_from_web_engine(__builtin_return_address(0)))
        ::operator delete[](p);
    else
        next(p, size);
}
void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    using Fn = void (*)(void*, std::size_t, std::align_val_t);
    static const Fn next = platform::sanitizer_web::sanitizer_delete<Fn>("_ZdlPvmSt11align_val_t");
    if (!next || platform::sanitizer_web::called_from_web_engine(__builtin_return_address(0)))
        ::operator delete(p, align);
    else
        next(p, size, align);
}
void operator delete[](void* p, std::size_t size, std::align_val_t align) noexcept {
    using Fn = void (*)(void*, std::size_t, std::align_val_t);
    static const Fn next = platform::sanitizer_web::sanitizer_delete<Fn>("_ZdaPvmSt11align_val_t");
    if (!next || platform::sanitizer_web::called_from_web_engine(__builtin_return_address(0)))
        ::operator delete[](p, align);
    else
        next(p, size, align);
}
#pragma GCC diagnostic pop
#endif
