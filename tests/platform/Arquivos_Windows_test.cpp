// The Windows branches of the file functions: names in UTF-8 reach the
// system as UTF-16 (accents survive), a rename never replaces a file, the INI
// file is replaced whole.
#ifdef _WIN32
#include "platform/Arquivos.h"

#include "PastaTemporaria.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varelo {
namespace {

namespace fs = std::filesystem;

TEST(ArquivosWindows, NomesComAcentosRenomearSemSubstituirEIni) {
    teste::PastaTemporaria pasta;
    const fs::path relatorio = pasta / "Relatório ação.csv";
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

    const fs::path temporario = CriarArquivoExclusivo((pasta / "Exportação").string(), ".tmp");
    EXPECT_TRUE(fs::exists(temporario));
    EXPECT_FALSE(RenomearSemSubstituir(temporario, relatorio));
    EXPECT_TRUE(fs::exists(temporario));
    EXPECT_EQ(LerArquivoAnsi(relatorio), "código;descrição\r\n");
    const fs::path final = pasta / "Exportação.csv";
    EXPECT_TRUE(RenomearSemSubstituir(temporario, final));
    EXPECT_FALSE(fs::exists(temporario));
    EXPECT_TRUE(fs::exists(final));

    const fs::path ini = pasta / "configuração.ini";
    GravarValorIni(ini, "Config", "Operador", "JOÃO");
    GravarValorIni(ini, "Config", "Operador", "MARIA");
    EXPECT_EQ(LerValorIni(ini, "config", "OPERADOR", ""), "MARIA");
    EXPECT_EQ(teste::LerBytes(ini), "[Config]\r\nOperador=MARIA\r\n");
    EXPECT_FALSE(fs::exists(pasta / "configuração.ini.tmp"));
}

}  // namespace
}  // namespace varelo
#endif
