/*
 * Builds the texts the operator reads: error boxes, grouped numbers, progress counts, the summary
 * lines of a preview's comparison, the warning about codes missing from the database and the date
 * of a backup. Every count passes through NumeroAgrupado, whose thousands separator follows the
 * regional decimal separator. Long lists of codes pass through Nomeados, which names at most ten.
 * DataDoBackup takes the date from the backup's file name and falls back to the file's last write
 * time.
 */
#include "presenter/Presenter.Mensagens.h"

#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>

namespace varelo {

namespace {

// How many codes a line of counts names before it says how many more there are.
constexpr size_t kCodigosNomeados = 10;

// Joins the first ten names with ", " and reports the rest as a count, e.g. 13 codes give ten
// names followed by " e mais 3".
template <class T, class F>
std::string Nomeados(const std::vector<T>& itens, F nome) {
    std::string r;
    const size_t n = std::min(itens.size(), kCodigosNomeados);
    for (size_t i = 0; i < n; ++i) r += (i ? ", " : "") + nome(itens[i]);
    if (itens.size() > n) r += " e mais " + NumeroAgrupado(itens.size() - n);
    return r;
}

// Month is checked before it indexes kDias. The leap rule is the Gregorian one: a year divisible
// by 100 is a leap year only when 400 also divides it, so 2000 allows 29 February and 2100 does
// not.
bool DataValida(int ano, int mes, int dia) {
    if (mes < 1 || mes > 12 || dia < 1) return false;
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

}  // namespace

// Commas between items and " e " before the last: {4, 9, 12} gives "4, 9 e 12"; a single line
// gives just its number; an empty list gives an empty string.
std::string ListaDeLinhas(const std::vector<size_t>& linhas) {
    std::string r;
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (i > 0) r += i + 1 == linhas.size() ? " e " : ", ";
        r += std::to_string(linhas[i]);
    }
    return r;
}

// The three parts are separated by CR, which the message boxes turn into line breaks.
std::string TextoErroAplicacao(const std::string& componente, const std::string& tipo, const std::string& mensagem) {
    return "Componente: " + componente + "\r" + "Mensagem:  " + tipo + "\r" + mensagem;
}

std::string TextoErroAplicacao(const std::string& componente, const std::exception& e) {
    // An EAbort yields an empty text instead of the three lines.
    if (dynamic_cast<const EAbort*>(&e)) return {};
    return TextoErroAplicacao(componente, KindNameOf(e), MensagemDe(e));
}

// The thousands separator is whichever of "." and "," the decimal separator is not. For 1234567
// (seven digits) a separator goes before index 1 and index 4, giving "1.234.567" when the decimal
// separator is a comma.
std::string NumeroAgrupado(size_t n) {
    const std::string separador = FormatSettings().DecimalSeparator == "," ? "." : ",";
    std::string digitos = std::to_string(n);
    std::string r;
    for (size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) r += separador;
        r += digitos[i];
    }
    return r;
}

std::string LinhaExportacao(const TResultadoExportacao& r) {
    return "Produtos exportados: " + NumeroAgrupado(r.Produtos) + "; arquivo gravado em " + r.Arquivo;
}

std::string TextoContagem(const TProgresso& p) {
    std::string r;
    // Each count appears only once its done or total value is nonzero, and "de total" only when
    // the total is known: 500 read with no total gives "Linhas lidas: 500". When both lines
    // appear, "\n" separates them.
    if (p.LinhasLidas > 0 || p.TotalLinhas > 0) {
        r = "Linhas lidas: " + NumeroAgrupado(p.LinhasLidas);
        if (p.TotalLinhas > 0) r += " de " + NumeroAgrupado(p.TotalLinhas);
    }
    if (p.ProdutosGravados > 0 || p.TotalProdutos > 0) {
        if (!r.empty()) r += "\n";
        r += "Produtos gravados: " + NumeroAgrupado(p.ProdutosGravados);
        if (p.TotalProdutos > 0) r += " de " + NumeroAgrupado(p.TotalProdutos);
    }
    return r;
}

// The first six lines always appear, zero counts included; the warning, the no-change line and the
// table note are added only when they apply.
std::vector<std::string> LinhasResumoComparacao(const TComparacao& c) {
    std::vector<std::string> r;
    r.push_back("Linhas lidas: " + NumeroAgrupado(c.LinhasLidas));
    r.push_back("Linhas ignoradas (status P): " + NumeroAgrupado(c.LinhasIgnoradas));
    r.push_back("Produtos que serão alterados: " + NumeroAgrupado(c.ProdutosAlterados));
    r.push_back("Produtos já iguais: " + NumeroAgrupado(c.ProdutosIguais));
    std::string repetidos = "Códigos repetidos na planilha: " + NumeroAgrupado(c.CodigosRepetidos.size());
    if (!c.CodigosRepetidos.empty()) {
        repetidos += " (vale a última linha) — " + Nomeados(c.CodigosRepetidos, [](const TCodigoRepetido& x) {
                         return std::to_string(x.Codigo) + " nas linhas " + ListaDeLinhas(x.Linhas);
                     });
    }
    r.push_back(repetidos);
    std::string ausentes = "Códigos não encontrados nos produtos: " + NumeroAgrupado(c.CodigosNaoEncontrados.size());
    if (!c.CodigosNaoEncontrados.empty())
        ausentes += " — " + Nomeados(c.CodigosNaoEncontrados, [](int32_t x) { return std::to_string(x); });
    r.push_back(ausentes);
    if (const std::string aviso = AvisoCodigosNaoEncontrados(c, "da planilha"); !aviso.empty()) r.push_back(aviso);
    if (c.ProdutosAlterados == 0) r.push_back(TextoPreviaSemAlteracoes);
    // The table can hold fewer changes than were counted; this line says it shows only the first
    // ones.
    if (c.Alteracoes.size() < c.ProdutosAlterados) {
        r.push_back("A tabela mostra os " + NumeroAgrupado(c.Alteracoes.size()) +
                    " primeiros produtos alterados; todos estão no arquivo da prévia.");
    }
    return r;
}

std::string AvisoCodigosNaoEncontrados(const TComparacao& c, const std::string& doArquivo) {
    // Gives an empty text unless MuitosCodigosNaoEncontrados judges the share of unknown codes too
    // high; the verb agrees with the count.
    if (!MuitosCodigosNaoEncontrados(c)) return {};
    return "Atenção: " + NumeroAgrupado(c.CodigosNaoEncontrados.size()) + " dos " +
           NumeroAgrupado(CodigosDistintos(c)) + " códigos " + doArquivo +
           (c.CodigosNaoEncontrados.size() == 1 ? " não existe" : " não existem") +
           " neste banco de dados. O arquivo parece ter sido feito para outra loja ou outro banco de "
           "dados: confira se é o arquivo certo.";
}

std::string DataDoBackup(const std::string& ACaminhoBackup) {
    // The name must be two digits each for day, month and year, then hour, minute and second, with
    // an optional numbered suffix; case is ignored. The year is taken as 2000 plus its two digits.
    static const std::regex nome(R"(^Backup_Produtos_(\d\d)(\d\d)(\d\d)_(\d\d)(\d\d)(\d\d)(_\d+)?\.csv$)",
                                 std::regex::icase);
    const std::filesystem::path caminho(ACaminhoBackup);
    const std::string arquivo = caminho.filename().string();
    std::smatch m;
    if (std::regex_match(arquivo, m, nome)) {
        auto n = [&](size_t i) { return std::stoi(m[i].str()); };
        TDataHora d;
        d.Dia = n(1);
        d.Mes = n(2);
        d.Ano = 2000 + n(3);
        d.Hora = n(4);
        d.Minuto = n(5);
        d.Segundo = n(6);
        // Digits that make no real date or time, such as month 13, day 30 of February or hour 24,
        // fall through to the file's write time.
        if (DataValida(d.Ano, d.Mes, d.Dia) && d.Hora < 24 && d.Minuto < 60 && d.Segundo < 60)
            return DateTimeToStr(CodificarDataHora(d));
    }
    // A renamed copy: the time the file was last written, in local time.
    std::error_code erro;
    const auto quando = std::filesystem::last_write_time(caminho, erro);
    // When the file cannot be read for its time, the date is given as "desconhecida".
    if (erro) return "desconhecida";
    // The file clock's epoch differs by library: the distance from now carries over.
    const auto sistema = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::now() + (quando - std::filesystem::file_time_type::clock::now()));
    const std::time_t t = std::chrono::system_clock::to_time_t(sistema);
    std::tm local{};
#ifdef _WIN32
    // If the conversion to local time fails, this also gives "desconhecida", on both platforms.
    if (localtime_s(&local, &t) != 0) return "desconhecida";
#else
    if (!localtime_r(&t, &local)) return "desconhecida";
#endif
    TDataHora d;
    d.Ano = local.tm_year + 1900;
    d.Mes = local.tm_mon + 1;
    d.Dia = local.tm_mday;
    d.Hora = local.tm_hour;
    d.Minuto = local.tm_min;
    d.Segundo = local.tm_sec;
    return DateTimeToStr(CodificarDataHora(d));
}

}  // namespace varelo
