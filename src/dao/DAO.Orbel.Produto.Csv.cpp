/*
 * Writes the rows of a query as a semicolon-separated CSV in the ANSI code page, and reads a
 * product backup written that way back into packed parameter rows for the product update. On the
 * writing side, ValorCsv picks a form by column kind and value: Aspas quotes texts, and Decimal
 * and Flutuante reduce numbers to digits plus a decimal-point position for FormatarNumeroGeral;
 * GravarCsv puts the header and one line per row into the file. On the reading side, LerBackupCsv
 * drives TLeitorBackup, which streams the file in 1 MiB parts converted from Windows-1252 to UTF-8
 * and returns one record at a time. It then checks the header against ColunasBackup, checks each
 * value against its kind from TipoColunaBackup, and parses numbers with NumeroDoBackup.
 */
#include "dao/DAO.Orbel.Produto.Csv.h"

#include "dao/DAO.Orbel.Produto.h"
#include "platform/AnsiText.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace varelo {

namespace {

// Precision of a column that declares none.
constexpr int PrecisaoPadrao = 18;

// Wraps the text in double quotes and writes every inner quote twice, so a"b becomes "a""b"; the
// two extra reserved bytes are for the delimiters.
std::string Aspas(std::string_view texto) {
    std::string r;
    r.reserve(texto.size() + 2);
    r += '"';
    for (char c : texto) {
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return r;
}

// A number is quoted only when its text would break the line apart.
std::string NumeroNaLinha(std::string texto) {
    // A decimal separator set to ";" or a tab is one way a number's text could contain these
    // characters.
    if (texto.find_first_of(";\"\t\r\n") != std::string::npos) return Aspas(texto);
    return texto;
}

// A TDecimal is an integer of digits scaled down by Escala, so the point falls Escala digits from
// the right. For example, Digitos -12345 with Escala 2 gives digits "12345" and ponto 3, so the
// result is "-123,45". Digitos 5 with Escala 3 gives ponto -2, so the result is "0,005".
std::string Decimal(const db::TDecimal& d, int precisao, const std::string& separador) {
    const bool negativo = d.Digitos < 0;
    // The magnitude of INT64_MIN does not fit in int64_t; unsigned holds it.
    uint64_t magnitude = negativo ? uint64_t{0} - static_cast<uint64_t>(d.Digitos) : static_cast<uint64_t>(d.Digitos);
    std::string digitos = std::to_string(magnitude);
    const int ponto = static_cast<int>(digitos.size()) - d.Escala;
    return FormatarNumeroGeral(negativo, std::move(digitos), ponto, precisao, separador);
}

// The shortest digits that read back as the same double.
std::string Flutuante(double v, int precisao, const std::string& separador) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Negative zero compares equal to zero, so it also comes out as "0", without a sign.
    if (v == 0) return "0";
    char buf[64];
    // With no precision given, to_chars in scientific form yields the shortest digits that
    // round-trip. For "-1.25e+01", the sign is removed, the digits become "125" and the exponent
    // is 1, so ponto is 2 and the result is "-12,5".
    auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string texto(buf, fim);  // "-1.25e+01"
    const bool negativo = texto[0] == '-';
    if (negativo) texto.erase(0, 1);
    const size_t e = texto.find('e');
    std::string digitos = texto.substr(0, 1);
    // e > 2 means a fraction follows the first digit, as in "1.25e+01". "5e+00" has e == 1 and
    // keeps only the "5".
    if (e > 2) digitos += texto.substr(2, e - 2);
    const int expoente = std::atoi(texto.c_str() + e + 1);
    return FormatarNumeroGeral(negativo, std::move(digitos), expoente + 1, precisao, separador);
}

}  // namespace

// Each leading zero that is dropped moves the point one place left. All-zero digits give "0" with
// no sign.
std::string FormatarNumeroGeral(bool negativo, std::string digitos, int ponto, int precisao,
                                const std::string& separador) {
    while (!digitos.empty() && digitos.front() == '0') {
        digitos.erase(0, 1);
        --ponto;
    }
    if (digitos.empty()) return "0";
    if (precisao > 0 && static_cast<int>(digitos.size()) > precisao) {
        // Rounds half up on the first dropped digit, and a carry runs through any trailing 9s. For
        // "999" at precision 2, the result is "00" plus a carry, then "100" trimmed back to "10"
        // with ponto raised by one, and finally "1" once the trailing zeros are stripped.
        const bool sobe = digitos[static_cast<size_t>(precisao)] >= '5';
        digitos.resize(static_cast<size_t>(precisao));
        if (sobe) {
            int i = precisao - 1;
            while (i >= 0 && digitos[static_cast<size_t>(i)] == '9') digitos[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digitos[static_cast<size_t>(i)];
            } else {
                digitos.insert(digitos.begin(), '1');
                digitos.pop_back();
                ++ponto;
            }
        }
    }
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();

    std::string r = negativo ? "-" : "";
    // Scientific notation is used when there are more integer digits than the precision, or when
    // ponto < -4. Digits "15" with ponto -6 give "1,5E-7", since the exponent is ponto - 1. With
    // ponto -4, the same digits stay fixed as "0,000015".
    if (ponto > precisao || ponto < -4) {
        r += digitos[0];
        if (digitos.size() > 1) r += separador + digitos.substr(1);
        r += 'E';
        const int expoente = ponto - 1;
        if (expoente < 0) r += '-';
        r += std::to_string(std::abs(expoente));
    } else if (ponto <= 0) {
        // ponto zeros follow the separator before the digits.
        r += "0" + separador + std::string(static_cast<size_t>(-ponto), '0') + digitos;
    } else {
        const auto p = static_cast<size_t>(ponto);
        // When the point lies beyond the digits, zeros are padded and no separator is written, so
        // "12" with ponto 4 gives "1200".
        if (digitos.size() <= p)
            r += digitos + std::string(p - digitos.size(), '0');
        else
            r += digitos.substr(0, p) + separador + digitos.substr(p);
    }
    return r;
}

// The text-column test comes first, so a NULL there becomes a quoted "" rather than an empty
// field. A text value in a non-text column is still quoted.
std::string ValorCsv(const db::TValor& valor, const db::TCampoInfo& campo, const TFormatSettings& fs) {
    using db::TTipoCampo;
    if (campo.Tipo == TTipoCampo::Texto) return valor.EhNulo() ? std::string("\"\"") : Aspas(valor.AsString());
    if (valor.EhNulo()) return {};
    if (valor.EhTexto()) return Aspas(valor.AsString());
    if (valor.EhInteiro()) return NumeroNaLinha(std::to_string(valor.AsLargeInt()));
    // The column's declared precision caps the significant digits; columns declaring none get 18.
    const int precisao = campo.Precisao > 0 ? campo.Precisao : PrecisaoPadrao;
    if (valor.EhDecimal())
        return NumeroNaLinha(Decimal(std::get<db::TDecimal>(valor.Bruto()), precisao, fs.DecimalSeparator));
    return NumeroNaLinha(Flutuante(valor.AsFloat(), precisao, fs.DecimalSeparator));
}

std::string TextoCsv(std::string_view texto) { return Aspas(texto); }

std::string CabecalhoCsv(const std::vector<db::TCampoInfo>& campos) {
    std::string r;
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i) r += ';';
        r += Aspas(campos[i].Nome);
    }
    return r;
}

// The header is written even when the cursor yields no rows, in which case 0 is returned.
size_t GravarCsv(db::TCursor& cursor, const std::filesystem::path& arquivo, const TFormatSettings& fs) {
    TArquivoTextoAnsi saida(arquivo, TArquivoTextoAnsi::Modo::Criar);
    const auto& campos = cursor.Campos();
    // The names come from the cursor's fields, so their case is the server's, and LerBackupCsv
    // accepts both cases.
    saida.EscreverLinha(CabecalhoCsv(campos));
    std::string linha;
    size_t linhas = 0;
    while (cursor.Proximo()) {
        linha.clear();
        for (size_t i = 0; i < campos.size(); ++i) {
            if (i) linha += ';';
            linha += ValorCsv(cursor.Valor(i), campos[i], fs);
        }
        saida.EscreverLinha(linha);
        ++linhas;
    }
    saida.Fechar();
    return linhas;
}

const std::vector<std::string>& ColunasBackup() {
    // The code and the bar code, the update's 23 fiscal columns in its order,
    // then `ativo`: built from the update's names so that the two cannot drift.
    static const std::vector<std::string> colunas = [] {
        const auto& fiscais = TDAOOrbelProduto::NomesAtualizacao();  // the 23, then the key
        std::vector<std::string> r = {"codigo", "codigo_barra"};
        // The last name of the update is the key, codigo, which already stands first here. That
        // makes 2 + 23 + 1 = 26 names.
        r.insert(r.end(), fiscais.begin(), fiscais.end() - 1);
        r.emplace_back("ativo");
        return r;
    }();
    return colunas;
}

namespace {

enum class TTipoBackup { Codigo, Texto, Numero };

// The kind of each backup column, as the backup query selects it.
TTipoBackup TipoColunaBackup(size_t coluna) {
    // Indexes are zero-based into ColunasBackup. For example, 4 is ipi and 10 is perpis. The
    // numeric cases are exactly the columns that the backup query coalesces to 0, and 25 (ativo)
    // is text.
    switch (coluna) {
        case 0: return TTipoBackup::Codigo;
        case 4:
        case 10:
        case 11:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23:
        case 24: return TTipoBackup::Numero;
        default: return TTipoBackup::Texto;
    }
}

// Aspas records whether the value was quoted, which the typed checks use to tell a text from a
// number.
struct TCampoLido {
    std::string Texto;
    bool Aspas = false;
    size_t Linha = 0;  // where the value starts
};

// Reads the CSV the writer makes, one record at a time, and says where each
// refusal is. The file is read a part at a time, so that a backup of a whole
// shop never sits in memory beside the rows packed from it: only the record
// being read and the rest of its part are held.
class TLeitorBackup {
public:
    explicit TLeitorBackup(const std::filesystem::path& caminho)
        : FCaminho(caminho), FArquivo(caminho, std::ios::binary) {
        if (!FArquivo) throw ErroDeArquivo("abrir", caminho, errno);
    }

    // Keeps loading parts until a byte is available or the file has ended, dropping the text
    // already consumed.
    bool Fim() {
        while (FPos >= FTexto.size() && !FFimArquivo) Carregar(FPos);
        return FPos >= FTexto.size();
    }
    size_t Linha() const { return FLinha; }

    [[noreturn]] static void Recusar(size_t linha, const std::string& motivo) {
        throw Exception(fmt::format("Arquivo de backup inválido, linha {}: {}", linha, motivo));
    }
    // coluna is 1-based. A column past the 26 names, as in a line with extra values, is reported
    // by number only.
    [[noreturn]] static void Recusar(size_t linha, size_t coluna, const std::string& motivo) {
        const auto& nomes = ColunasBackup();
        if (coluna >= 1 && coluna <= nomes.size())
            throw Exception(fmt::format("Arquivo de backup inválido, linha {}, coluna {} ({}): {}", linha, coluna,
                                        nomes[coluna - 1], motivo));
        throw Exception(fmt::format("Arquivo de backup inválido, linha {}, coluna {}: {}", linha, coluna, motivo));
    }

    // The values of the next record, which must end with CR LF. A record
    // that runs past the part read so far is read again from its start once
    // the next part is there.
    void Registro(std::vector<TCampoLido>& campos) {
        for (;;) {
            // The record's start is saved so that the retry restarts at its first byte.
            // Carregar(pos) drops everything before it, so FTexto then begins at the record. A
            // record longer than a part takes several retries, each one appending another part.
            const size_t pos = FPos, linha = FLinha;
            try {
                LerRegistro(campos);
                return;
            } catch (const TFaltaTexto&) {
                FPos = pos;
                FLinha = linha;
                Carregar(pos);
            }
        }
    }

private:
    struct TFaltaTexto {};
    static constexpr size_t TamanhoParte = size_t{1} << 20;

    // Whether `pos` lies past the text read, with more of the file to come:
    // then the record is read again after the next part.
    void Exigir(size_t pos) const {
        // Once the file has ended, nothing is thrown, and the caller judges the end of text as a
        // truncated record.
        if (pos >= FTexto.size() && !FFimArquivo) throw TFaltaTexto{};
    }

    // Drops the text before `manter` and appends the next part of the file.
    void Carregar(size_t manter) {
        FTexto.erase(0, manter);
        // Keeps FPos pointing at the same character after the front of FTexto is erased.
        FPos -= std::min(FPos, manter);
        std::string bytes(TamanhoParte, '\0');
        FArquivo.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Reading a short last part sets failbit and eofbit, which are expected, so only badbit
        // counts as a read error.
        if (FArquivo.bad()) throw EInOutError(fmt::format("Não foi possível ler o arquivo \"{}\"", FCaminho.string()));
        bytes.resize(static_cast<size_t>(FArquivo.gcount()));
        // A short read marks the end. When the size is an exact multiple of the part, the next
        // read returns 0 bytes and sets the flag then.
        if (bytes.size() < TamanhoParte) FFimArquivo = true;
        // Windows-1252 has one byte per character: a part ends between two.
        FTexto += AnsiParaUtf8(bytes);
    }

    // Reads values until CR LF. coluna is 1-based, taken after emplace_back.
    void LerRegistro(std::vector<TCampoLido>& campos) {
        campos.clear();
        const size_t linhaRegistro = FLinha;
        for (;;) {
            TCampoLido& campo = campos.emplace_back();
            campo.Linha = FLinha;
            const size_t coluna = campos.size();
            Exigir(FPos);
            if (FPos < FTexto.size() && FTexto[FPos] == '"') {
                campo.Aspas = true;
                ++FPos;
                for (;;) {
                    const size_t aspa = FTexto.find('"', FPos);
                    if (aspa == std::string::npos) {
                        // An unclosed quote is refused only once the whole file is loaded. Before
                        // that, it just means the text continues in the next part.
                        Exigir(FTexto.size());
                        Recusar(campo.Linha, coluna, "aspas abertas e nunca fechadas");
                    }
                    // Counts the line breaks inside the quoted text, so that later refusals name
                    // the file's true lines.
                    AvancarLinhas(FPos, aspa);
                    campo.Texto.append(FTexto, FPos, aspa - FPos);
                    FPos = aspa + 1;
                    // The character after a quote decides between a doubled quote and the closing
                    // one, so it must already be loaded.
                    Exigir(FPos);
                    if (FPos < FTexto.size() && FTexto[FPos] == '"') {
                        campo.Texto += '"';
                        ++FPos;
                        continue;
                    }
                    break;
                }
                if (FPos < FTexto.size() && FTexto[FPos] != ';' && FTexto[FPos] != '\r' && FTexto[FPos] != '\n')
                    Recusar(FLinha, coluna, "caractere depois das aspas que fecham o texto");
            } else {
                // An unquoted value runs up to the next ";", CR or LF. Without any of them in the
                // loaded text, more of the file is needed first.
                const size_t fim = FTexto.find_first_of(";\r\n", FPos);
                if (fim == std::string::npos) Exigir(FTexto.size());
                const size_t ate = std::min(fim, FTexto.size());
                campo.Texto.assign(FTexto, FPos, ate - FPos);
                if (campo.Texto.find('"') != std::string::npos)
                    Recusar(FLinha, coluna, "aspas no meio de um valor sem aspas");
                FPos = ate;
            }
            // Reaching the end of the file without CR LF names the line where the record began.
            if (FPos >= FTexto.size())
                Recusar(linhaRegistro == FLinha ? FLinha : linhaRegistro,
                        "a última linha não termina com CR LF; o arquivo parece incompleto");
            const char c = FTexto[FPos];
            if (c == ';') {
                ++FPos;
                continue;
            }
            // A CR at the end of the loaded text needs the next byte to tell CR LF from a lone CR.
            if (c == '\r') Exigir(FPos + 1);
            if (c == '\r' && FPos + 1 < FTexto.size() && FTexto[FPos + 1] == '\n') {
                FPos += 2;
                ++FLinha;
                return;
            }
            // A bare LF, or a CR followed by anything other than LF, ends up here.
            Recusar(FLinha, "fim de linha diferente de CR LF");
        }
    }

    // A CR is counted only when no LF follows it within the range, so "a\r\nb\rc\nd" counts three
    // breaks.
    void AvancarLinhas(size_t de, size_t ate) {
        for (size_t i = de; i < ate; ++i) {
            // A line break inside a text, CR LF or a lone one, counts as one.
            if (FTexto[i] == '\n' || (FTexto[i] == '\r' && (i + 1 >= ate || FTexto[i + 1] != '\n'))) ++FLinha;
        }
    }

    std::filesystem::path FCaminho;
    std::ifstream FArquivo;
    bool FFimArquivo = false;
    std::string FTexto;  // UTF-8, from the start of the record being read
    // Index into FTexto of the next character to read.
    size_t FPos = 0;
    // The 1-based file line of FPos.
    size_t FLinha = 1;
};

bool Digitos(std::string_view s) {
    // Empty is refused, so "-", ",5" or "1E" do not pass.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number as the writer makes it: [-]digits[sep digits][E[-]digits].
bool NumeroDoBackup(const std::string& texto, const std::string& separador, double& valor) {
    // Rebuilds the text in the form from_chars takes, so with separator "," the text "-1,5E-7"
    // becomes "-1.5e-7". A "+", spaces, a lower-case "e" and "E+5" are all refused. With an empty
    // separator, no fraction is accepted.
    std::string_view s = texto;
    std::string c;
    if (!s.empty() && s.front() == '-') {
        c += '-';
        s.remove_prefix(1);
    }
    const size_t e = s.find('E');
    std::string_view mantissa = s.substr(0, e);
    const size_t sep = separador.empty() ? std::string_view::npos : mantissa.find(separador);
    const std::string_view inteiros = mantissa.substr(0, sep);
    if (!Digitos(inteiros)) return false;
    c += inteiros;
    if (sep != std::string_view::npos) {
        const std::string_view fracao = mantissa.substr(sep + separador.size());
        if (!Digitos(fracao)) return false;
        c += '.';
        c += fracao;
    }
    if (e != std::string_view::npos) {
        std::string_view expoente = s.substr(e + 1);
        c += 'e';
        if (!expoente.empty() && expoente.front() == '-') {
            c += '-';
            expoente.remove_prefix(1);
        }
        if (!Digitos(expoente)) return false;
        c += expoente;
    }
    const auto [fim, erro] = std::from_chars(c.data(), c.data() + c.size(), valor);
    // The whole text must be consumed. Values outside the range of double fail in from_chars, and
    // isfinite refuses infinities.
    return erro == std::errc() && fim == c.data() + c.size() && std::isfinite(valor);
}

}  // namespace

TBackupLido LerBackupCsv(const std::filesystem::path& arquivo, const TFormatSettings& fs,
                         const std::function<void(size_t)>& aoLer) {
    TLeitorBackup leitor(arquivo);
    // An empty file is refused before any header check.
    if (leitor.Fim()) throw Exception("Arquivo de backup inválido: o arquivo está vazio");
    const auto& colunas = ColunasBackup();
    const size_t n = colunas.size();

    // The rows take the update's parameter order: the 23 fiscal columns, then codigo.
    TBackupLido r{db::TLinhasCompactas(TDAOOrbelProduto::NomesAtualizacao()), {}, false};
    std::vector<TCampoLido> campos;
    leitor.Registro(campos);
    if (campos.size() != n)
        TLeitorBackup::Recusar(
            1, fmt::format("o cabeçalho tem {} colunas; um backup de produtos do Varelo tem {}", campos.size(), n));
    // Only the first name decides the case, and every later name must then match in that same
    // case, and be quoted.
    r.CabecalhoFirebird = campos[0].Texto == MaiusculasAscii(colunas[0]);
    for (size_t k = 0; k < n; ++k) {
        const std::string esperado = r.CabecalhoFirebird ? MaiusculasAscii(colunas[k]) : colunas[k];
        if (!campos[k].Aspas || campos[k].Texto != esperado)
            TLeitorBackup::Recusar(1, k + 1,
                                   fmt::format("o cabeçalho não é o de um backup de produtos do Varelo (esperado "
                                               "\"{}\", encontrado {})",
                                               esperado, TextoCsv(campos[k].Texto)));
    }

    // Where each backup column goes among the update's parameters (none for
    // codigo_barra and ativo, which a restore does not write).
    std::vector<std::optional<size_t>> destino(n);
    const auto& nomes = TDAOOrbelProduto::NomesAtualizacao();
    // codigo maps to the last parameter, while codigo_barra and ativo find no name and stay
    // unmapped.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < nomes.size(); ++j)
            if (nomes[j] == colunas[k]) destino[k] = j;

    // Reused for every record. With the column count checked, each mapped slot is overwritten each
    // time.
    std::vector<db::TValor> linha(nomes.size());
    while (!leitor.Fim()) {
        // Taken before the read, so it is the line where the record starts.
        const size_t numero = leitor.Linha();
        leitor.Registro(campos);
        if (campos.size() != n)
            TLeitorBackup::Recusar(numero, fmt::format("esperadas {} colunas, encontradas {}", n, campos.size()));
        for (size_t k = 0; k < n; ++k) {
            const TCampoLido& c = campos[k];
            switch (TipoColunaBackup(k)) {
                case TTipoBackup::Codigo: {
                    int32_t codigo = 0;
                    // from_chars accepts a leading "-" but not "+". Codes beyond the range of
                    // int32_t give an error and are refused.
                    const auto [fim, erro] = std::from_chars(c.Texto.data(), c.Texto.data() + c.Texto.size(), codigo);
                    if (c.Aspas || c.Texto.empty() || erro != std::errc() || fim != c.Texto.data() + c.Texto.size())
                        TLeitorBackup::Recusar(c.Linha, k + 1, "código de produto inválido " + TextoCsv(c.Texto));
                    linha[*destino[k]] = db::TValor(int64_t{codigo});
                    break;
                }
                case TTipoBackup::Texto:
                    if (!c.Aspas) TLeitorBackup::Recusar(c.Linha, k + 1, "texto sem aspas " + TextoCsv(c.Texto));
                    // codigo_barra and ativo must still be quoted texts, though neither is kept.
                    if (destino[k]) linha[*destino[k]] = db::TValor(c.Texto);
                    break;
                case TTipoBackup::Numero: {
                    double valor = 0;
                    if (c.Aspas || !NumeroDoBackup(c.Texto, fs.DecimalSeparator, valor))
                        TLeitorBackup::Recusar(c.Linha, k + 1,
                                               fmt::format("número inválido {} (o separador decimal é \"{}\")",
                                                           TextoCsv(c.Texto), fs.DecimalSeparator));
                    linha[*destino[k]] = db::TValor(valor);
                    break;
                }
            }
        }
        // As in AcrescentarAtualizacao, the 24 values go in parameter order, then Fechar ends the
        // row.
        for (const auto& v : linha) r.Linhas.Valor(v);
        r.Linhas.Fechar();
        r.LinhasArquivo.push_back(numero);
        // Reports progress every 1000 product lines.
        if (aoLer && r.LinhasArquivo.size() % 1000 == 0) aoLer(r.LinhasArquivo.size());
    }
    // The final call reports the total, even when there are no product lines.
    if (aoLer) aoLer(r.LinhasArquivo.size());
    return r;
}

}  // namespace varelo
