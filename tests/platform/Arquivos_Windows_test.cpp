// The Windows branches of the file functions: names with accents reach the
// system as they are, a rename never replaces a file, the INI file is
// replaced whole. The names are made from UTF-8 as the program makes them
// (CaminhoDeUtf8), or from char8_t.
#ifdef _WIN32
#include "platform/Arquivos.h"

#include "PastaTemporaria.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varelo {
namespace {

namespace fs = std::filesystem;

TEST(ArquivosWindows, NomesComAcentosRenomearSemSubstituirEIni) {
    teste::PastaTemporaria pasta;
    const fs::path relatorio = pasta.Caminho() / u8"Relatório ação.csv";
    {
        TArquivoTextoAnsi arquivo(relatorio, TArquivoTextoAnsi::Modo::Criar);
        arquivo.EscreverLinha("código;descrição");
        arquivo.Fechar();
    }
    EXPECT_EQ(LerArquivoAnsi(relatorio), "código;descrição\r\n");
    bool listado = false;
    for (const auto& entrada : fs::directory_iterator(pasta.Caminho())) {
        listado = listado || entrada.path().filename().wstring() == L"Relat\u00f3rio a\u00e7\u00e3o.csv";
    }
    EXPECT_TRUE(listado);

    const fs::path temporario = CriarArquivoExclusivo((pasta.Caminho() / u8"Exportação").string(), ".tmp");
    EXPECT_TRUE(fs::exists(temporario));
    EXPECT_FALSE(RenomearSemSubstituir(temporario, relatorio));
    EXPECT_TRUE(fs::exists(temporario));
    EXPECT_EQ(LerArquivoAnsi(relatorio), "código;descrição\r\n");
    const fs::path final = CaminhoDeUtf8((pasta.Caminho() / u8"Exportação.csv").string());
    EXPECT_TRUE(RenomearSemSubstituir(temporario, final));
    EXPECT_FALSE(fs::exists(temporario));
    EXPECT_TRUE(fs::exists(final));

    const fs::path ini = CaminhoDeUtf8(pasta.Caminho().string() + "\\configuração.ini");
    GravarValorIni(ini, "Config", "Operador", "JOÃO");
    GravarValorIni(ini, "Config", "Operador", "MARIA");
    EXPECT_EQ(LerValorIni(ini, "config", "OPERADOR", ""), "MARIA");
    EXPECT_EQ(teste::LerBytes(ini), "[Config]\r\nOperador=MARIA\r\n");
    EXPECT_FALSE(fs::exists(pasta.Caminho() / u8"configuração.ini.tmp"));
    EXPECT_TRUE(fs::exists(pasta.Caminho() / u8"configuração.ini"));
}

}  // namespace
}  // namespace varelo
#endif
