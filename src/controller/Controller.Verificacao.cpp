/*
 * Checks each database that kelmo.ini lists, and the Varelo folder, then turns the outcome into
 * text. For each database it checks the client library, then opening a connection, then the
 * produtos table's columns against ColunasUsadasProdutos. A failure becomes an item with a title
 * and detail lines instead of an exception, and a failed library or connection skips the checks
 * after it. Only a kelmo.ini with no databases, or an unknown database name, raises.
 * TextoVerificacao prints every item with [OK] or [FALHA] and ends with a summary naming every
 * part that failed.
 */
#include "controller/Controller.Verificacao.h"

#include "dao/DAO.Orbel.Catalogo.h"
#include "dao/DAO.Orbel.Conexao.h"
#include "platform/Arquivos.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/db/BibliotecaCliente.h"
#include "util/Util.Apontamentos.h"
#include "util/Util.VariaveisGlobais.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varelo {

bool TVerificacaoBanco::Ok() const {
    // A database with no items at all counts as failed. A database whose client library failed has
    // that single item only.
    return !Itens.empty() && std::all_of(Itens.begin(), Itens.end(), [](const auto& i) { return i.Ok; });
}

bool TVerificacao::Ok() const {
    return Pasta.Ok && std::all_of(Bancos.begin(), Bancos.end(), [](const auto& b) { return b.Ok(); });
}

namespace {

// The lines of a message, each a detail.
void AcrescentarLinhas(std::vector<std::string>& detalhes, const std::string& texto) {
    // Splits on '\n', drops a trailing '\r' and skips empty lines. For example, "a\r\n\r\nb"
    // yields "a" and "b". Text ending in '\n' leaves inicio at size(), which gives an empty piece
    // that is dropped before the loop breaks.
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        const size_t fim = texto.find('\n', inicio);
        std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) detalhes.push_back(std::move(linha));
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
}

TItemVerificacao VerificarCliente(bool firebird) {
    TItemVerificacao item;
    try {
        // A library that cannot be loaded becomes a titled item whose details are the lines of the
        // message, not an exception.
        const db::TClienteCarregado c = firebird ? db::DescreverClienteFirebird() : db::DescreverClienteMariaDB();
        item.Ok = true;
        item.Titulo =
            "Biblioteca cliente do " + std::string(firebird ? "Firebird" : "MariaDB/MySQL") + ": " + c.Caminho;
        item.Detalhes.push_back(
            fmt::format("{} bits, versão {}", c.Bits, c.Versao.empty() ? "não informada" : c.Versao));
        if (!c.Preteridas.empty()) item.Detalhes.push_back("Não usadas: " + c.Preteridas);
    } catch (const std::exception& e) {
        item.Titulo = "Biblioteca cliente do " + std::string(firebird ? "Firebird" : "MariaDB/MySQL") +
                      ": nenhuma pôde ser carregada";
        AcrescentarLinhas(item.Detalhes, MensagemDe(e));
    }
    return item;
}

// The columns Varelo uses, each with what the catalog says of it.
TItemVerificacao VerificarTabela(TDAOOrbelCatalogo& catalogo) {
    TItemVerificacao item;
    const std::vector<TColunaCatalogo> colunas = catalogo.Colunas("produtos");
    // An empty column list is read as the table not existing. Ok is not set on this path.
    if (colunas.empty()) {
        item.Titulo = "Tabela produtos: não existe neste banco";
        item.Detalhes.push_back("Confira se o apontamento do kelmo.ini leva ao banco do ERP");
        return item;
    }
    size_t problemas = 0;
    // Each column is matched by exact name. A missing column or a different Natureza each counts
    // as one problem, and a missing column shows "-" as its type.
    for (const TColunaUsada& usada : ColunasUsadasProdutos()) {
        const auto c =
            std::find_if(colunas.begin(), colunas.end(), [&](const auto& x) { return x.Nome == usada.Nome; });
        std::string situacao;
        std::string tipo = "-";
        if (c == colunas.end()) {
            situacao = "não existe";
            ++problemas;
        } else {
            tipo = c->Tipo;
            if (c->Natureza == usada.Natureza) {
                situacao = "ok";
            } else {
                situacao = fmt::format("precisa ser {}", NomeNatureza(usada.Natureza));
                ++problemas;
            }
        }
        // The widths 23 and 16 line the columns up; a longer name or type shifts the rest of that
        // line to the right.
        item.Detalhes.push_back(fmt::format("{:<23} {:<16} {}", usada.Nome, tipo, situacao));
    }
    item.Ok = problemas == 0;
    // With no problems the title gives the number of columns checked; otherwise it gives the
    // number of problems, with a singular wording for exactly one.
    item.Titulo = item.Ok ? fmt::format("Tabela produtos: as {} colunas que o Varelo usa existem, com tipos adequados",
                                        ColunasUsadasProdutos().size())
                  : problemas == 1 ? "Tabela produtos: 1 coluna com problema"
                                   : fmt::format("Tabela produtos: {} colunas com problema", problemas);
    return item;
}

TVerificacaoBanco VerificarBanco(const std::string& nome, const std::string& apontamento) {
    TVerificacaoBanco r;
    r.Nome = nome;
    // A connection of its own: the process's one is left as it was.
    TDAOOrbelConexao conexao;
    // Fills the connection's parameters from the apontamento, so that ValorParametro below can
    // read DriverID, Server, Port and Database before anything is opened.
    conexao.FDConnection1BeforeConnect(apontamento);
    // Only DriverID "FB" selects the Firebird client; any other value checks the MariaDB/MySQL
    // one.
    const bool firebird = conexao.ValorParametro("DriverID") == "FB";

    r.Itens.push_back(VerificarCliente(firebird));
    // Without a client library no connection can be tried, so the database reports that item
    // alone.
    if (!r.Itens.back().Ok) return r;

    TItemVerificacao abertura;
    const std::string servidor = conexao.ValorParametro("Server");
    // Built before the try so that both the success path and the failure path can show it. For
    // example, Server "db1", Port "3050" and Database "erp" give "servidor db1, porta 3050, banco
    // erp". An empty Server means a local file, and the port is added only when Server has no '/'
    // and Port is not empty.
    const std::string onde = servidor.empty() ? "arquivo local " + conexao.ValorParametro("Database")
                                              : fmt::format("servidor {}, banco {}",
                                                            servidor.find('/') == std::string::npos &&
                                                                    !conexao.ValorParametro("Port").empty()
                                                                ? servidor + ", porta " + conexao.ValorParametro("Port")
                                                                : servidor,
                                                            conexao.ValorParametro("Database"));
    try {
        db::TConexao& c = conexao.AbrirApontamento(apontamento, nome);
        TDAOOrbelCatalogo catalogo(c);
        abertura.Ok = true;
        abertura.Titulo = "Conexão aberta: " + catalogo.VersaoServidor();
        abertura.Detalhes.push_back(onde);
        r.Itens.push_back(std::move(abertura));
        // A catalog that cannot be read after the connection opened keeps the connection item as
        // it is and adds a failed table item.
        try {
            r.Itens.push_back(VerificarTabela(catalogo));
        } catch (const std::exception& e) {
            TItemVerificacao tabela;
            tabela.Titulo = "Tabela produtos: o catálogo do banco não pôde ser lido";
            AcrescentarLinhas(tabela.Detalhes, MensagemDe(e));
            r.Itens.push_back(std::move(tabela));
        }
    } catch (const std::exception& e) {
        abertura.Titulo = "Conexão: não abriu (" + onde + ")";
        AcrescentarLinhas(abertura.Detalhes, MensagemDe(e));
        abertura.Detalhes.push_back(
            "Confira o apontamento no kelmo.ini, se o servidor está ligado e acessível desta máquina, e o usuário e a "
            "senha");
        r.Itens.push_back(std::move(abertura));
    }
    return r;
}

std::string Utf8(const std::filesystem::path& p) {
    // Copies the UTF-8 bytes of the path into a std::string, so names with accents reach the
    // messages as UTF-8.
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

// The backups are written as a file of their own in the folder, then
// renamed: a file created and removed there is what they need.
TItemVerificacao VerificarPastaDoVarelo() {
    TItemVerificacao item;
    const std::filesystem::path pasta = PastaErp() / "Varelo";
    std::error_code e;
    const bool pastaExiste = std::filesystem::is_directory(pasta, e);
    // An error other than "not found" means the folder could not be examined. "Not found" falls
    // through to the "não existe" case, because is_directory returns false.
    if (e && e != std::errc::no_such_file_or_directory) {
        item.Titulo = "Pasta do Varelo: " + Utf8(pasta) + " não pôde ser acessada";
        item.Detalhes.push_back(e.message());
        item.Detalhes.push_back("Dê aos operadores o direito de abrir e gravar na pasta");
        return item;
    }
    if (!pastaExiste) {
        item.Titulo = "Pasta do Varelo: " + Utf8(pasta) + " não existe";
        item.Detalhes.push_back(
            "Crie a pasta e dê aos operadores o direito de gravar nela: os backups e os "
            "relatórios são gravados ali");
        return item;
    }
    try {
        // A failure to create the file throws and is reported by the catch below as a folder that
        // accepts no writing.
        const std::filesystem::path teste = CriarArquivoExclusivo(Utf8(pasta / "Verificacao_Varelo"), ".tmp");
        // A remove that reports no file removed counts as a failure just as an error does, and the
        // message names the test file left behind.
        if (!std::filesystem::remove(teste, e) || e) {
            item.Titulo = "Pasta do Varelo: " + Utf8(pasta) + " aceita arquivos novos, mas não a sua remoção";
            item.Detalhes.push_back("O arquivo de teste " + Utf8(teste) + " ficou na pasta: " + e.message());
            return item;
        }
    } catch (const std::exception& falha) {
        item.Titulo = "Pasta do Varelo: " + Utf8(pasta) + " não aceita gravação";
        AcrescentarLinhas(item.Detalhes, MensagemDe(falha));
        item.Detalhes.push_back(
            "Dê aos operadores o direito de gravar na pasta: os backups são gravados ali "
            "antes de cada importação");
        return item;
    }
    item.Ok = true;
    item.Titulo = "Pasta do Varelo: " + Utf8(pasta) + " aceita a gravação dos backups";
    return item;
}

TVerificacao ExecutarVerificacao(const std::string& ABanco) {
    std::vector<std::string> nomes, valores;
    CarregarApontamentos(CaminhoApontamentos(), nomes, valores);
    if (nomes.empty()) throw Exception("O kelmo.ini não lista nenhum banco de dados");
    // An empty ABanco checks every database. Otherwise the name must match one from kelmo.ini
    // exactly, or the exception lists every available name separated by ", ".
    if (!ABanco.empty() && std::find(nomes.begin(), nomes.end(), ABanco) == nomes.end()) {
        std::string lista;
        for (const auto& n : nomes) lista += (lista.empty() ? "" : ", ") + n;
        throw Exception(fmt::format("Banco \"{}\" não encontrado no kelmo.ini. Bancos disponíveis: {}", ABanco, lista));
    }
    TVerificacao r;
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (!ABanco.empty() && nomes[i] != ABanco) continue;
        // A name without a matching value yields a database with one item whose Ok is never set
        // here.
        if (i >= valores.size()) {
            TVerificacaoBanco b;
            b.Nome = nomes[i];
            TItemVerificacao item;
            item.Titulo = "Apontamento: o banco não tem linha de apontamento no kelmo.ini";
            b.Itens.push_back(std::move(item));
            r.Bancos.push_back(std::move(b));
            continue;
        }
        r.Bancos.push_back(VerificarBanco(nomes[i], valores[i]));
    }
    // The folder is checked once, after all the databases, whatever their results were.
    r.Pasta = VerificarPastaDoVarelo();
    return r;
}

std::string TextoVerificacao(const TVerificacao& AVerificacao) {
    std::string texto;
    auto item = [&](const TItemVerificacao& i) {
        // Both prefixes are ten characters wide, matching the ten-space indent of the details, so
        // detail lines align under the titles.
        texto += (i.Ok ? "  [OK]    " : "  [FALHA] ") + i.Titulo + "\n";
        for (const auto& d : i.Detalhes) texto += "          " + d + "\n";
    };
    std::vector<std::string> comProblema;
    for (const auto& b : AVerificacao.Bancos) {
        texto += "Banco " + b.Nome + "\n";
        for (const auto& i : b.Itens) item(i);
        if (!b.Ok()) comProblema.push_back("banco " + b.Nome);
        texto += "\n";
    }
    texto += "Pasta de backups\n";
    item(AVerificacao.Pasta);
    if (!AVerificacao.Pasta.Ok) comProblema.push_back("pasta do Varelo");
    texto += "\n";
    if (comProblema.empty()) {
        // The wording is singular for exactly one database and otherwise gives the count.
        texto += AVerificacao.Bancos.size() == 1 ? "Verificação concluída: tudo certo com o banco e a pasta.\n"
                                                 : fmt::format(
                                                       "Verificação concluída: tudo certo com os {} bancos e "
                                                       "a pasta.\n",
                                                       AVerificacao.Bancos.size());
    } else {
        std::string lista;
        for (const auto& p : comProblema) lista += (lista.empty() ? "" : ", ") + p;
        texto += "Verificação concluída com problemas: " + lista + ".\n";
    }
    return texto;
}

}  // namespace varelo
