#pragma once
// What the platform layer's Windows branches share: the system's headers
// (without min/max macros and the rarely used parts) and the conversions
// between our UTF-8 texts and the system's UTF-16 and ANSI code page.
// Included only under _WIN32.
#ifndef _WIN32
#error "platform/Windows.h is for the Windows build only"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <string_view>
#include <windows.h>

namespace varelo::windows {

std::wstring Utf8ParaUtf16(std::string_view utf8);
std::string Utf16ParaUtf8(std::wstring_view utf16);

// The text of a system error code (GetLastError), in the system's language,
// preceded by its number: "erro 126: ...".
std::string MensagemDoSistema(unsigned long codigo);

}  // namespace varelo::windows
