#pragma once
// Where things are on this system.
#include <filesystem>

namespace varelo {

// The ERP folder: C:\kelmow on Windows; elsewhere $KELMOW_DIR when set, else
// /opt/kelmow. kelmo.ini, Varelo/, the logos and the default CSV folder live
// under it.
std::filesystem::path PastaErp();

// The running executable and its folder. Tests point the folder elsewhere
// with DefinirPastaExecutavel so that each keeps its own settings file.
std::filesystem::path CaminhoExecutavel();
std::filesystem::path PastaExecutavel();
void DefinirPastaExecutavel(const std::filesystem::path& pasta);

}  // namespace varelo
