// Text to a Windows console: the characters meant reach the console's screen
// buffer whatever its code page, a UTF-8 sequence cut between two writes is
// kept whole, a character the code page lacks neither fails nor garbles the
// rest, and a file or a pipe gets the UTF-8 bytes unchanged. The screen
// buffer is read back as the console holds it (ReadConsoleOutputCharacterW).
#ifdef _WIN32
#include "platform/Console.h"

#include "PastaTemporaria.h"
#include "platform/Windows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace varelo {
namespace {

class ConsoleWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A console of the test's own, whatever the program was started
        // with (none, or one whose output is a pipe): its screen buffer is
        // the one written and read back.
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
        FTela = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(FTela, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD modo = 0;
        ASSERT_TRUE(GetConsoleMode(FTela, &modo)) << GetLastError();
        // Processed output without sequences: a carriage return goes back to
        // the line's start, an escape byte would be shown as it is.
        SetConsoleMode(FTela, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
        FillConsoleOutputCharacterW(FTela, L' ', 80 * 25, COORD{0, 0}, &modo);
        SetConsoleCursorPosition(FTela, COORD{0, 0});
        SetConsoleScreenBufferSize(FTela, COORD{80, 25});
        FPaginaAnterior = GetConsoleOutputCP();
        // The code page of a default console in the West (850 in Brazil):
        // 437 has "é" and "ç" but not "ã" nor "õ".
        SetConsoleOutputCP(437);
    }
    void TearDown() override {
        if (FPaginaAnterior) SetConsoleOutputCP(FPaginaAnterior);
        if (FTela != INVALID_HANDLE_VALUE) CloseHandle(FTela);
    }
    // Row `y` of the screen buffer, without the blanks at its end.
    std::wstring Linha(short y) {
        std::wstring texto(80, L' ');
        DWORD lidos = 0;
        EXPECT_TRUE(ReadConsoleOutputCharacterW(FTela, texto.data(), 80, COORD{0, y}, &lidos));
        texto.resize(lidos);
        while (!texto.empty() && texto.back() == L' ') texto.pop_back();
        return texto;
    }
    HANDLE FTela = INVALID_HANDLE_VALUE;
    UINT FPaginaAnterior = 0;
};

TEST_F(ConsoleWindows, AcentosChegamComoSaoQualquerQueSejaACodePage) {
    TSaidaConsole saida(FTela);
    ASSERT_TRUE(saida.EhConsole());
    std::ostream o(&saida);
    o << "Usuário e/ou senha inválido(a)(s)\n"
      << "Prévia concluída; ESPERANÇA\n"
      << std::flush;
    // A sequence cut between two writes ("ç" is C3 A7).
    o << "a\xC3" << std::flush;
    o << "\xA7\xC3" << std::flush;
    o << "\xA3o\n" << std::flush;
    // Characters code page 437 lacks, and a byte that is no UTF-8.
    o << "Março → 中 \xFF fim\n" << std::flush;
    EXPECT_EQ(Linha(0), L"Usu\u00E1rio e/ou senha inv\u00E1lido(a)(s)");
    EXPECT_EQ(Linha(1), L"Pr\u00E9via conclu\u00EDda; ESPERAN\u00C7A");
    EXPECT_EQ(Linha(2), L"a\u00E7\u00E3o");
    const std::wstring quarta = Linha(3);
    EXPECT_EQ(quarta.rfind(L"Mar\u00E7o ", 0), 0u) << windows::Utf16ParaUtf8(quarta);
    EXPECT_EQ(quarta.substr(quarta.size() - 4), L" fim") << windows::Utf16ParaUtf8(quarta);
    EXPECT_EQ(quarta.find(L'\x1b'), std::wstring::npos);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);  // left as it was
}

// A line drawn over with a carriage return and blanks, as the progress line
// does where the console takes no sequences, leaves nothing of the longer one.
TEST_F(ConsoleWindows, LinhaRedesenhadaSemResto) {
    TSaidaConsole saida(FTela);
    std::ostream o(&saida);
    o << "\rLinhas lidas: 300 de 300 linhas lidas" << std::flush;
    o << "\rLinhas lidas: 3" << std::string(22, ' ') << std::flush;
    EXPECT_EQ(Linha(0), L"Linhas lidas: 3");
}

TEST(ConsoleWindowsArquivo, ArquivoRecebeOsBytesUtf8) {
    teste::PastaTemporaria pasta;
    const std::wstring nome = (pasta / "saida.txt").wstring();
    HANDLE arquivo = CreateFileW(nome.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(arquivo, INVALID_HANDLE_VALUE);
    {
        TSaidaConsole saida(arquivo);
        EXPECT_FALSE(saida.EhConsole());
        std::ostream o(&saida);
        o << "Prévia concluída\n" << std::flush;
    }
    CloseHandle(arquivo);
    EXPECT_EQ(teste::LerBytes(pasta / "saida.txt"),
              "Pr\xC3\xA9via conclu\xC3\xAD"
              "da\n");
}

}  // namespace
}  // namespace varelo
#endif
