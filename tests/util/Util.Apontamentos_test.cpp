/*
 * Checks that CarregarApontamentos reads a file of bracketed names and value lines into two
 * parallel lists paired only by position, and that it fails with a readable message when the file
 * is absent or is a folder.
 */
#include "FalhaEsperada.h"
#include "PastaTemporaria.h"
#include "platform/Exceptions.h"
#include "util/Util.Apontamentos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varelo {
namespace {

using Lista = std::vector<std::string>;

TEST(Apontamentos, PareadosPorPosicao) {
    teste::PastaTemporaria pasta;
    // A line is a name only when '[' is its first character, so " [X]" is a value; the last line
    // has no CRLF and is still read, and the expected text shows the file's \xE3 byte coming back
    // as "ã".
    teste::GravarBytes(pasta / "kelmo.ini",
                       "[BASE 1]\r\n\r\nA(1)|2|\r\n[BASE 2]\r\n[A]B]\r\n[]\r\n [X]\r\nS\xE3o Paulo\r\nsem fim");
    Lista nomes, valores;
    CarregarApontamentos(pasta / "kelmo.ini", nomes, valores);
    EXPECT_EQ(nomes, (Lista{"BASE 1", "BASE 2", "AB]", ""}));
    // The blank line counts: BASE 1 takes it and BASE 2 takes the line meant for BASE 1.
    EXPECT_EQ(valores, (Lista{"", "A(1)|2|", " [X]", "São Paulo", "sem fim"}));
}

TEST(Apontamentos, ArquivoAusente) {
    teste::PastaTemporaria pasta;
    Lista nomes, valores;
    EXPECT_THROW_MSG(CarregarApontamentos(pasta / "kelmo.ini", nomes, valores), Exception,
                     "Arquivo de apontamento não encontrado");
    // The failure is raised before any name is added.
    EXPECT_TRUE(nomes.empty());
}

TEST(Apontamentos, PastaNoLugarDoArquivoDizQueEPasta) {
    teste::PastaTemporaria pasta;
    std::filesystem::create_directory(pasta / "kelmo.ini");
    Lista nomes, valores;
    EXPECT_THROW_MSG(CarregarApontamentos(pasta / "kelmo.ini", nomes, valores), Exception,
                     "O arquivo de apontamento " + (pasta / "kelmo.ini").string() + " é uma pasta, não um arquivo");
}

}  // namespace
}  // namespace varelo
