/*
 * Converts between UTF-8 and UTF-16 and turns system error codes into text. Each conversion first
 * asks the system for the length, then converts into a buffer of exactly that size.
 */
#ifdef _WIN32
#include "platform/Windows.h"

namespace varelo::windows {

std::wstring Utf8ParaUtf16(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The explicit size means the input needs no terminating null, and none is counted in n.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring r(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), r.data(), n);
    return r;
}

std::string Utf16ParaUtf8(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), r.data(), n, nullptr, nullptr);
    return r;
}

std::string MensagemDoSistema(unsigned long codigo) {
    wchar_t* texto = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, codigo, 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    // The number is written even when the system has no text for the code, so the result is never
    // empty.
    std::string r = "erro " + std::to_string(codigo);
    if (n > 0 && texto) {
        std::wstring_view v(texto, n);
        // The trailing line break, blanks and final period are cut so that the text can sit inside
        // a longer message.
        while (!v.empty() && (v.back() == L'\r' || v.back() == L'\n' || v.back() == L' ' || v.back() == L'.'))
            v.remove_suffix(1);
        if (!v.empty()) r += ": " + Utf16ParaUtf8(v);
    }
    // FormatMessageW allocated this buffer, which is why it goes back through LocalFree.
    if (texto) LocalFree(texto);
    return r;
}

}  // namespace varelo::windows
#endif
