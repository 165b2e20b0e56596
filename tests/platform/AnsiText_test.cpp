/*
 * Tests conversion between UTF-8 and the single-byte ANSI encoding, in both directions. It also
 * tests writing text files with CR LF line ends and no BOM, in create or append mode, and reading
 * lines split at any line end. Other checks cover file errors that name the path, the Trim and
 * code point helpers, and the names reported for exception types.
 */
#include "platform/AnsiText.h"

#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varelo {
namespace {

TEST(Ansi, ConversaoNosDoisSentidos) {
    EXPECT_EQ(Utf8ParaAnsi("ação €‚ƒŸ"), "a\xE7\xE3o \x80\x82\x83\x9F");
    EXPECT_EQ(AnsiParaUtf8("a\xE7\xE3o \x80\x82\x83\x9F"), "ação €‚ƒŸ");
    // Characters the code page lacks become "?".
    EXPECT_EQ(Utf8ParaAnsi("Ω中😀x"), "???x");
    // Every byte reads back to the same byte.
    std::string todos;
    // All 256 byte values, zero included, must come back unchanged from ANSI to UTF-8 and back.
    for (int b = 0; b < 256; ++b) todos.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ParaAnsi(AnsiParaUtf8(todos)), todos);
}

TEST(Ansi, GravaComCrLfSemBom) {
    teste::PastaTemporaria pasta;
    {
        TArquivoTextoAnsi arq(pasta / "a.csv", TArquivoTextoAnsi::Modo::Criar);
        arq.EscreverLinha("código;descrição");
        arq.EscreverLinha("1;Pão");
        arq.Fechar();
    }
    {
        // The append mode writes after the lines already in the file instead of replacing them.
        TArquivoTextoAnsi arq(pasta / "a.csv", TArquivoTextoAnsi::Modo::Acrescentar);
        arq.EscreverLinha("2;Café");
        arq.Fechar();
    }
    // The bytes start straight at "c", so there is no BOM, and every line ends in "\r\n".
    EXPECT_EQ(teste::LerBytes(pasta / "a.csv"),
              "c\xF3"
              "digo;descri\xE7\xE3o\r\n1;P\xE3o\r\n2;Caf\xE9\r\n");
    EXPECT_EQ(LerLinhasAnsi(pasta / "a.csv"), (std::vector<std::string>{"código;descrição", "1;Pão", "2;Café"}));
}

TEST(Ansi, LinhasComQualquerFimDeLinha) {
    teste::PastaTemporaria pasta;
    // CR LF, a lone LF and a lone CR each end a line, and the last line is read even without a
    // line end.
    teste::GravarBytes(pasta / "k.ini", "[A]\r\nx=1\ny=2\rz=3");
    EXPECT_EQ(LerLinhasAnsi(pasta / "k.ini"), (std::vector<std::string>{"[A]", "x=1", "y=2", "z=3"}));
}

TEST(Ansi, FalhasTrazemOCaminho) {
    teste::PastaTemporaria pasta;
    const teste::TFalha falha = teste::FalhaDe<EInOutError>([&] { LerArquivoAnsi(pasta / "nao-existe.ini"); });
    // The error message contains the missing file's name.
    EXPECT_NE(falha.Mensagem.find("nao-existe.ini"), std::string::npos);
    // A file in a folder that does not exist cannot be created, and the error type is EInOutError.
    EXPECT_THROW(TArquivoTextoAnsi(pasta / "sem-pasta" / "x.csv", TArquivoTextoAnsi::Modo::Criar), EInOutError);
}

TEST(Texto, TrimEUtf8) {
    EXPECT_EQ(Trim(" \t\r\nabc \x01"), "abc");
    EXPECT_EQ(Trim("\xC2\xA0"
                   "a"),
              "\xC2\xA0"
              "a");  // no-break space is not trimmed
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Utf8ParaCodepoints("aç€😀"), (std::u32string{U'a', U'ç', U'€', U'😀'}));
    EXPECT_EQ(CodepointsParaUtf8(U"aç€😀"), "aç€😀");
    // A stray byte is kept as the character of the same code.
    EXPECT_EQ(Utf8ParaCodepoints("a\xE7z"), (std::u32string{U'a', U'\u00E7', U'z'}));
    // Only ASCII letters change case, so "ç" and "ã" stay as they are.
    EXPECT_EQ(MaiusculasAscii("ação"), "AçãO");
}

TEST(Excecoes, NomesDosTipos) {
    EXPECT_EQ(KindNameOf(Exception("x")), "Exception");
    EXPECT_EQ(KindNameOf(EInOutError("x")), "EInOutError");
    // A standard library exception is named with its std:: qualified name.
    EXPECT_EQ(KindNameOf(std::out_of_range("x")), "std::out_of_range");
}

}  // namespace
}  // namespace varelo
