#include "cli/Cli.h"

#include "controller/Controller.Aplicacao.h"
#include "controller/Controller.Login.h"
#include "controller/Controller.Operacoes.h"
#include "model/Model.Orbel.Loja.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace varelo::cli {

namespace {

constexpr int kSucesso = 0;
constexpr int kFalha = 1;
constexpr int kUsoIncorreto = 2;

const char* const kAjuda =
    "Varelo {versao} - atualização fiscal dos produtos do ERP a partir das planilhas IMendes\n"
    "\n"
    "Uso:\n"
    "  varelo                      abre as janelas do módulo\n"
    "  varelo importar ARQUIVO --banco NOME --usuario NOME [--loja CODIGO]\n"
    "  varelo exportar --banco NOME --usuario NOME [--loja CODIGO]\n"
    "  varelo --help               mostra esta ajuda\n"
    "\n"
    "importar  grava primeiro o backup CSV das informações fiscais de todos os produtos,\n"
    "          depois lê a planilha IMendes (.xlsx) ARQUIVO e atualiza a tabela de produtos\n"
    "          em uma única transação: ou todos os produtos são gravados, ou nenhum.\n"
    "exportar  grava o arquivo CSV de produtos para o GT++.\n"
    "\n"
    "Opções:\n"
    "  --banco NOME     o banco de dados como aparece na lista do kelmo.ini do ERP\n"
    "  --usuario NOME   o operador do ERP (título EXECUTIVO)\n"
    "  --loja CODIGO    o código da loja; sem ela, a primeira loja do operador\n"
    "\n"
    "A senha é pedida no terminal, sem eco, ou lida da primeira linha da entrada padrão\n"
    "quando esta não é um terminal. Ela nunca é aceita como argumento.\n"
    "Os arquivos CSV são gravados na pasta Varelo do ERP ({pasta}).\n"
    "Código de saída: 0 em caso de sucesso, 1 em caso de falha, 2 para uso incorreto.\n";

struct TArgumentos {
    std::string Comando;
    std::string Arquivo;
    std::string Banco;
    std::string Usuario;
    std::optional<std::string> Loja;
};

class EUsoIncorreto : public Exception {
public:
    using Exception::Exception;
};

TArgumentos Interpretar(const std::vector<std::string>& a) {
    TArgumentos r;
    if (a.empty()) throw EUsoIncorreto("Informe o comando: importar ou exportar");
    r.Comando = a[0];
    if (r.Comando != "importar" && r.Comando != "exportar")
        throw EUsoIncorreto(fmt::format("Comando desconhecido: {}", r.Comando));
    for (size_t i = 1; i < a.size(); ++i) {
        const std::string& arg = a[i];
        auto valor = [&](const char* opcao) -> std::string {
            if (i + 1 >= a.size()) throw EUsoIncorreto(fmt::format("Falta o valor de {}", opcao));
            return a[++i];
        };
        if (arg == "--banco") {
            r.Banco = valor("--banco");
        } else if (arg == "--usuario") {
            r.Usuario = valor("--usuario");
        } else if (arg == "--loja") {
            r.Loja = valor("--loja");
        } else if (arg == "--senha" || ComecaCom(arg, "--senha=")) {
            throw EUsoIncorreto("A senha não é aceita como argumento: ela é pedida ao executar");
        } else if (ComecaCom(arg, "--")) {
            throw EUsoIncorreto(fmt::format("Opção desconhecida: {}", arg));
        } else if (r.Comando == "importar" && r.Arquivo.empty()) {
            r.Arquivo = arg;
        } else {
            throw EUsoIncorreto(fmt::format("Argumento inesperado: {}", arg));
        }
    }
    if (r.Comando == "importar" && r.Arquivo.empty()) throw EUsoIncorreto("Informe o arquivo da planilha a importar");
    if (r.Banco.empty()) throw EUsoIncorreto("Informe o banco de dados com --banco");
    if (r.Usuario.empty()) throw EUsoIncorreto("Informe o usuário com --usuario");
    return r;
}

// The login window types the name in upper case; so does the command line
// (ASCII and the accented letters of Latin-1).
std::string NomeEmMaiusculas(const std::string& nome) {
    std::u32string cps = Utf8ParaCodepoints(nome);
    for (char32_t& c : cps) {
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    }
    return CodepointsParaUtf8(cps);
}

std::string ApontamentoDoBanco(const std::string& banco) {
    std::vector<std::string> nomes, valores;
    CarregarApontamentos(CaminhoApontamentos(), nomes, valores);
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (nomes[i] != banco) continue;
        if (i >= valores.size())
            throw Exception(fmt::format("O banco \"{}\" não tem linha de apontamento no kelmo.ini", banco));
        return valores[i];
    }
    std::string lista;
    for (const auto& n : nomes) lista += (lista.empty() ? "" : ", ") + n;
    throw Exception(fmt::format("Banco \"{}\" não encontrado no kelmo.ini. Bancos disponíveis: {}", banco,
                                lista.empty() ? "nenhum" : lista));
}

void Entrar(IControllerLogin& login, const TArgumentos& args, const std::string& senha) {
    if (!login.Validar(NomeEmMaiusculas(args.Usuario), senha)) throw Exception("Usuário e/ou senha inválido(a)(s)");
    TModelOrbelUsuario& usuario = login.Usuario();
    if (usuario.Lojas().empty()) throw Exception("Ocorreu um erro ao pesquisar lojas");
    int32_t indice = 0;
    if (args.Loja) {
        const int32_t codigo = StrToInt(*args.Loja);
        indice = -1;
        for (size_t i = 0; i < usuario.Lojas().size(); ++i) {
            if (usuario.Lojas()[i]->Codigo() == codigo) indice = static_cast<int32_t>(i);
        }
        if (indice < 0) throw Exception(fmt::format("A loja {} não é uma das lojas do operador", codigo));
    }
    usuario.SetLojaSelecionada(indice);
    UsuarioLogado = &usuario;
}

void Cabecalho(const TModelOrbelUsuario& u, const std::string& banco, std::ostream& saida) {
    const TModelOrbelLoja& loja = *u.Lojas().at(static_cast<size_t>(u.LojaSelecionada()));
    saida << TextoParaTerminal(
        "Banco: " + banco + "\n" + fmt::format("Loja: {} - {} ({})\n", loja.Codigo(), loja.Nome(), loja.Apelido()) +
        "CNPJ: " + loja.CNPJ() + "\n" + fmt::format("Operador(a): {} - {}\n", u.Codigo(), u.Nome()));
}

}  // namespace

bool EhLinhaDeComando(int argc, char** argv) { return argc > 1 && argv[1] && argv[1][0] != '\0'; }

int Executar(const std::vector<std::string>& argumentos, std::istream& senha, std::ostream& saida,
             std::ostream& erros) {
    if (!argumentos.empty() && (argumentos[0] == "--help" || argumentos[0] == "-h" || argumentos[0] == "ajuda")) {
        saida << fmt::format(fmt::runtime(kAjuda), fmt::arg("versao", VersaoExecutavel()),
                             fmt::arg("pasta", (PastaErp() / "Varelo").string()));
        return kSucesso;
    }
    TArgumentos args;
    try {
        args = Interpretar(argumentos);
    } catch (const EUsoIncorreto& e) {
        erros << TextoParaTerminal(e.what()) << "\n"
              << "Use \"varelo --help\" para ver como usar.\n";
        return kUsoIncorreto;
    }
    try {
        TModulosDeDados modulos;
        ApontamentoSelecionado = ApontamentoDoBanco(args.Banco);
        BancoSelecionado = args.Banco;
        std::string textoSenha;
        std::getline(senha, textoSenha);
        if (!textoSenha.empty() && textoSenha.back() == '\r') textoSenha.pop_back();

        const auto login = TControllerLogin::New();
        Entrar(*login, args, textoSenha);
        Cabecalho(login->Usuario(), args.Banco, saida);

        auto passo = [&](const std::string& texto) { saida << texto << std::endl; };
        const TDateTime inicio = Agora();
        std::string concluido;
        if (args.Comando == "importar") {
            const TResultadoImportacao r = ExecutarImportacao(args.Arquivo, passo);
            saida << "Backup gravado em " << r.ArquivoBackup << "\n"
                  << "Linhas lidas: " << r.Resumo.LinhasLidas << "\n"
                  << "Linhas ignoradas (status \"P\"): " << r.Resumo.LinhasIgnoradas << "\n"
                  << "Produtos gravados: " << r.Resumo.ProdutosGravados << "\n";
            concluido = TextoImportacaoConcluida;
        } else {
            const std::string arquivo = ExecutarExportacao(passo);
            saida << "Arquivo gravado em " << arquivo << "\n";
            concluido = TextoExportacaoConcluida;
        }
        const TDateTime fim = Agora();
        saida << concluido << "\n" << TextoTempoExecucao << TempoDecorrido(inicio, fim) << std::endl;
        UsuarioLogado = nullptr;
        return kSucesso;
    } catch (const std::exception& e) {
        UsuarioLogado = nullptr;
        saida.flush();
        // What a server, a file or kelmo.ini put into the message reaches
        // the terminal as text only, its line breaks as line breaks.
        erros << TextoParaTerminal(MensagemDe(e)) << std::endl;
        return kFalha;
    }
}

namespace {

// The password from the terminal without echo, or one line of standard input.
class TEntradaSenha {
public:
    TEntradaSenha() {
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &FOriginal) == 0) {
            std::cerr << "Senha: " << std::flush;
            termios semEco = FOriginal;
            semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            FRestaurar = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco) == 0;
        }
    }
    ~TEntradaSenha() {
        if (FRestaurar) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &FOriginal);
            std::cerr << std::endl;
        }
    }

private:
    termios FOriginal{};
    bool FRestaurar = false;
};

// Reads the password only when it is needed, after the arguments were checked.
class TSenhaDoTerminal : public std::streambuf {
public:
    int_type underflow() override {
        if (!FLida) {
            TEntradaSenha semEco;
            std::getline(std::cin, FLinha);
            FLinha += '\n';
            FLida = true;
            setg(FLinha.data(), FLinha.data(), FLinha.data() + FLinha.size());
            return traits_type::to_int_type(*gptr());
        }
        return traits_type::eof();
    }

private:
    std::string FLinha;
    bool FLida = false;
};

}  // namespace

int Executar(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    TSenhaDoTerminal buffer;
    std::istream senha(&buffer);
    return Executar(argumentos, senha, std::cout, std::cerr);
}

}  // namespace varelo::cli
