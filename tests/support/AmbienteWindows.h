#pragma once
// Given to every test program of the Windows build (forced include): the
// environment functions of POSIX that the tests use to point the program at
// their folders, on the C run-time's _putenv_s. A path's value may be given
// as the path's own string, UTF-16 on Windows.
#ifdef _WIN32
#include <cstdlib>
#include <string>

inline int setenv(const char* nome, const char* valor, int substituir) {
    if (!substituir && std::getenv(nome)) return 0;
    return _putenv_s(nome, valor);
}
inline int setenv(const char* nome, const wchar_t* valor, int substituir) {
    if (!substituir && _wgetenv(std::wstring(nome, nome + std::char_traits<char>::length(nome)).c_str())) return 0;
    return _wputenv_s(std::wstring(nome, nome + std::char_traits<char>::length(nome)).c_str(), valor);
}
inline int unsetenv(const char* nome) { return _putenv_s(nome, ""); }
#endif
