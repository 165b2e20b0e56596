// varelo-demo: creates the demo ERP folder that scripts/demo runs the module on.
#include "demo/Demo.Erp.h"
#include "demo/app/Logo.h"

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Exit code 2 marks a usage error; 1 marks a failure while creating.
int Uso() {
    std::cerr << "Uso:\n"
                 "  varelo-demo criar PASTA_ERP PASTA_PROGRAMA [--mariadb PORTA USUARIO BANCO]\n"
                 "                    [--firebird SERVIDOR PORTA ARQUIVO]\n"
                 "      (a senha do MariaDB, quando houver, vem da variável VARELO_DEMO_MARIADB_SENHA;\n"
                 "       a do SYSDBA do servidor Firebird, da VARELO_DEMO_FIREBIRD_SENHA)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace varelo::demo;
    // The Firebird client converts a database's file name through the
    // process's character set, which stays ASCII ("C") unless taken from the
    // user's locale: an ERP folder with accents could not be created.
    std::setlocale(LC_CTYPE, "");
    const std::string comando = argc > 1 ? argv[1] : "";
    try {
        // Requires the command plus both folders.
        if (comando != "criar" || argc < 4) return Uso();
        TOpcoesDemo opcoes;
        opcoes.PastaErp = argv[2];
        opcoes.PastaPrograma = argv[3];
        // Every option takes exactly three arguments, so the loop steps by four.
        for (int i = 4; i < argc; i += 4) {
            const std::string opcao = argv[i];
            // An option with fewer than three arguments after it is a usage error.
            if (i + 3 >= argc) return Uso();
            // A repeated or unknown option falls through to the usage message.
            if (opcao == "--mariadb" && !opcoes.MariaDB) {
                TMariaDBDemo m;
                // std::stoi throws on a non-numeric port; the catch below turns that into exit
                // code 1.
                m.Porta = std::stoi(argv[i + 1]);
                m.Usuario = argv[i + 2];
                m.Banco = argv[i + 3];
                // The password comes from the environment, not the command line, and is empty when
                // the variable is unset.
                const char* senha = std::getenv("VARELO_DEMO_MARIADB_SENHA");
                m.Senha = senha ? senha : "";
                opcoes.MariaDB = m;
            } else if (opcao == "--firebird" && !opcoes.Firebird) {
                TFirebirdDemo f;
                f.Servidor = argv[i + 1];
                f.Porta = std::stoi(argv[i + 2]);
                f.Arquivo = argv[i + 3];
                const char* senha = std::getenv("VARELO_DEMO_FIREBIRD_SENHA");
                f.Senha = senha ? senha : "";
                opcoes.Firebird = f;
            } else {
                return Uso();
            }
        }
        const TErpDemo erp = CriarErpDemo(opcoes);
        // A logo that cannot be written only prints a warning; the folder still counts as created.
        if (!GravarLogo(ArquivoLogoDemo(opcoes.PastaErp), "Boa Esperança"))
            std::cerr << "varelo-demo: o logotipo da loja não pôde ser gravado\n";
        std::cout << "ERP de demonstração criado em " << opcoes.PastaErp.string() << "\n"
                  << "  banco Firebird embarcado: " << erp.BancoFirebird.string() << "\n"
                  << "  planilha IMendes: " << erp.Planilha.string() << "\n"
                  << "  bancos no kelmo.ini:";
        for (const auto& b : erp.Bancos) std::cout << " [" << b << "]";
        std::cout << "\n  operadores:\n";
        for (const auto& o : OperadoresDemo()) {
            std::cout << "    " << o.Nome << " / senha " << o.Senha << " (título " << o.Titulo << ", "
                      << (*o.Lojas ? std::string("lojas ") + o.Lojas : std::string("todas as lojas")) << ")\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "varelo-demo: " << e.what() << "\n";
        return 1;
    }
}
