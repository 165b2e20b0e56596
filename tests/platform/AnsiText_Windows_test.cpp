// On Windows the text files follow the machine's ANSI code page. The Windows
// test run starts this program under more than one (scripts/wine-executar's
// locale: pt-BR gives 1252, ru-RU 1251).
#ifdef _WIN32
#include "platform/AnsiText.h"

#include "PastaTemporaria.h"
#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace varelo {
namespace {

TEST(AnsiWindows, SegueACodePageDaMaquina) {
    const struct {
        UINT CodePage;
        const char* Utf8;
        const char* Ansi;
    } casos[] = {
        {1252, "ação €Ÿ", "a\xE7\xE3o \x80\x9F"},
        {1252, "Жx😀", "?x?"},
        {1251, "Жж €", "\xC6\xE6 \x88"},
        {1251, "ação😀", "a??o?"},
    };
    const UINT codePage = GetACP();
    bool conferido = false;
    for (const auto& c : casos) {
        if (c.CodePage != codePage) continue;
        conferido = true;
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(Utf8ParaAnsi(c.Utf8), c.Ansi);
        const std::string ansi = c.Ansi;
        if (ansi.find('?') == std::string::npos) {
            EXPECT_EQ(AnsiParaUtf8(c.Ansi), c.Utf8);
        }
        // A file (CSV, log, INI) is written in the same bytes, with CR LF.
        teste::PastaTemporaria pasta;
        TArquivoTextoAnsi arquivo(pasta / "a.csv", TArquivoTextoAnsi::Modo::Criar);
        arquivo.EscreverLinha(c.Utf8);
        arquivo.Fechar();
        EXPECT_EQ(teste::LerBytes(pasta / "a.csv"), ansi + "\r\n");
    }
    EXPECT_TRUE(conferido) << "nenhum caso para a code page " << codePage;
    EXPECT_TRUE(RepresentavelEmAnsi(U'?'));
    EXPECT_EQ(RepresentavelEmAnsi(U'Ж'), codePage == 1251);
    EXPECT_EQ(RepresentavelEmAnsi(U'ç'), codePage == 1252);
}

}  // namespace
}  // namespace varelo
#endif
