#pragma once
// A secret kept on disk under the protection of the account that wrote it:
// on Windows the data protection of the user's account (DPAPI,
// CryptProtectData), so that another account, or the file copied to another
// machine, cannot read it. Windows only.
#include <optional>
#include <string>

namespace varelo {

#ifdef _WIN32
// The mark that starts a sealed value in a settings file.
inline constexpr const char* PrefixoSelo = "DPAPI:";

bool EhSelado(const std::string& valor);
// PrefixoSelo followed by the sealed blob in hexadecimal digits. Raises
// EInOutError with the system's message when the system refuses.
std::string SelarNaConta(const std::string& texto);
// The text a value of SelarNaConta held; nullopt when this account cannot
// unseal it (another account's, another machine's, a damaged value).
std::optional<std::string> AbrirSeloDaConta(const std::string& selado);
#endif

}  // namespace varelo
