// Firebird 3 has no batch interface, and one execute per row over TCP costs a
// round trip each. Here the rows travel packed into one WIN1252 text
// parameter of an EXECUTE BLOCK, whose PSQL loop takes every row apart and
// runs the statement for it, in order: one round trip per block of rows.
//
// Packing: for every row, for every distinct parameter in order of first
// occurrence, four digits with the value's length in bytes followed by the
// value itself ("9999" and nothing for NULL). Whole numbers travel as their
// digits.
//
// Doubles never travel as decimal text for the server to read: Firebird's
// text-to-double conversion is not correctly rounded (13.064340000000001
// comes back as 13.06434, about one in ten differences of percentages comes
// back one unit in the last place off), and it refuses the tiniest doubles.
// A double travels as an integer mantissa M, |M| < 2^53, so that its cast to
// BIGINT and then to double is exact, and a scale that the block applies
// with one IEEE operation on two exact doubles, which returns the nearest
// double to the exact result and so the double itself:
//   "LLKK" M            KK 00..22: M / 10^KK, where M·10^-KK is the shortest
//                       decimal that reads back as the double: the nearest
//                       double to it is the double by that definition;
//   "LL99" M "EEEE"     M · 2^(EEEE - 1074), M odd: the double's own bits, for
//                       what the short form cannot carry (17 digits, huge and
//                       tiny values), where the product is the double exactly;
//   "0098"              negative zero, which no integer mantissa carries;
// LL is the length of M's text. The powers come from POWER, whose result is
// exact when it is a double, as 10^0..10^22 and 2^-1074..2^1023 are (checked
// on Firebird 3 for every one of them). The short form keeps the text as
// compact as the shortest decimal was. NaN and infinities have no such form:
// their rows run by themselves with bound doubles.
#include "platform/AnsiText.h"
#include "platform/db/ArrayRapidoInterno.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace varelo::db {

namespace {

constexpr size_t TamanhoParametro = 32000;  // bytes of the packed text parameter
constexpr size_t MaiorTexto = 8000;         // longer texts go row by row
constexpr const char* Nulo = "9999";

enum class TTipo { Inteiro, Flutuante, Texto };

// The statement with its "?" replaced by the block's variables.
std::string Corpo(const TSqlPreparado& prep, const std::vector<size_t>& variavelDe) {
    std::string r;
    size_t k = 0;
    char aspa = 0;
    for (char c : prep.Sql) {
        if (aspa) {
            if (c == aspa) aspa = 0;
            r += c;
        } else if (c == '\'' || c == '"') {
            aspa = c;
            r += c;
        } else if (c == '?') {
            r += ":\"P" + std::to_string(variavelDe.at(k++)) + "\"";
        } else {
            r += c;
        }
    }
    return r;
}

// Four digits with a length.
void Comprimento(std::string& destino, size_t n) {
    char d[4] = {char('0' + n / 1000 % 10), char('0' + n / 100 % 10), char('0' + n / 10 % 10), char('0' + n % 10)};
    destino.append(d, 4);
}

// The forms of a double (see the top of this file).
constexpr int64_t LimiteMantissa = int64_t{1} << 53;  // every integer below it is a double
constexpr int MaiorEscalaDecimal = 22;                // 10^22 is the largest power of ten that is a double
constexpr int CodigoBinario = 99;
constexpr int CodigoMenosZero = 98;
constexpr int DeslocamentoExpoente = 1074;  // 2^-1074 is the smallest double

// Two digits.
void DoisDigitos(std::string& destino, unsigned n) {
    const char d[2] = {char('0' + n / 10 % 10), char('0' + n % 10)};
    destino.append(d, 2);
}

// Appends x in a form the block turns back into x exactly; false for NaN and
// infinities, which have none.
bool Numero(std::string& destino, double x) {
    if (!std::isfinite(x)) return false;
    if (x == 0 && std::signbit(x)) {
        DoisDigitos(destino, 0);
        DoisDigitos(destino, CodigoMenosZero);
        return true;
    }
    char mantissa[24];
    char* fimMantissa = nullptr;

    // The shortest decimal that reads back as x, as digits D and a power of
    // ten p: x is the double nearest to D·10^p.
    char texto[32];
    const char* const fim = std::to_chars(texto, texto + sizeof texto, x, std::chars_format::scientific).ptr;
    const char* c = texto;
    const bool negativo = *c == '-';
    if (negativo) ++c;
    uint64_t digitos = 0;
    int casas = 0;  // digits after the point
    bool ponto = false;
    for (; c < fim && *c != 'e'; ++c) {
        if (*c == '.') {
            ponto = true;
            continue;
        }
        digitos = digitos * 10 + static_cast<uint64_t>(*c - '0');  // at most 17 digits: no overflow
        if (ponto) ++casas;
    }
    int expoente10 = 0;
    std::from_chars(c + 1 + (c[1] == '+'), fim, expoente10);
    int p = expoente10 - casas;
    // A whole number written with an exponent, 1e+20: as its digits when they
    // stay below the mantissa's limit.
    while (p > 0 && digitos < static_cast<uint64_t>(LimiteMantissa) / 10) {
        digitos *= 10;
        --p;
    }
    if (p <= 0 && -p <= MaiorEscalaDecimal && digitos < static_cast<uint64_t>(LimiteMantissa)) {
        const int64_t m = negativo ? -static_cast<int64_t>(digitos) : static_cast<int64_t>(digitos);
        fimMantissa = std::to_chars(mantissa, mantissa + sizeof mantissa, m).ptr;
        DoisDigitos(destino, static_cast<unsigned>(fimMantissa - mantissa));
        DoisDigitos(destino, static_cast<unsigned>(-p));
        destino.append(mantissa, fimMantissa);
        return true;
    }

    // The double's own bits: x = m·2^e with m odd (x is not zero here).
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int campoExpoente = static_cast<int>(bits >> 52 & 0x7ff);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = -DeslocamentoExpoente;  // subnormal
    if (campoExpoente != 0) {
        m |= uint64_t{1} << 52;
        e = campoExpoente - 1075;
    }
    const int zeros = std::countr_zero(m);
    m >>= zeros;
    e += zeros;
    const int64_t mComSinal = negativo ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
    fimMantissa = std::to_chars(mantissa, mantissa + sizeof mantissa, mComSinal).ptr;
    DoisDigitos(destino, static_cast<unsigned>(fimMantissa - mantissa));
    DoisDigitos(destino, CodigoBinario);
    destino.append(mantissa, fimMantissa);
    Comprimento(destino, static_cast<size_t>(e + DeslocamentoExpoente));  // 0..2097
    return true;
}

bool Ascii(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A block of packed rows, in UTF-8 (the driver converts it to WIN1252 as it
// does every text), or one row that must run by itself.
struct TPacote {
    std::string Dados;
    size_t Inicio = 0, Fim = 0;  // positions in the execution order
    bool Sozinha = false;
};

// Packs the rows into blocks for the thread that sends them, a few blocks
// ahead of it.
class TEmpacotador {
public:
    TEmpacotador(const TArrayParametros& linhas, const std::vector<size_t>& ordem, const std::vector<size_t>& indices,
                 const std::vector<TTipo>& tipos, size_t limite)
        : FLinhas(linhas), FOrdem(ordem), FIndices(indices), FTipos(tipos), FLimite(limite) {}

    void Executar() {
        try {
            Empacotar();
        } catch (...) {
            std::lock_guard trava(FTrava);
            FErro = std::current_exception();
        }
        std::lock_guard trava(FTrava);
        FFim = true;
        FMudou.notify_all();
    }

    // The next package in order; false after the last. Raises what the
    // packing raised.
    bool Proximo(TPacote& pacote) {
        std::unique_lock trava(FTrava);
        FMudou.wait(trava, [&] { return !FFila.empty() || FFim; });
        if (!FFila.empty()) {
            pacote = std::move(FFila.front());
            FFila.pop_front();
            FMudou.notify_all();
            return true;
        }
        if (FErro) std::rethrow_exception(FErro);
        return false;
    }

    void Parar() {
        std::lock_guard trava(FTrava);
        FParar = true;
        FMudou.notify_all();
    }

private:
    static constexpr size_t Adiantados = 4;

    // False when the sender stopped waiting.
    bool Entregar(TPacote&& pacote) {
        std::unique_lock trava(FTrava);
        FMudou.wait(trava, [&] { return FFila.size() < Adiantados || FParar; });
        if (FParar) return false;
        FFila.push_back(std::move(pacote));
        FMudou.notify_all();
        return true;
    }

    void Empacotar() {
        const size_t n = FOrdem.size();
        TPacote bloco;
        size_t caracteres = 0;  // of the block, as WIN1252
        std::string linha, ansi;
        char numero[64];
        auto entregarBloco = [&](size_t fim) {
            if (fim == bloco.Inicio) return true;
            bloco.Fim = fim;
            if (!Entregar(std::move(bloco))) return false;
            bloco = TPacote{};
            bloco.Inicio = fim;
            caracteres = 0;
            return true;
        };
        for (size_t p = 0; p < n; ++p) {
            const size_t l = FOrdem[p];
            linha.clear();
            size_t caracteresLinha = 0;
            bool foraDoBloco = false;  // a row the block cannot carry
            for (size_t k = 0; k < FIndices.size(); ++k) {
                const TValor& v = FLinhas.Valor(l, FIndices[k]);
                const size_t antes = linha.size();
                if (v.EhNulo()) {
                    linha += Nulo;
                } else if (FTipos[k] == TTipo::Texto) {
                    const auto* texto = std::get_if<std::string>(&v.Bruto());
                    const std::string copia = texto ? std::string() : v.AsString();
                    const std::string& t = texto ? *texto : copia;
                    // Lengths count WIN1252 characters, as the block reads them.
                    size_t tamanho = t.size();
                    if (!Ascii(t)) tamanho = Utf8ParaAnsi(t).size();
                    if (tamanho > MaiorTexto) foraDoBloco = true;
                    Comprimento(linha, tamanho);
                    linha += t;
                    caracteresLinha += 4 + tamanho;
                    continue;
                } else if (FTipos[k] == TTipo::Inteiro) {
                    char* fim = std::to_chars(numero, numero + sizeof numero, v.AsLargeInt()).ptr;
                    Comprimento(linha, static_cast<size_t>(fim - numero));
                    linha.append(numero, fim);
                } else if (!Numero(linha, v.AsFloat())) {
                    foraDoBloco = true;
                }
                caracteresLinha += linha.size() - antes;
            }
            if (foraDoBloco || caracteresLinha > FLimite) {
                // A row that does not fit a block, or holds a value it cannot
                // carry, runs by itself with bound values, in its place.
                if (!entregarBloco(p)) return;
                TPacote sozinha;
                sozinha.Inicio = p;
                sozinha.Fim = p + 1;
                sozinha.Sozinha = true;
                if (!Entregar(std::move(sozinha))) return;
                bloco.Inicio = p + 1;
                continue;
            }
            if (caracteres + caracteresLinha > FLimite && !entregarBloco(p)) return;
            bloco.Dados += linha;
            caracteres += caracteresLinha;
        }
        entregarBloco(n);
    }

    const TArrayParametros& FLinhas;
    const std::vector<size_t>& FOrdem;
    const std::vector<size_t>& FIndices;
    const std::vector<TTipo>& FTipos;
    const size_t FLimite;

    std::mutex FTrava;
    std::condition_variable FMudou;
    std::deque<TPacote> FFila;
    bool FFim = false, FParar = false;
    std::exception_ptr FErro;
};

}  // namespace

bool ExecutarArrayFirebird(TConexao& conexao, std::string_view sql, const TArrayParametros& linhas,
                           const TOpcoesArrayRapido& opcoes, std::optional<size_t>& linhaComFalha) {
    const TSqlPreparado prep = ConverterParametros(sql);
    const size_t n = linhas.Tamanho();

    // Distinct parameters, each typed after its first value.
    std::vector<std::string> nomes;
    std::vector<size_t> variavelDe;
    for (const auto& p : prep.Parametros) {
        auto it = std::find(nomes.begin(), nomes.end(), p);
        variavelDe.push_back(static_cast<size_t>(it - nomes.begin()));
        if (it == nomes.end()) nomes.push_back(p);
    }
    std::vector<size_t> indices;
    std::vector<TTipo> tipos;
    for (const auto& nome : nomes) {
        const size_t indice = linhas.IndiceDe(nome);
        TTipo tipo = TTipo::Texto;
        for (size_t l = 0; l < n; ++l) {
            const TValor& v = linhas.Valor(l, indice);
            if (v.EhNulo()) continue;
            tipo = v.EhInteiro() ? TTipo::Inteiro : v.EhFlutuante() ? TTipo::Flutuante : TTipo::Texto;
            break;
        }
        for (size_t l = 0; l < n; ++l) {
            const TValor& v = linhas.Valor(l, indice);
            if (v.EhNulo()) continue;
            const bool igual = tipo == TTipo::Inteiro     ? v.EhInteiro()
                               : tipo == TTipo::Flutuante ? v.EhFlutuante()
                                                          : !(v.EhInteiro() || v.EhFlutuante() || v.EhDecimal());
            if (!igual) return false;  // mixed kinds: the general path
        }
        indices.push_back(indice);
        tipos.push_back(tipo);
    }

    std::string bloco = "execute block (\"D\" varchar(" + std::to_string(TamanhoParametro) +
                        ") character set win1252 = :dados)\n"
                        "as\n"
                        "declare \"I\" integer = 1;\n"
                        "declare \"T\" integer;\n"
                        "declare \"L\" integer;\n"
                        "declare \"K\" integer;\n";
    for (size_t k = 0; k < nomes.size(); ++k) {
        bloco += "declare \"P" + std::to_string(k) + "\" ";
        bloco += tipos[k] == TTipo::Inteiro     ? "bigint"
                 : tipos[k] == TTipo::Flutuante ? "double precision"
                                                : "varchar(" + std::to_string(MaiorTexto) + ") character set win1252";
        bloco += ";\n";
    }
    bloco += "begin\n  \"T\" = char_length(:\"D\");\n  while (:\"I\" < :\"T\") do\n  begin\n";
    for (size_t k = 0; k < nomes.size(); ++k) {
        const std::string v = "\"P" + std::to_string(k) + "\"";
        const std::string valor = "substring(:\"D\" from :\"I\" for :\"L\")";
        bloco += "    \"L\" = cast(substring(:\"D\" from :\"I\" for 4) as integer);\n    \"I\" = :\"I\" + 4;\n";
        bloco += "    if (:\"L\" = 9999) then " + v + " = null;\n    else begin\n";
        if (tipos[k] == TTipo::Flutuante) {
            // "LLKK": the mantissa's length and the scale code (see Numero).
            const std::string mantissa = "cast(" + valor + " as bigint)";
            bloco += "      \"K\" = mod(:\"L\", 100);\n      \"L\" = :\"L\" / 100;\n";
            bloco += "      if (:\"K\" <= " + std::to_string(MaiorEscalaDecimal) + ") then " + v + " = " + mantissa +
                     " / power(10e0, :\"K\");\n";
            bloco += "      else if (:\"K\" = " + std::to_string(CodigoBinario) + ") then begin\n        " + v + " = " +
                     mantissa + " * power(2e0, cast(substring(:\"D\" from :\"I\" + :\"L\" for 4) as integer) - " +
                     std::to_string(DeslocamentoExpoente) + ");\n        \"I\" = :\"I\" + 4;\n      end\n";
            bloco += "      else " + v + " = -0e0;\n";
        } else {
            bloco += "      " + v + " = " + (tipos[k] == TTipo::Inteiro ? "cast(" + valor + " as bigint)" : valor);
            bloco += ";\n";
        }
        bloco += "      \"I\" = :\"I\" + :\"L\";\n    end\n";
    }
    bloco += "    " + Corpo(prep, variavelDe) + ";\n  end\nend";

    const std::vector<size_t> ordem = OrdemDeExecucao(linhas, opcoes);
    const size_t limite =
        opcoes.BytesPorLote ? std::min<size_t>(opcoes.BytesPorLote, TamanhoParametro) : TamanhoParametro;

    auto comandoBloco = conexao.Preparar(bloco);
    std::unique_ptr<TComando> comandoLinha;
    auto porLinha = [&](size_t de, size_t ate) {
        if (!comandoLinha) comandoLinha = conexao.Preparar(sql);
        ExecutarPorLinha(*comandoLinha, linhas, ordem, de, ate, linhaComFalha);
    };

    // The rows are packed on a second thread while the server runs the block
    // before: the packing costs the client about as much as the server spends
    // on a block.
    TEmpacotador empacotador(linhas, ordem, indices, tipos, limite);
    std::thread trabalhador([&] { empacotador.Executar(); });
    struct TJuntar {
        TEmpacotador& E;
        std::thread& T;
        ~TJuntar() {
            E.Parar();
            T.join();
        }
    } juntar{empacotador, trabalhador};

    TPacote pacote;
    while (empacotador.Proximo(pacote)) {
        if (pacote.Sozinha) {
            porLinha(pacote.Inicio, pacote.Fim);
            if (opcoes.AoLote) opcoes.AoLote(pacote.Fim);
            continue;
        }
        try {
            comandoBloco->Executar(TParametros{{"dados", TValor(std::move(pacote.Dados))}});
        } catch (const std::exception& e) {
            if (!ErroDeLinha(e) || ConflitoDeBloqueio(e)) throw;
            // The failed block left nothing behind (each statement is undone
            // as a whole); its rows run again one by one to name the failing one.
            porLinha(pacote.Inicio, pacote.Fim);
            // Every row passed by itself, so the failure came from the way the
            // block ran them: each row runs again as a block of its own, as
            // the block ran it, until one fails the same way. Written twice,
            // the rows only get the same values again, and the caller rolls
            // the transaction back.
            for (size_t p = pacote.Inicio; p < pacote.Fim; ++p) {
                const std::vector<size_t> so{ordem[p]};
                TEmpacotador uma(linhas, so, indices, tipos, limite);
                uma.Executar();
                TPacote sozinha;
                if (!uma.Proximo(sozinha) || sozinha.Sozinha) continue;
                try {
                    comandoBloco->Executar(TParametros{{"dados", TValor(std::move(sozinha.Dados))}});
                } catch (const std::exception& daLinha) {
                    if (ErroDeLinha(daLinha)) linhaComFalha = ordem[p];
                    throw;
                }
            }
            throw;
        }
        if (opcoes.AoLote) opcoes.AoLote(pacote.Fim);
    }
    return true;
}

}  // namespace varelo::db
