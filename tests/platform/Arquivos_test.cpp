/*
 * Tests CriarArquivoExclusivo and RenomearSemSubstituir. CriarArquivoExclusivo makes a file named
 * by the prefix, a dot, a generated part and the extension. No name repeats, even when four
 * threads make 50 files each. It throws EInOutError when the folder is missing.
 * RenomearSemSubstituir returns false and leaves both files untouched when the target exists,
 * moves the file and returns true otherwise, and throws when the source is missing.
 */
#include "platform/Arquivos.h"

#include "PastaTemporaria.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace varelo {
namespace {

namespace fs = std::filesystem;

TEST(Arquivos, TemporariosNuncaSeRepetem) {
    teste::PastaTemporaria pasta;
    const std::string prefixo = (pasta / "Backup.csv").string();
    // A name left behind by an earlier run is never opened again.
    std::set<fs::path> nomes;
    std::vector<std::thread> threads;
    std::vector<std::vector<fs::path>> porThread(4);
    for (auto& lista : porThread) {
        // Each thread fills only its own list, so the lists need no lock; they are read only after
        // every join.
        threads.emplace_back([&lista, &prefixo] {
            for (int i = 0; i < 50; ++i) lista.push_back(CriarArquivoExclusivo(prefixo, ".parcial"));
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& lista : porThread) {
        for (const auto& nome : lista) {
            // A false from insert would mean one name was handed out twice among the 200 files.
            EXPECT_TRUE(nomes.insert(nome).second) << nome;
            // rfind with position 0 is a prefix test: the name must start with the prefix followed
            // by a dot.
            EXPECT_EQ(nome.string().rfind(prefixo + ".", 0), 0u) << nome;
            EXPECT_EQ(nome.extension(), ".parcial");
            // The file exists on disk when the call returns, not just its name.
            EXPECT_TRUE(fs::is_regular_file(nome));
        }
    }
    EXPECT_THROW(CriarArquivoExclusivo((pasta / "nao-existe" / "x").string(), ".parcial"), EInOutError);
}

TEST(Arquivos, RenomearNuncaSubstitui) {
    teste::PastaTemporaria pasta;
    teste::GravarBytes(pasta / "tomado.csv", "de outra execução");
    teste::GravarBytes(pasta / "meu.parcial", "meu");
    // The target is taken, so the call returns false and neither file's contents change.
    EXPECT_FALSE(RenomearSemSubstituir(pasta / "meu.parcial", pasta / "tomado.csv"));
    EXPECT_EQ(teste::LerBytes(pasta / "tomado.csv"), "de outra execução");
    EXPECT_EQ(teste::LerBytes(pasta / "meu.parcial"), "meu");
    EXPECT_TRUE(RenomearSemSubstituir(pasta / "meu.parcial", pasta / "livre.csv"));
    EXPECT_EQ(teste::LerBytes(pasta / "livre.csv"), "meu");
    EXPECT_FALSE(fs::exists(pasta / "meu.parcial"));
    // A missing source throws instead of returning false.
    EXPECT_THROW(RenomearSemSubstituir(pasta / "sumiu.parcial", pasta / "outro.csv"), EInOutError);
}

}  // namespace
}  // namespace varelo
