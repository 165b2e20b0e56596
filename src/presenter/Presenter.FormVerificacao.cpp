/*
 * Turns a technician's database check into what the verification window shows, and drives that
 * window. ResumirVerificacao reduces a TVerificacao to a headline, one first step to take and the
 * full report. VerificacaoImpossivel fills the same structure when the check could not run at all.
 * The presenter receives one finished result when it is built, puts it into the window's controls
 * in FormCreate, and its copy button sends headline, guidance and report to the clipboard
 * together.
 */
#include "presenter/Presenter.FormVerificacao.h"

#include "util/Util.Apontamentos.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <utility>

namespace varelo {

namespace {

using C = TControleVerificacao;

// rfind starting at position 0 can only match at the very start, so this is a prefix test.
bool ComecaCom(const std::string& texto, const char* inicio) { return texto.rfind(inicio, 0) == 0; }

// u8string gives the path as UTF-8 whatever the system code page is; the copy turns its char8_t
// bytes into plain chars.
std::string Utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// What to do about the first thing that failed in a database. The check
// lists a database's steps in order (the client library, the connection,
// the table) and stops at the first that fails, so the first failure is the
// one to mend first: what follows it could not be checked.
std::string OQueFazer(const TVerificacaoBanco& banco, const TItemVerificacao& item) {
    // The item titles are matched by prefix, in the same order in which the check runs its steps;
    // a title that matches none is echoed as it stands, with a period added.
    const std::string& t = item.Titulo;
    if (ComecaCom(t, "Biblioteca cliente")) {
        return "nenhuma biblioteca cliente serviu para o banco " + banco.Nome +
               ". Instale a biblioteca cliente do banco; o relatório abaixo diz que arquivos foram tentados e por que "
               "não serviram.";
    }
    if (ComecaCom(t, "Conexão")) {
        return "a conexão com o banco " + banco.Nome +
               " não abriu. Confira o apontamento no kelmo.ini, se o servidor está ligado e acessível desta máquina, e "
               "o usuário e a senha; a mensagem do servidor está no relatório abaixo.";
    }
    if (ComecaCom(t, "Tabela produtos")) {
        return "a tabela produtos do banco " + banco.Nome +
               " não tem o que o Varelo usa. Confira se o apontamento leva ao banco do ERP; o relatório abaixo marca "
               "cada coluna.";
    }
    if (ComecaCom(t, "Apontamento"))
        return "acrescente ao kelmo.ini a linha de apontamento do banco " + banco.Nome + ".";
    return t + ".";
}

}  // namespace

TResultadoVerificacao ResumirVerificacao(const std::string& ABanco, const TVerificacao& AVerificacao) {
    TResultadoVerificacao r;
    r.Banco = ABanco;
    r.Ok = AVerificacao.Ok();
    r.Texto = TextoVerificacao(AVerificacao);
    // The database's name is only used when exactly one was checked; with several, the count goes
    // into the title, e.g. 3 gives "Tudo certo com os 3 bancos".
    const size_t bancos = AVerificacao.Bancos.size();
    const std::string nomeBanco = bancos == 1 ? AVerificacao.Bancos.front().Nome : std::string();
    if (r.Ok) {
        r.Titulo =
            bancos == 1 ? "Tudo certo com o banco " + nomeBanco : fmt::format("Tudo certo com os {} bancos", bancos);
        r.Orientacao = std::string(bancos == 1 ? "A biblioteca cliente carrega, a conexão abre, a tabela produtos tem"
                                               : "Em cada banco a biblioteca cliente carrega, a conexão abre, a tabela "
                                                 "produtos tem") +
                       " as colunas que o Varelo usa e a pasta do Varelo aceita os backups.";
        return r;
    }
    // Each failing database is named first and the folder last, e.g. databases A and C failing
    // along with the folder give "banco A, banco C, pasta do Varelo".
    std::string problemas;
    for (const auto& b : AVerificacao.Bancos) {
        if (!b.Ok()) problemas += (problemas.empty() ? "banco " : ", banco ") + b.Nome;
    }
    if (!AVerificacao.Pasta.Ok) problemas += (problemas.empty() ? "" : ", ") + std::string("pasta do Varelo");
    r.Titulo = "Problemas encontrados: " + problemas;
    // Only the first failing database gives the guidance, through its first failing item; the
    // remaining problems appear in the title and in the report alone.
    for (const auto& b : AVerificacao.Bancos) {
        if (b.Ok()) continue;
        for (const auto& i : b.Itens) {
            if (!i.Ok) {
                r.Orientacao = "Primeiro: " + OQueFazer(b, i);
                return r;
            }
        }
        // A database with nothing checked at all.
        r.Orientacao = "Primeiro: confira a linha de apontamento do banco " + b.Nome + " no kelmo.ini.";
        return r;
    }
    // Reached only when no database failed, so this guidance covers the folder.
    r.Orientacao =
        "Primeiro: dê aos operadores o direito de gravar na pasta do Varelo (crie-a, se não existir): os "
        "backups são gravados ali antes de cada importação.";
    return r;
}

TResultadoVerificacao VerificacaoImpossivel(const std::string& ABanco, const std::string& AMensagem) {
    TResultadoVerificacao r;
    r.Banco = ABanco;
    r.Titulo = "A verificação não pôde ser feita";
    std::string caminho;
    // If the location of kelmo.ini cannot be worked out, the bare file name is shown instead, so
    // the window can still say what to check.
    try {
        caminho = Utf8(CaminhoApontamentos());
    } catch (const std::exception&) {
        caminho = "kelmo.ini";
    }
    r.Orientacao = "Primeiro: confira o arquivo " + caminho + ", que lista os bancos de dados.";
    // The added "\n" keeps the report's rule that every line ends with one.
    r.Texto = AMensagem + "\n";
    return r;
}

TPresenterFormVerificacao::TPresenterFormVerificacao(IViewFormVerificacao& view, TResultadoVerificacao resultado)
    : FView(view), FResultado(std::move(resultado)) {}

std::string TPresenterFormVerificacao::Legenda() const {
    return FResultado.Banco.empty() ? "Verificação dos bancos de dados" : "Verificação do banco " + FResultado.Banco;
}

void TPresenterFormVerificacao::FormCreate() {
    FView.DefinirLegenda(Legenda());
    FView.DefinirTexto(C::Titulo, FResultado.Titulo);
    FView.DefinirAprovada(FResultado.Ok);
    FView.DefinirTexto(C::Orientacao, FResultado.Orientacao);
    FView.DefinirTexto(C::Relatorio, FResultado.Texto);
    FView.DefinirTexto(C::Copiar, TextoBotaoCopiar);
    FView.DefinirTexto(C::Fechar, TextoBotaoFechar);
    // With an empty report there is nothing worth copying, so the button is disabled.
    FView.DefinirHabilitado(C::Copiar, !FResultado.Texto.empty());
    // The window is read and closed: Enter closes it too. The report is one
    // Tab away, to scroll or select with the keyboard.
    FView.Focar(C::Fechar);
}

void TPresenterFormVerificacao::btnCopiarClick() {
    // Headline, guidance, a blank line, then the report: the pasted text reads in the same order
    // as the window.
    FView.CopiarTexto(FResultado.Titulo + "\n" + FResultado.Orientacao + "\n\n" + FResultado.Texto);
    // Nothing here sets the caption back to "Copiar"; later copies keep showing "Copiado".
    FView.DefinirTexto(C::Copiar, TextoBotaoCopiado);
}

}  // namespace varelo
