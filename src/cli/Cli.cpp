/*
 * Runs the program from the command line. The arguments are parsed into a command, the database is
 * looked up in kelmo.ini, the password is read from a stream, and the operator is logged in with a
 * store chosen. Then the import, restore, export or a preview runs, and its summary goes to the
 * output. Verification takes its own path, with no login and no password. ApontamentoSelecionado,
 * BancoSelecionado and UsuarioLogado are set for the run. As a real process it draws a progress
 * bar on a terminal's standard error, turns Ctrl+C into a request to cancel and reads the password
 * from the terminal only when needed.
 */
#include "cli/Cli.h"

#include "controller/Controller.Aplicacao.h"
#include "controller/Controller.Login.h"
#include "controller/Controller.Operacoes.h"
#include "controller/Controller.Verificacao.h"
#include "model/Model.Orbel.Loja.h"
#include "model/Model.Orbel.Usuario.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/RegionalSettings.h"
#include "platform/Text.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.Funcoes.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#ifdef _WIN32
#include "platform/Windows.h"

#include <io.h>
#else
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace varelo::cli {

namespace {

// These are the exit codes the help text promises. A usage error is told apart from other failures
// by the EUsoIncorreto type.
constexpr int kSucesso = 0;
constexpr int kFalha = 1;
constexpr int kUsoIncorreto = 2;

// Every line fits a console of 80 columns (79 characters and the line break).
const char* const kAjuda =
    "Varelo {versao} - atualização fiscal dos produtos do ERP\n"
    "a partir das planilhas IMendes\n"
    "\n"
    "Uso:\n"
    "  varelo                 abre as janelas do módulo\n"
    "  varelo importar ARQUIVO --banco NOME --usuario NOME [--loja CODIGO]\n"
    "                  [--previa]\n"
    "  varelo restaurar BACKUP.csv --banco NOME --usuario NOME [--loja CODIGO]\n"
    "                  [--previa]\n"
    "  varelo exportar --banco NOME --usuario NOME [--loja CODIGO]\n"
    "  varelo verificar [--banco NOME]\n"
    "  varelo --help          mostra esta ajuda\n"
    "\n"
    "importar   grava primeiro o backup CSV das informações fiscais de todos os\n"
    "           produtos, depois lê a planilha IMendes (.xlsx) ARQUIVO e atualiza\n"
    "           a tabela de produtos em uma única transação: ou todos os produtos\n"
    "           são gravados, ou nenhum. Ao final grava o relatório do que mudou\n"
    "           (Relatorio_Importacao_*.csv).\n"
    "restaurar  grava primeiro um backup novo, depois volta as informações\n"
    "           fiscais de cada produto do arquivo BACKUP.csv (um\n"
    "           Backup_Produtos_*.csv do Varelo) em uma única transação, e grava\n"
    "           o relatório (Relatorio_Restauracao_*.csv). Um arquivo que não\n"
    "           seja um backup do Varelo é recusado sem gravar nada.\n"
    "exportar   grava o arquivo CSV de produtos para o GT++.\n"
    "verificar  confere a instalação para cada banco do kelmo.ini (ou só o de\n"
    "           --banco): a biblioteca cliente carregada, a conexão e a versão do\n"
    "           servidor, as colunas da tabela de produtos e se a pasta do Varelo\n"
    "           aceita os backups. Não pede senha nem grava nada no banco; o código\n"
    "           de saída é 0 só quando tudo está certo.\n"
    "\n"
    "Opções:\n"
    "  --banco NOME     o banco de dados como aparece na lista do kelmo.ini do ERP\n"
    "  --usuario NOME   o operador do ERP (título EXECUTIVO)\n"
    "  --loja CODIGO    o código da loja; sem ela, a primeira loja do operador\n"
    "  --previa         só mostra o que mudaria, sem gravar nada no banco nem\n"
    "                   fazer backup; a lista completa vai para\n"
    "                   Previa_Importacao_*.csv ou Previa_Restauracao_*.csv\n"
    "\n"
    "A senha é pedida no terminal, sem eco, ou lida da primeira linha da entrada\n"
    "padrão quando esta não é um terminal. Ela nunca é aceita como argumento.\n"
    "Durante uma importação ou restauração, Ctrl+C cancela a operação enquanto a\n"
    "gravação não foi confirmada: nada é alterado e o backup já gravado fica na\n"
    "pasta.\n"
    "Os arquivos CSV e o log são gravados na pasta Varelo do ERP:\n"
    "  {pasta}\n"
    "Código de saída: 0 em caso de sucesso, 1 em caso de falha ou cancelamento,\n"
    "2 para uso incorreto.\n";

// Arquivo is filled only for importar and restaurar. Leaving Loja empty selects the operator's
// first store, and Previa is accepted only with a file command.
struct TArgumentos {
    std::string Comando;
    std::string Arquivo;
    std::string Banco;
    std::string Usuario;
    std::optional<std::string> Loja;
    bool Previa = false;
};

bool ComArquivo(const std::string& comando) { return comando == "importar" || comando == "restaurar"; }

// A type of its own, so ExecutarComando can answer wrong usage with exit code 2 and the help hint,
// while any other Exception gives 1.
class EUsoIncorreto : public Exception {
public:
    using Exception::Exception;
};

// The first element is the command, and options may follow in any order. A repeated option keeps
// its last value, and the first plain argument of a file command is the file. Example: "importar
// a.xlsx --banco B --usuario u" gives Arquivo "a.xlsx", and a second plain argument is rejected.
// "verificar" is not accepted here because it is handled earlier.
TArgumentos Interpretar(const std::vector<std::string>& a) {
    TArgumentos r;
    if (a.empty()) throw EUsoIncorreto("Informe o comando: importar, restaurar ou exportar");
    r.Comando = a[0];
    if (r.Comando != "importar" && r.Comando != "exportar" && r.Comando != "restaurar")
        throw EUsoIncorreto(fmt::format("Comando desconhecido: {}", r.Comando));
    for (size_t i = 1; i < a.size(); ++i) {
        const std::string& arg = a[i];
        // Takes the next element as the value and moves the loop's index past it.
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
        } else if (arg == "--previa" && ComArquivo(r.Comando)) {
            r.Previa = true;
        } else if (arg == "--senha" || ComecaCom(arg, "--senha=")) {
            throw EUsoIncorreto("A senha não é aceita como argumento: ela é pedida ao executar");
        } else if (ComecaCom(arg, "--")) {
            throw EUsoIncorreto(fmt::format("Opção desconhecida: {}", arg));
        } else if (ComArquivo(r.Comando) && r.Arquivo.empty()) {
            r.Arquivo = arg;
        } else {
            throw EUsoIncorreto(fmt::format("Argumento inesperado: {}", arg));
        }
    }
    if (r.Comando == "importar" && r.Arquivo.empty()) throw EUsoIncorreto("Informe o arquivo da planilha a importar");
    if (r.Comando == "restaurar" && r.Arquivo.empty()) throw EUsoIncorreto("Informe o arquivo de backup a restaurar");
    if (r.Banco.empty()) throw EUsoIncorreto("Informe o banco de dados com --banco");
    if (r.Usuario.empty()) throw EUsoIncorreto("Informe o usuário com --usuario");
    return r;
}

// The login window types the name in upper case; so does the command line
// (ASCII and the accented letters of Latin-1).
std::string NomeEmMaiusculas(const std::string& nome) {
    // Works on code points, so a multi-byte letter is changed whole. a–z and U+00E0–U+00FE move
    // down by 0x20 to their upper-case forms, so "joão" becomes "JOÃO". U+00F7 is skipped because
    // the character 0x20 below it is not a letter, and letters outside Latin-1 stay as they are.
    std::u32string cps = Utf8ParaCodepoints(nome);
    for (char32_t& c : cps) {
        if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    }
    return CodepointsParaUtf8(cps);
}

// kelmo.ini gives names and values as parallel lists. The first name equal to banco wins, and its
// value is returned.
std::string ApontamentoDoBanco(const std::string& banco) {
    std::vector<std::string> nomes, valores;
    CarregarApontamentos(CaminhoApontamentos(), nomes, valores);
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (nomes[i] != banco) continue;
        // A name can lack a value when the value list is shorter.
        if (i >= valores.size())
            throw Exception(fmt::format("O banco \"{}\" não tem linha de apontamento no kelmo.ini", banco));
        return valores[i];
    }
    // The message lists every name found, or "nenhum" when there are none.
    std::string lista;
    for (const auto& n : nomes) lista += (lista.empty() ? "" : ", ") + n;
    throw Exception(fmt::format("Banco \"{}\" não encontrado no kelmo.ini. Bancos disponíveis: {}", banco,
                                lista.empty() ? "nenhum" : lista));
}

// Fails on a rejected login or on an operator with no stores. Without --loja the first store
// (index 0) is chosen. With it, the store whose code matches is chosen, and the later one if two
// share a code. UsuarioLogado then points into the login controller, which must outlive every use
// of it.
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

// at() throws on an out-of-range selection instead of reading past the list.
void Cabecalho(const TModelOrbelUsuario& u, const std::string& banco, std::ostream& saida) {
    const TModelOrbelLoja& loja = *u.Lojas().at(static_cast<size_t>(u.LojaSelecionada()));
    saida << TextoParaTerminal(
        "Banco: " + banco + "\n" + fmt::format("Loja: {} - {} ({})\n", loja.Codigo(), loja.Nome(), loja.Apelido()) +
        "CNPJ: " + loja.CNPJ() + "\n" + fmt::format("Operador(a): {} - {}\n", u.Codigo(), u.Nome()));
}

// The cancel of the operation that runs, for the Ctrl+C handler.
std::atomic<TCancelamento*> CancelamentoDoSinal{nullptr};
// A signal handler may only use lock-free atomics, so this is checked at compile time.
static_assert(std::atomic<TCancelamento*>::is_always_lock_free);

#ifdef _WIN32
// The console runs the handler on a thread of its own; the same lock-free
// atomics reach the operation, and the text goes straight to the console.
BOOL WINAPI AoCtrlC(DWORD evento) {
    // FALSE passes the event to the next handler, as when no operation is running.
    if (evento != CTRL_C_EVENT && evento != CTRL_BREAK_EVENT) return FALSE;
    TCancelamento* c = CancelamentoDoSinal.load();
    if (!c) return FALSE;
    static const char pedido[] = "\nCancelando...\n";
    static const char recusado[] = "\nA gravação já está sendo confirmada; não é mais possível cancelar.\n";
    static const wchar_t pedidoLargo[] = L"\nCancelando...\n";
    static const wchar_t recusadoLargo[] =
        L"\nA grava\u00E7\u00E3o j\u00E1 est\u00E1 sendo confirmada; n\u00E3o \u00E9 mais "
        L"poss\u00EDvel cancelar.\n";
    // Cancelar reports whether the cancel was accepted. Once the commit has begun, the cancel is
    // refused and the operation goes on.
    const bool aceito = c->Cancelar();
    const HANDLE erro = GetStdHandle(STD_ERROR_HANDLE);
    DWORD escritos = 0, modo = 0;
    // To a console as the characters meant, whatever its code page; to a
    // file or a pipe in UTF-8, as every other line.
    if (GetConsoleMode(erro, &modo)) {
        const wchar_t* texto = aceito ? pedidoLargo : recusadoLargo;
        // The array's bytes, divided by the size of wchar_t and less the terminating null, give
        // the number of characters to write.
        const DWORD tamanho =
            static_cast<DWORD>((aceito ? sizeof pedidoLargo : sizeof recusadoLargo) / sizeof(wchar_t) - 1);
        WriteConsoleW(erro, texto, tamanho, &escritos, nullptr);
    } else {
        const char* texto = aceito ? pedido : recusado;
        const DWORD tamanho = aceito ? sizeof pedido - 1 : sizeof recusado - 1;
        WriteFile(erro, texto, tamanho, &escritos, nullptr);
    }
    // TRUE keeps the process alive, so the operation can end on its own.
    return TRUE;
}

// While it lives, Ctrl+C asks `cancelamento` to cancel instead of ending the
// process, which would leave the console and the files to chance.
class TCtrlC {
public:
    explicit TCtrlC(TCancelamento& cancelamento) {
        // The pointer is stored before the handler is installed and cleared only after the handler
        // is removed.
        CancelamentoDoSinal.store(&cancelamento);
        FInstalado = SetConsoleCtrlHandler(&AoCtrlC, TRUE) != 0;
    }
    ~TCtrlC() {
        if (FInstalado) SetConsoleCtrlHandler(&AoCtrlC, FALSE);
        CancelamentoDoSinal.store(nullptr);
    }
    // Not copyable, because each instance removes the handler once.
    TCtrlC(const TCtrlC&) = delete;
    TCtrlC& operator=(const TCtrlC&) = delete;

private:
    bool FInstalado = false;
};

bool ErroEhTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
// Only what a signal handler may do: lock-free atomics (TCancelamento is one)
// and write(2).
void AoCtrlC(int) {
    TCancelamento* c = CancelamentoDoSinal.load();
    if (!c) return;
    static const char pedido[] = "\nCancelando...\n";
    static const char recusado[] = "\nA gravação já está sendo confirmada; não é mais possível cancelar.\n";
    const bool aceito = c->Cancelar();
    const char* texto = aceito ? pedido : recusado;
    const size_t tamanho = aceito ? sizeof pedido - 1 : sizeof recusado - 1;
    // The result of write is checked only so it is not ignored. Nothing more can be done inside a
    // handler.
    if (::write(STDERR_FILENO, texto, tamanho) < 0) return;
}

// While it lives, Ctrl+C asks `cancelamento` to cancel instead of ending the
// process, which would leave the terminal and the files to chance.
class TCtrlC {
public:
    explicit TCtrlC(TCancelamento& cancelamento) {
        CancelamentoDoSinal.store(&cancelamento);
        struct sigaction acao {};
        acao.sa_handler = &AoCtrlC;
        sigemptyset(&acao.sa_mask);
        // SA_RESTART makes calls interrupted by Ctrl+C resume instead of failing with EINTR.
        acao.sa_flags = SA_RESTART;
        // The previous action is kept in FAnterior and restored by the destructor, so Ctrl+C then
        // does what it did before.
        FInstalado = ::sigaction(SIGINT, &acao, &FAnterior) == 0;
    }
    ~TCtrlC() {
        if (FInstalado) ::sigaction(SIGINT, &FAnterior, nullptr);
        CancelamentoDoSinal.store(nullptr);
    }
    TCtrlC(const TCtrlC&) = delete;
    TCtrlC& operator=(const TCtrlC&) = delete;

private:
    struct sigaction FAnterior {};
    bool FInstalado = false;
};

bool ErroEhTerminal() { return ::isatty(STDERR_FILENO) != 0; }
#endif

// One line on a terminal, redrawn in place at most ten times a second. It is
// cut to the terminal's width, since a line that wraps cannot be drawn over.
// Where the terminal takes virtual-terminal sequences the line is erased with
// one; elsewhere (a Windows console that refuses them) it is drawn over with
// a carriage return and blanks, so that no remnant of a longer line stays.
class TBarraDeProgresso {
public:
    // The width is raised to at least 20 and one column is kept free, so a line never reaches the
    // last column. Example: 80 columns give lines of 79, and a width of 10 gives 19.
    explicit TBarraDeProgresso(std::ostream& saida, bool sequencias = TerminalAceitaSequencias(),
                               size_t largura = LarguraDoTerminal())
        : FSaida(saida), FSequencias(sequencias), FLargura(std::max<size_t>(largura, 20) - 1) {}
    ~TBarraDeProgresso() { Limpar(); }

    void Desenhar(const TProgresso& p) {
        const auto agora = std::chrono::steady_clock::now();
        const bool fim = p.TotalProdutos > 0 && p.ProdutosGravados == p.TotalProdutos;
        // A redraw is skipped when the step is the same, the count is not complete and less than
        // 100 ms have passed. A new step or the last product always draws.
        if (p.Passo == FPasso && !fim && agora - FUltima < std::chrono::milliseconds(100)) return;
        FPasso = p.Passo;
        FUltima = agora;
        size_t feito = 0, total = 0;
        std::string conta;
        // Products being written take precedence over lines read. With neither there is no bar,
        // only the step's text.
        if (p.TotalProdutos > 0) {
            feito = p.ProdutosGravados;
            total = p.TotalProdutos;
            conta = fmt::format("{} de {} produtos gravados", feito, total);
        } else if (p.LinhasLidas > 0) {
            feito = p.LinhasLidas;
            total = p.TotalLinhas;
            conta = total ? fmt::format("{} de {} linhas lidas", feito, total) : fmt::format("{} linhas lidas", feito);
        }
        std::string barra;
        if (total > 0) {
            constexpr size_t largura = 30;
            // min keeps the bar and the percentage in bounds when feito passes total. Example: 45
            // of 120 fills 45 * 30 / 120 = 11 of 30 marks and shows 37%.
            const size_t cheio = std::min(feito, total) * largura / total;
            barra = "[" + std::string(cheio, '#') + std::string(largura - cheio, '-') + "] " +
                    std::to_string(std::min(feito, total) * 100 / total) + "% ";
        }
        std::u32string linha = Utf8ParaCodepoints(TextoParaTerminal(p.Passo + " " + barra + conta));
        // The cut counts code points and takes each one as one column.
        if (linha.size() > FLargura) linha.resize(FLargura);
        if (FSequencias) {
            FSaida << "\r\x1b[2K" << CodepointsParaUtf8(linha) << std::flush;
        } else {
            // Without escape sequences, blanks cover what is left of a longer previous line.
            // Example: a line of 50 after one of 60 gets 10 blanks.
            const size_t sobra = FColunas > linha.size() ? FColunas - linha.size() : 0;
            FSaida << "\r" << CodepointsParaUtf8(linha) << std::string(sobra, ' ') << std::flush;
        }
        // Keeps the visible length, padding excluded, for the next draw and for Limpar.
        FColunas = linha.size();
        FDesenhada = true;
    }
    // Before any other line goes to the terminal.
    void Limpar() {
        // Does nothing when no line is drawn, so it can be called before every output and again by
        // the destructor.
        if (!FDesenhada) return;
        if (FSequencias)
            FSaida << "\r\x1b[2K" << std::flush;
        else
            FSaida << "\r" << std::string(FColunas, ' ') << "\r" << std::flush;
        FColunas = 0;
        FDesenhada = false;
    }

private:
    std::ostream& FSaida;
    bool FSequencias;
    size_t FLargura;      // the columns a line may take
    size_t FColunas = 0;  // those the line on the terminal takes
    std::string FPasso;
    std::chrono::steady_clock::time_point FUltima;
    bool FDesenhada = false;
};

// Caps both the repeated codes and the changed values listed. The rest are only counted.
constexpr size_t kAlteracoesNaTela = 20;

void MostrarComparacao(const TComparacao& c, bool previa, const char* doArquivo, std::ostream& saida) {
    std::string texto = fmt::format(
        "Linhas lidas: {}\nLinhas ignoradas (status \"P\"): {}\n{}: {}\nProdutos já iguais: {}\n"
        "Códigos repetidos: {}\nCódigos não encontrados: {}\n",
        c.LinhasLidas, c.LinhasIgnoradas, previa ? "Produtos que mudariam" : "Produtos alterados", c.ProdutosAlterados,
        c.ProdutosIguais, c.CodigosRepetidos.size(), c.CodigosNaoEncontrados.size());
    for (const auto& r : c.CodigosRepetidos) {
        std::string linhas;
        for (size_t l : r.Linhas) linhas += (linhas.empty() ? "" : ", ") + std::to_string(l);
        texto += fmt::format("  código {} nas linhas {} (vale a última)\n", r.Codigo, linhas);
        // The element's index comes from its address, and the loop stops after the 20th repeated
        // code.
        if (&r - c.CodigosRepetidos.data() + 1 == static_cast<std::ptrdiff_t>(kAlteracoesNaTela)) break;
    }
    std::string colunas;
    // Only columns with changes are named, each with its label, its column name and its count.
    for (size_t k = 0; k < kColunasFiscais; ++k)
        if (c.AlteracoesPorColuna[k] > 0)
            colunas += fmt::format("{}{} ({}) {}", colunas.empty() ? "" : ", ", RotuloColunaFiscal(k),
                                   ColunasFiscais()[k], c.AlteracoesPorColuna[k]);
    if (!colunas.empty()) texto += "Produtos alterados por coluna: " + colunas + "\n";
    size_t mostradas = 0, total = 0;
    // With the packed list, the total is its own count. Otherwise it is summed over the values of
    // each product.
    if (c.TodasAlteracoes)
        total = c.TotalAlteracoes;
    else
        for (const auto& p : c.Alteracoes) total += p.Valores.size();
    if (total > 0) texto += total > kAlteracoesNaTela ? "Primeiras alterações:\n" : "Alterações:\n";
    // The first products, unpacked one at a time from all of them where the
    // comparison kept them packed (an import or a restore keeps no others).
    const size_t produtos = c.TodasAlteracoes ? c.TodasAlteracoes->Tamanho() : c.Alteracoes.size();
    // Listing stops after 20 values in all, which may cut a product's values midway. Packed
    // products are unpacked only as far as needed.
    for (size_t i = 0; i < produtos && mostradas < kAlteracoesNaTela; ++i) {
        const TProdutoAlterado p = c.TodasAlteracoes ? c.TodasAlteracoes->Produto(i) : c.Alteracoes[i];
        for (const auto& v : p.Valores) {
            if (mostradas == kAlteracoesNaTela) break;
            texto += fmt::format("  {} {}: {} ({}) {} -> \"{}\"\n", p.Codigo, p.Descricao, RotuloColunaFiscal(v.Coluna),
                                 ColunasFiscais()[v.Coluna],
                                 v.AtualNulo ? std::string("(nulo)") : "\"" + v.Atual + "\"", v.Novo);
            ++mostradas;
        }
    }
    // Example: 35 changes in all with 20 shown gives "... e mais 15".
    if (total > mostradas) texto += fmt::format("  ... e mais {} alterações no arquivo\n", total - mostradas);
    // doArquivo names where the codes came from, and the verb is singular only for one code.
    if (MuitosCodigosNaoEncontrados(c)) {
        texto += fmt::format(
            "Atenção: {} dos {} códigos {} {} neste banco de dados. O arquivo parece ter sido feito para outra loja "
            "ou outro banco de dados: confira se é o arquivo certo.\n",
            c.CodigosNaoEncontrados.size(), CodigosDistintos(c), doArquivo,
            c.CodigosNaoEncontrados.size() == 1 ? "não existe" : "não existem");
    }
    saida << TextoParaTerminal(texto);
}

}  // namespace

// True only when a first argument exists and is not empty.
bool EhLinhaDeComando(int argc, char** argv) { return argc > 1 && argv[1] && argv[1][0] != '\0'; }

namespace {

// The technician's check: no operator, no password; only --banco.
int ExecutarVerificar(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    // Only --banco is taken, and without it an empty name is passed on. Any other argument ends
    // with exit code 2 before anything is checked.
    std::string banco;
    for (size_t i = 1; i < argumentos.size(); ++i) {
        const std::string& arg = argumentos[i];
        std::string erro;
        if (arg == "--banco" && i + 1 < argumentos.size())
            banco = argumentos[++i];
        else if (arg == "--banco")
            erro = "Falta o valor de --banco";
        else
            erro = (ComecaCom(arg, "--") ? "Opção desconhecida: " : "Argumento inesperado: ") + arg;
        if (!erro.empty()) {
            erros << TextoParaTerminal(erro) << "\n"
                  << "Use \"varelo --help\" para ver como usar.\n";
            return kUsoIncorreto;
        }
    }
    try {
        TModulosDeDados modulos;
        const TVerificacao v = ExecutarVerificacao(banco);
        saida << TextoParaTerminal(TextoVerificacao(v)) << std::flush;
        // Returns 0 only when the check passes and 1 otherwise. The report is written either way.
        return v.Ok() ? kSucesso : kFalha;
    } catch (const std::exception& e) {
        // Flushed first, so the error comes after what was already written.
        saida.flush();
        erros << TextoParaTerminal(MensagemDe(e)) << std::endl;
        return kFalha;
    }
}

// `terminal`: the run of a real process, whose standard error may be a
// terminal (the progress bar) and whose Ctrl+C is ours to take.
int ExecutarComando(const std::vector<std::string>& argumentos, std::istream& senha, std::ostream& saida,
                    std::ostream& erros, bool terminal) {
    // Help needs no database or password, so it is answered before the arguments are checked.
    if (!argumentos.empty() && (argumentos[0] == "--help" || argumentos[0] == "-h" || argumentos[0] == "ajuda")) {
        // kAjuda is a runtime string, so fmt::runtime is needed. Its {versao} and {pasta} are
        // filled by name, and any other brace added to the text would have to be doubled.
        saida << fmt::format(fmt::runtime(kAjuda), fmt::arg("versao", VersaoExecutavel()),
                             fmt::arg("pasta", (PastaErp() / "Varelo").string()));
        return kSucesso;
    }
    // Handled before Interpretar, which accepts only the three operations.
    if (!argumentos.empty() && argumentos[0] == "verificar") return ExecutarVerificar(argumentos, saida, erros);
    TArgumentos args;
    try {
        args = Interpretar(argumentos);
    } catch (const EUsoIncorreto& e) {
        erros << TextoParaTerminal(e.what()) << "\n"
              << "Use \"varelo --help\" para ver como usar.\n";
        return kUsoIncorreto;
    }
    // Declared outside the try, so the catch can clear the bar before the error is printed.
    std::optional<TBarraDeProgresso> barra;
    try {
        TModulosDeDados modulos;
        // Set before the login. An unknown database fails here, before the password is read.
        ApontamentoSelecionado = ApontamentoDoBanco(args.Banco);
        BancoSelecionado = args.Banco;
        std::string textoSenha;
        // For the terminal stream this is the first read, and it prompts for the password. A CR
        // left by a CR LF line end is removed.
        std::getline(senha, textoSenha);
        if (!textoSenha.empty() && textoSenha.back() == '\r') textoSenha.pop_back();

        const auto login = TControllerLogin::New();
        Entrar(*login, args, textoSenha);
        Cabecalho(login->Usuario(), args.Banco, saida);

        // The bar is drawn only in a real process whose standard error is a terminal. It writes to
        // erros, so saida can be redirected without control characters in it.
        if (terminal && ErroEhTerminal()) barra.emplace(erros);
        // Each step line clears the bar first, so the bar is not left in front of the text.
        auto passo = [&](const std::string& texto) {
            if (barra) barra->Limpar();
            saida << texto << std::endl;
        };
        TCancelamento cancelamento;
        TOpcoesOperacao opcoes;
        opcoes.AoPasso = passo;
        opcoes.Cancelamento = &cancelamento;
        if (barra) opcoes.AoProgresso = [&](const TProgresso& p) { barra->Desenhar(p); };
        std::optional<TCtrlC> ctrlC;
        // The Ctrl+C handler lives until the end of this try block and is removed then, before the
        // result is returned.
        if (terminal) ctrlC.emplace(cancelamento);

        const TDateTime inicio = Agora();
        std::string concluido;
        // A preview writes nothing to the database. Its result gives the preview file, or the
        // reason it could not be written.
        if (ComArquivo(args.Comando) && args.Previa) {
            const TResultadoPrevia r = args.Comando == "importar" ? ExecutarPreviaImportacao(args.Arquivo, opcoes)
                                                                  : ExecutarPreviaRestauracao(args.Arquivo, opcoes);
            if (barra) barra->Limpar();
            MostrarComparacao(*r.Comparacao, true, args.Comando == "importar" ? "da planilha" : "do backup", saida);
            if (r.ArquivoPrevia.empty())
                saida << TextoParaTerminal("A prévia não pôde ser gravada em arquivo: " + r.FalhaArquivoPrevia) << "\n";
            else
                saida << "Prévia gravada em " << r.ArquivoPrevia << "\n";
            concluido = TextoPreviaConcluida;
        } else if (ComArquivo(args.Comando)) {
            const bool importar = args.Comando == "importar";
            const TResultadoImportacao r =
                importar ? ExecutarImportacao(args.Arquivo, opcoes) : ExecutarRestauracao(args.Arquivo, opcoes);
            if (barra) barra->Limpar();
            saida << "Backup gravado em " << r.ArquivoBackup << "\n";
            if (r.Comparacao) MostrarComparacao(*r.Comparacao, false, importar ? "da planilha" : "do backup", saida);
            saida << "Produtos gravados: " << r.Resumo.ProdutosGravados << "\n"
                  << "Relatório gravado em " << r.ArquivoRelatorio << "\n";
            concluido = importar ? TextoImportacaoConcluida : TextoRestauracaoConcluida;
        } else {
            // Export gets only the step callback, with no cancel and no progress bar.
            const TResultadoExportacao r = ExecutarExportacao(passo);
            saida << "Produtos exportados: " << r.Produtos << "\n"
                  << "Arquivo gravado em " << r.Arquivo << "\n";
            concluido = TextoExportacaoConcluida;
        }
        const TDateTime fim = Agora();
        saida << concluido << "\n" << TextoTempoExecucao << TempoDecorrido(inicio, fim) << std::endl;
        // Cleared before the login controller it points into goes out of scope.
        UsuarioLogado = nullptr;
        return kSucesso;
    } catch (const std::exception& e) {
        UsuarioLogado = nullptr;
        if (barra) barra->Limpar();
        saida.flush();
        // What a server, a file or kelmo.ini put into the message reaches
        // the terminal as text only, its line breaks as line breaks.
        // A cancel after the backup names it in its own message.
        erros << TextoParaTerminal(MensagemDe(e)) << std::endl;
        return kFalha;
    }
}

}  // namespace

int Executar(const std::vector<std::string>& argumentos, std::istream& senha, std::ostream& saida,
             std::ostream& erros) {
    // Runs with terminal false: no progress bar and no Ctrl+C handler, so the caller can pass in
    // any streams.
    return ExecutarComando(argumentos, senha, saida, erros, false);
}

namespace {

#ifdef _WIN32
// The password from the console without echo, read as the console holds it
// (UTF-16) so that no character is lost to a code page; or one line of
// standard input when that is no console.
bool LerSenhaDoConsole(std::string& linha) {
    // Returns false when standard input is not a console, so the caller falls back to one line of
    // std::cin.
    const HANDLE entrada = GetStdHandle(STD_INPUT_HANDLE);
    DWORD modo = 0;
    if (entrada == INVALID_HANDLE_VALUE || !GetConsoleMode(entrada, &modo)) return false;
    std::cerr << "Senha: " << std::flush;
    // Echo is off only for this read, and the saved mode is restored right after.
    SetConsoleMode(entrada, modo & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring texto;
    wchar_t bloco[256];
    DWORD lidos = 0;
    // Blocks are read until one holds a line end. A failed or empty read ends the loop with what
    // was read so far.
    while (ReadConsoleW(entrada, bloco, 256, &lidos, nullptr) && lidos > 0) {
        texto.append(bloco, lidos);
        if (texto.find(L'\n') != std::wstring::npos) break;
    }
    SetConsoleMode(entrada, modo);
    std::cerr << std::endl;
    // Everything from the first CR or LF on is dropped. With no line end, the whole text is kept.
    const size_t fim = texto.find_first_of(L"\r\n");
    linha = windows::Utf16ParaUtf8(std::wstring_view(texto).substr(0, fim));
    return true;
}
#else
// The password from the terminal without echo, or one line of standard input.
class TEntradaSenha {
public:
    TEntradaSenha() {
        // Acts only when standard input is a terminal whose settings can be read. Otherwise
        // nothing changes, and the line is read as it comes, with no prompt.
        if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &FOriginal) == 0) {
            std::cerr << "Senha: " << std::flush;
            termios semEco = FOriginal;
            semEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH drops input typed before the switch. FRestaurar records whether echo must
            // be turned back on.
            FRestaurar = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco) == 0;
        }
    }
    ~TEntradaSenha() {
        if (FRestaurar) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &FOriginal);
            // The Enter key was not echoed, so the line break is written here.
            std::cerr << std::endl;
        }
    }

private:
    termios FOriginal{};
    bool FRestaurar = false;
};
#endif

// Reads the password only when it is needed, after the arguments were checked.
class TSenhaDoTerminal : public std::streambuf {
public:
    // Called on the first read from the stream. ExecutarComando makes that read only after the
    // arguments and the database are accepted, so a usage error never prompts.
    int_type underflow() override {
        if (!FLida) {
#ifdef _WIN32
            if (!LerSenhaDoConsole(FLinha)) std::getline(std::cin, FLinha);
#else
            {
                TEntradaSenha semEco;
                std::getline(std::cin, FLinha);
            }
#endif
            // The line break is added back so getline in ExecutarComando stops on it. Every later
            // read gets end of file.
            FLinha += '\n';
            FLida = true;
            // The get area covers the whole line, so the stream reads it without calling underflow
            // again.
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

// Skips argv[0], the program's name. The buffer is declared before the stream that uses it, so it
// outlives the stream.
int Executar(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    TSenhaDoTerminal buffer;
    std::istream senha(&buffer);
    return ExecutarComando(argumentos, senha, std::cout, std::cerr, true);
}

}  // namespace varelo::cli
