#pragma once
// Where things are on this system.
#include <filesystem>
#include <string_view>

namespace varelo {

// The ERP folder: C:\kelmow on Windows; elsewhere $KELMOW_DIR when set, else
// /opt/kelmow. kelmo.ini, Varelo/, the logos and the default CSV folder live
// under it.
std::filesystem::path PastaErp();

// A path from a UTF-8 text, as every text of the program is. On Windows the
// C++ library would read a plain string in the C run-time's code page, not
// as UTF-8: names with accents need this conversion there.
std::filesystem::path CaminhoDeUtf8(std::string_view utf8);

// The running executable and its folder. Tests point the folder elsewhere
// with DefinirPastaExecutavel so that each keeps its own settings file.
std::filesystem::path CaminhoExecutavel();
std::filesystem::path PastaExecutavel();
void DefinirPastaExecutavel(const std::filesystem::path& pasta);

#ifdef _WIN32
// The account's own application data folder (%APPDATA%, which tests point
// elsewhere; the system's known folder when it is not set). Raises
// EInOutError when neither names one.
std::filesystem::path PastaDadosDaConta();
#endif

}  // namespace varelo
