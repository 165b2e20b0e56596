#include "platform/xlsx/XlsxLeitor.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/xlsx/XlsxPacote.h"
#include "platform/xlsx/XlsxTexto.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace varelo::xlsx {

namespace {

constexpr uint32_t kMaximoLinhas = 1048576;  // Excel's limits
constexpr uint32_t kMaximoColunas = 16384;
constexpr size_t kMaximoCaracteres = 32767;  // in a cell's text
// A text of kMaximoCaracteres characters takes at most 7 bytes a character
// before its "_xHHHH_" escapes are decoded: the bound while it streams in.
constexpr size_t kMaximoBytesTexto = 7 * kMaximoCaracteres;

// Excel counts a text's characters in UTF-16 units: one past U+FFFF counts two.
size_t CaracteresExcel(std::string_view texto) {
    size_t n = 0;
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        n += static_cast<size_t>((b & 0xC0) != 0x80) + static_cast<size_t>(b >= 0xF0);
    }
    return n;
}

bool LerNatural(std::string_view texto, uint32_t& valor) {
    while (!texto.empty() && EhBrancoOuControle(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && EhBrancoOuControle(texto.back())) texto.remove_suffix(1);
    if (texto.empty()) return false;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return r.ec == std::errc() && r.ptr == texto.data() + texto.size();
}

// ------------------------------------------------------------------ workbook

struct TFolha {
    std::string Nome;
    std::string IdRelacao;
};

struct TManipuladorPasta : TManipulador {
    explicit TManipuladorPasta(TOrcamento& orcamento) : Orcamento(&orcamento) {}
    TOrcamento* Orcamento;
    bool Data1904 = false;
    std::vector<TFolha> Folhas;
    void Inicio(const char* local, const char** atts) override {
        if (Igual(local, "workbookPr")) {
            if (const char* v = Atributo(atts, "date1904")) Data1904 = Igual(v, "1") || Igual(v, "true");
        } else if (Igual(local, "sheet")) {
            const char* nome = Atributo(atts, "name");
            const char* id = AtributoRelacao(atts);
            TFolha f{nome != nullptr ? nome : "", id != nullptr ? id : ""};
            Orcamento->Gastar(sizeof(TFolha) + f.Nome.size() + f.IdRelacao.size());
            Folhas.push_back(std::move(f));
        }
    }
    void Fim(const char*) override {}
};

// ------------------------------------------------------------------ texts

// "_xHHHH_" stands for the character of that code ("_x000D_" a carriage
// return, "_x005F_" the underscore itself).
void DecodificarEscapes(std::string& s) {
    if (s.find("_x") == std::string::npos) return;
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            uint32_t codigo = 0;
            const auto res = std::from_chars(s.data() + i + 2, s.data() + i + 6, codigo, 16);
            if (res.ec == std::errc() && res.ptr == s.data() + i + 6) {
                AcrescentarUtf8(r, static_cast<char32_t>(codigo));
                i += 6;
                continue;
            }
        }
        r += s[i];
    }
    s.swap(r);
}

// The shared strings in one piece: a million of them (a sheet of a whole
// shop's products has as many) cost their bytes and an end each, not a string
// object and an allocation each.
class TTextosCompartilhados {
public:
    size_t size() const { return FFins.size(); }
    std::string_view operator[](size_t i) const {
        const uint64_t inicio = i == 0 ? 0 : FFins[i - 1];
        return std::string_view(FDados).substr(inicio, FFins[i] - inicio);
    }
    void reserve(size_t n) { FFins.reserve(n); }
    void push_back(std::string_view texto) {
        FDados.append(texto);
        FFins.push_back(FDados.size());
    }
    // Bytes a text takes besides its own.
    static constexpr uint64_t kCustoPorTexto = sizeof(uint64_t);
    void Liberar() {
        std::string().swap(FDados);
        std::vector<uint64_t>().swap(FFins);
    }

private:
    std::string FDados;
    std::vector<uint64_t> FFins;
};

// Rich text runs are concatenated; phonetic runs (<rPh>) are left out.
struct TManipuladorTextos : TManipulador {
    explicit TManipuladorTextos(TOrcamento& orcamento) : Orcamento(&orcamento) {}
    TOrcamento* Orcamento;
    TTextosCompartilhados Textos;
    std::string Atual;
    bool EmItem = false, Coletando = false;
    int Foneticos = 0;
    void Inicio(const char* local, const char** atts) override {
        if (Igual(local, "si")) {
            EmItem = true;
            Atual.clear();
        } else if (Igual(local, "rPh")) {
            ++Foneticos;
        } else if (Igual(local, "t")) {
            Coletando = EmItem && Foneticos == 0;
        } else if (Igual(local, "sst")) {
            if (const char* n = Atributo(atts, "uniqueCount")) {
                uint32_t total = 0;
                if (LerNatural(n, total)) {
                    const uint32_t reserva = std::min<uint32_t>(total, 1u << 20);
                    Orcamento->Gastar(uint64_t{reserva} * TTextosCompartilhados::kCustoPorTexto);
                    Textos.reserve(reserva);
                }
            }
        }
    }
    void Fim(const char* local) override {
        if (Igual(local, "t")) {
            Coletando = false;
        } else if (Igual(local, "rPh")) {
            --Foneticos;
        } else if (Igual(local, "si")) {
            DecodificarEscapes(Atual);
            if (Atual.size() > kMaximoCaracteres && CaracteresExcel(Atual) > kMaximoCaracteres) Longo();
            Orcamento->Gastar(TTextosCompartilhados::kCustoPorTexto + Atual.size());
            Textos.push_back(Atual);
            Atual.clear();
            EmItem = false;
        }
    }
    void Texto(const char* s, int n) override {
        if (!Coletando) return;
        // Refused as it streams in, long before a hostile text could fill the memory.
        if (Atual.size() + static_cast<size_t>(n) > kMaximoBytesTexto) Longo();
        Atual.append(s, static_cast<size_t>(n));
    }
    [[noreturn]] void Longo() const {
        throw TParteCorrompida(
            fmt::format("o texto compartilhado {} passa de 32.767 caracteres, o limite do Excel", Textos.size()));
    }
};

// ------------------------------------------------------------------ styles

struct TManipuladorEstilos : TManipulador {
    explicit TManipuladorEstilos(TOrcamento& orcamento) : Orcamento(&orcamento) {}
    TOrcamento* Orcamento;
    std::unordered_map<uint32_t, std::string> Codigos;
    std::vector<uint32_t> FormatosXf;
    bool EmCellXfs = false;
    void Inicio(const char* local, const char** atts) override {
        if (Igual(local, "numFmt")) {
            const char* id = Atributo(atts, "numFmtId");
            const char* codigo = Atributo(atts, "formatCode");
            uint32_t n = 0;
            if (id != nullptr && codigo != nullptr && LerNatural(id, n)) {
                Orcamento->Gastar(std::strlen(codigo) + 64);
                Codigos[n] = codigo;
            }
        } else if (Igual(local, "cellXfs")) {
            EmCellXfs = true;
        } else if (EmCellXfs && Igual(local, "xf")) {
            uint32_t n = 0;
            const char* id = Atributo(atts, "numFmtId");
            if (id == nullptr || !LerNatural(id, n)) n = 0;
            // The id here and its class later.
            Orcamento->Gastar(sizeof(uint32_t) + sizeof(TClasseFormato));
            FormatosXf.push_back(n);
        }
    }
    void Fim(const char* local) override {
        if (Igual(local, "cellXfs")) EmCellXfs = false;
    }

    // Each format is classified once, however many styles share it: a long
    // code shared by every style would otherwise be read again for each.
    std::vector<TClasseFormato> Classes() const {
        std::vector<TClasseFormato> r;
        r.reserve(FormatosXf.size());
        std::unordered_map<uint32_t, TClasseFormato> porFormato;
        for (uint32_t id : FormatosXf) {
            auto [it, novo] = porFormato.try_emplace(id, TClasseFormato::Numero);
            if (novo) {
                const auto codigo = Codigos.find(id);
                it->second = ClassificarFormato(id, codigo != Codigos.end() ? &codigo->second : nullptr);
            }
            r.push_back(it->second);
        }
        return r;
    }
};

// ------------------------------------------------------------------ worksheet

enum class TTipoCelula : uint8_t { Numero, Compartilhado, Inline, Formula, Booleano, Erro, DataIso };

// Raised while rows stream out when a row already given turns out to be
// wrong: the sheet is then read whole, the slow way that sorts everything out.
struct TRecomecar {};

// A row as read: cell i is that of column Base + i. Base is the used range's
// first column as known when the row began, so that in the usual case the row
// moves into the result untouched.
struct TLinhaLida {
    uint32_t Numero;
    uint32_t Base;
    TLinhaTextos Celulas;
};

class TManipuladorFolha : public TManipulador {
public:
    TManipuladorFolha(const TTextosCompartilhados& textos, const std::vector<TClasseFormato>& classes, bool data1904,
                      const TFormatSettings& fs, uint32_t maximoColunas, TOrcamento& orcamento)
        : FTextos(textos),
          FClasses(classes),
          FData1904(data1904),
          FFs(fs),
          FMaximoColunas(maximoColunas),
          FOrcamento(orcamento) {}

    void Inicio(const char* local, const char** atts) override {
        if (!FEmDados) {
            if (Igual(local, "sheetData")) FEmDados = true;
            return;
        }
        switch (local[0]) {
            case 'c':
                if (local[1] == '\0') IniciarCelula(atts);
                break;
            case 'v':
                if (local[1] == '\0' && FEmCelula && !FEmInline) {
                    FTemV = true;
                    FValor.clear();
                    FColetando = true;
                }
                break;
            case 'i':
                if (Igual(local, "is") && FEmCelula) {
                    FEmInline = FTemInline = true;
                    FValor.clear();
                }
                break;
            case 't':
                if (local[1] == '\0' && FEmInline && FFoneticos == 0) FColetando = true;
                break;
            case 'r':
                if (Igual(local, "row")) {
                    IniciarLinha(atts);
                } else if (Igual(local, "rPh") && FEmCelula) {
                    ++FFoneticos;
                    FColetando = false;
                }
                break;
            default: break;
        }
    }

    void Fim(const char* local) override {
        if (!FEmDados) return;
        switch (local[0]) {
            case 'c':
                if (local[1] == '\0' && FEmCelula) TerminarCelula();
                break;
            case 'v':
            case 't':
                if (local[1] == '\0') FColetando = false;
                break;
            case 'i':
                if (Igual(local, "is")) FEmInline = false;
                break;
            case 'r':
                if (Igual(local, "rPh") && FFoneticos > 0) --FFoneticos;
                break;
            case 's':
                if (Igual(local, "sheetData")) FEmDados = false;
                break;
            default: break;
        }
    }

    void Texto(const char* s, int n) override {
        if (!FColetando) return;
        // Refused as it streams in, long before a hostile text could fill the memory.
        if (FValor.size() + static_cast<size_t>(n) > kMaximoBytesTexto) TextoLongo();
        FValor.append(s, static_cast<size_t>(n));
    }

    TPlanilhaTexto Resultado(const std::string& nome, bool exigirIntervalo) {
        TPlanilhaTexto r;
        const uint32_t largura =
            Intervalo(nome, exigirIntervalo, r.Nome, r.PrimeiraLinha, r.PrimeiraColuna, r.TotalColunas);
        if (largura == 0) return r;
        // Every row as wide as the range: two far-apart cells make a large table.
        FOrcamento.Gastar(uint64_t{FMaxLinha - FMinLinha + 1} *
                          (sizeof(std::vector<std::string>) + uint64_t{largura} * sizeof(std::string)));
        r.Celulas.resize(FMaxLinha - FMinLinha + 1);
        for (auto& linha : FLinhas) {
            auto& destino = r.Celulas[linha.Numero - FMinLinha];
            destino.resize(largura);
            for (size_t i = 0; i < linha.Celulas.Total(); ++i) {
                const uint32_t indice = linha.Base + static_cast<uint32_t>(i) - FMinColuna;
                if (indice < largura) destino[indice] = linha.Celulas.Celula(i);
            }
            linha.Celulas = TLinhaTextos();
        }
        std::vector<TLinhaLida>().swap(FLinhas);
        for (auto& linha : r.Celulas) linha.resize(largura);
        return r;
    }

    // Complete rows go to `receptor` as soon as the next row begins, and are
    // not kept; a row that would change one already given raises TRecomecar.
    void EmSequencia(TReceptorLinhas* receptor) { FReceptor = receptor; }
    bool Entregou() const { return FEntregou; }

    TFormaPlanilha ResultadoEmSequencia(const std::string& nome, bool exigirIntervalo) {
        TFormaPlanilha r;
        if (Intervalo(nome, exigirIntervalo, r.Nome, r.PrimeiraLinha, r.PrimeiraColuna, r.TotalColunas) > 0) {
            r.TotalLinhas = FMaxLinha - FMinLinha + 1;
            // The range's last rows may hold only cells past the column limit.
            for (; FEntregou && FProximaEntregue <= FMaxLinha; ++FProximaEntregue)
                FReceptor->Linha(FProximaEntregue - FPrimeiraEntregue, TLinhaTextos{});
        }
        return r;
    }

    TPlanilhaLinhas ResultadoEmLinhas(const std::string& nome, bool exigirIntervalo) {
        TPlanilhaLinhas r;
        const uint32_t largura =
            Intervalo(nome, exigirIntervalo, r.Nome, r.PrimeiraLinha, r.PrimeiraColuna, r.TotalColunas);
        if (largura == 0) return r;
        FOrcamento.Gastar(uint64_t{FMaxLinha - FMinLinha + 1} * sizeof(TLinhaTextos));
        r.Linhas.resize(FMaxLinha - FMinLinha + 1);
        for (auto& linha : FLinhas) {
            auto& destino = r.Linhas[linha.Numero - FMinLinha];
            destino = std::move(linha.Celulas);
            if (linha.Base > FMinColuna) destino.InserirVaziasNoInicio(linha.Base - FMinColuna);
            destino.Truncar(largura);
        }
        std::vector<TLinhaLida>().swap(FLinhas);
        return r;
    }

private:
    // The used range, checked, into the result's fields; the width of its rows
    // (0 for an empty sheet that is allowed). Rows read are then in order.
    uint32_t Intervalo(const std::string& nome, bool exigirIntervalo, std::string& rNome, uint32_t& primeiraLinha,
                       uint32_t& primeiraColuna, uint32_t& totalColunas) {
        FecharLinha();
        rNome = nome;
        if (FMinLinha == UINT32_MAX) {
            if (exigirIntervalo) throw Exception(fmt::format("A planilha \"{}\" está vazia", nome));
            return 0;
        }
        if (exigirIntervalo && FMinLinha == FMaxLinha && FMinColuna == FMaxColuna) {
            throw Exception(fmt::format(
                "A planilha \"{}\" tem uma única célula preenchida ({}{}); não há cabeçalho e linhas a importar", nome,
                LetrasDeColuna(FMinColuna), FMinLinha));
        }
        primeiraLinha = FMinLinha;
        primeiraColuna = FMinColuna;
        totalColunas = FMaxColuna - FMinColuna + 1;
        const uint32_t largura = std::min(totalColunas, FMaximoColunas);
        if (FDesordenadas) Ordenar(largura);
        return largura;
    }

    // The row being read is built in FAtual, whose memory serves every row,
    // and kept in exactly its size when the next one begins.
    void FecharLinha() {
        if (!FTemAtual) return;
        if (FReceptor != nullptr) {
            FTemAtual = false;
            Entregar();
            return;
        }
        FOrcamento.Gastar(sizeof(TLinhaLida));
        FLinhas.push_back(
            TLinhaLida{FAtual.Numero, FAtual.Base, TLinhaTextos{FAtual.Celulas.Textos, FAtual.Celulas.Fins}});
        FTemAtual = false;
    }

    // FAtual to the receiver, after the empty rows between it and the last
    // one given; its cells from the used range's first column, which must not
    // move left of the rows given before.
    void Entregar() {
        if (!FEntregou) {
            FEntregou = true;
            FBaseEntregue = FMinColuna;
            FPrimeiraEntregue = FProximaEntregue = FAtual.Numero;
        }
        if (FMinColuna < FBaseEntregue || FAtual.Numero < FProximaEntregue) throw TRecomecar{};
        for (; FProximaEntregue < FAtual.Numero; ++FProximaEntregue)
            FReceptor->Linha(FProximaEntregue - FPrimeiraEntregue, TLinhaTextos{});
        TLinhaTextos& celulas = FAtual.Celulas;
        if (FAtual.Base > FBaseEntregue) celulas.InserirVaziasNoInicio(FAtual.Base - FBaseEntregue);
        celulas.Truncar(FMaximoColunas);
        FReceptor->Linha(FAtual.Numero - FPrimeiraEntregue, celulas);
        FProximaEntregue = FAtual.Numero + 1;
        // The row's memory serves the next one.
        FOrcamento.Restaurar(FUsoAntesDaLinha);
    }

    void IniciarLinha(const char** atts) {
        const char* r = Atributo(atts, "r");
        uint32_t numero = 0;
        if (r != nullptr) {
            if (!LerNatural(r, numero) || numero < 1 || numero > kMaximoLinhas) {
                throw Exception(fmt::format("Número de linha inválido na planilha: \"{}\"", r));
            }
        } else {
            numero = FLinhaAtual + 1;
            if (numero > kMaximoLinhas) throw Exception("A planilha tem mais linhas do que o Excel admite");
        }
        FLinhaAtual = numero;
        FProximaColuna = 1;
    }

    void IniciarCelula(const char** atts) {
        FEmCelula = true;
        FTemV = FTemInline = FEmInline = FColetando = false;
        FFoneticos = 0;
        FTipo = TTipoCelula::Numero;
        FEstilo = 0;
        FValor.clear();
        const char* ref = nullptr;
        for (const char** a = atts; *a != nullptr; a += 2) {
            const char* nome = a[0];
            const char* valor = a[1];
            if (nome[0] == 'r' && nome[1] == '\0') {
                ref = valor;
            } else if (nome[0] == 't' && nome[1] == '\0') {
                FTipo = TipoDe(valor);
            } else if (nome[0] == 's' && nome[1] == '\0') {
                if (!LerNatural(valor, FEstilo)) FEstilo = 0;
            }
        }
        if (ref != nullptr) {
            LerReferencia(ref);
        } else {
            // Without a reference a cell is the next one of its row.
            FCelLinha = FLinhaAtual == 0 ? 1 : FLinhaAtual;
            FCelColuna = FProximaColuna;
            if (FCelColuna > kMaximoColunas) throw Exception("A planilha tem mais colunas do que o Excel admite");
        }
        FProximaColuna = FCelColuna + 1;
    }

    static TTipoCelula TipoDe(const char* t) {
        switch (t[0]) {
            case 'n':
                if (t[1] == '\0') return TTipoCelula::Numero;
                break;
            case 's':
                if (t[1] == '\0') return TTipoCelula::Compartilhado;
                if (Igual(t, "str")) return TTipoCelula::Formula;
                break;
            case 'i':
                if (Igual(t, "inlineStr")) return TTipoCelula::Inline;
                break;
            case 'b':
                if (t[1] == '\0') return TTipoCelula::Booleano;
                break;
            case 'e':
                if (t[1] == '\0') return TTipoCelula::Erro;
                break;
            case 'd':
                if (t[1] == '\0') return TTipoCelula::DataIso;
                break;
            default: break;
        }
        throw Exception(fmt::format("Tipo de célula desconhecido na planilha: \"{}\"", t));
    }

    void LerReferencia(const char* ref) {
        const char* p = ref;
        if (*p == '$') ++p;
        uint32_t coluna = 0;
        int letras = 0;
        for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
            coluna = coluna * 26 + static_cast<uint32_t>((*p | 0x20) - 'a' + 1);
            if (++letras > 3) break;
        }
        if (*p == '$') ++p;
        uint32_t linha = 0;
        int digitos = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            linha = linha * 10 + static_cast<uint32_t>(*p - '0');
            if (++digitos > 7) break;
        }
        if (*p != '\0' || letras == 0 || letras > 3 || coluna > kMaximoColunas || digitos == 0 || linha < 1 ||
            linha > kMaximoLinhas) {
            throw Exception(fmt::format("Referência de célula inválida na planilha: \"{}\"", ref));
        }
        FCelLinha = linha;
        FCelColuna = coluna;
    }

    std::string Referencia() const { return LetrasDeColuna(FCelColuna) + std::to_string(FCelLinha); }

    void TerminarCelula() {
        FEmCelula = FEmInline = FColetando = false;
        bool temValor;
        switch (FTipo) {
            case TTipoCelula::Inline: temValor = FTemInline; break;
            case TTipoCelula::Numero: {
                temValor = FTemV;
                if (temValor) {
                    temValor = false;
                    for (char c : FValor) temValor = temValor || !EhBrancoOuControle(c);
                }
                break;
            }
            default: temValor = FTemV; break;
        }
        if (!temValor) return;
        FMinLinha = std::min(FMinLinha, FCelLinha);
        FMaxLinha = std::max(FMaxLinha, FCelLinha);
        FMinColuna = std::min(FMinColuna, FCelColuna);
        FMaxColuna = std::max(FMaxColuna, FCelColuna);
        // The first column only ever moves left, so a cell past the limit from
        // the current first column stays past it.
        if (FCelColuna - FMinColuna >= FMaximoColunas) return;
        if (FEntregou && FCelColuna < FBaseEntregue) throw TRecomecar{};

        const std::string_view texto = TextoDaCelula();
        if (FTipo != TTipoCelula::Compartilhado && texto.size() > kMaximoCaracteres &&
            CaracteresExcel(texto) > kMaximoCaracteres) {
            TextoLongo();
        }

        if (!FTemAtual || FAtual.Numero != FCelLinha) {
            if (FTemAtual && FCelLinha < FAtual.Numero) FDesordenadas = true;
            FecharLinha();
            if (FEntregou && FCelLinha < FProximaEntregue) throw TRecomecar{};
            FUsoAntesDaLinha = FOrcamento.Usado();
            FAtual.Numero = FCelLinha;
            FAtual.Base = FMinColuna;
            FAtual.Celulas.Textos.clear();
            FAtual.Celulas.Fins.clear();
            FTemAtual = true;
        }
        TLinhaTextos& celulas = FAtual.Celulas;
        if (FCelColuna < FAtual.Base) {
            // A cell left of every earlier one: the row's cells shift right.
            FOrcamento.Gastar(sizeof(uint32_t) * (celulas.Total() + (FAtual.Base - FCelColuna)));
            celulas.InserirVaziasNoInicio(FAtual.Base - FCelColuna);
            FAtual.Base = FCelColuna;
        }
        const size_t k = FCelColuna - FAtual.Base;
        if (k < celulas.Total()) {
            // A cell written twice keeps its last value; the texts after it move.
            FOrcamento.Gastar(texto.size() + celulas.Textos.size() + sizeof(uint32_t) * celulas.Total());
        } else {
            FOrcamento.Gastar(texto.size() + sizeof(uint32_t) * (k + 1 - celulas.Total()));
        }
        celulas.Definir(k, texto);
    }

    [[noreturn]] void TextoLongo() const {
        throw TParteCorrompida(
            fmt::format("o texto da célula {} passa de 32.767 caracteres, o limite do Excel", Referencia()));
    }

    // The cell's text; it lives in the shared strings, FValor or FTexto until
    // the next cell.
    std::string_view TextoDaCelula() {
        switch (FTipo) {
            case TTipoCelula::Compartilhado: {
                uint32_t indice = 0;
                if (!LerNatural(FValor, indice) || indice >= FTextos.size()) {
                    throw Exception(fmt::format("A célula {} aponta para o texto compartilhado \"{}\", que não existe",
                                                Referencia(), FValor));
                }
                return FTextos[indice];
            }
            case TTipoCelula::Inline:
            case TTipoCelula::Formula: {
                DecodificarEscapes(FValor);
                return FValor;
            }
            case TTipoCelula::Booleano: {
                const std::string v = Trim(FValor);
                if (v == "1" || v == "true") return BooleanoParaTexto(true);
                if (v == "0" || v == "false") return BooleanoParaTexto(false);
                throw Exception(fmt::format("Valor lógico inválido na célula {}: \"{}\"", Referencia(), FValor));
            }
            case TTipoCelula::Erro: return FValor;
            case TTipoCelula::DataIso: {
                TClasseFormato classe = TClasseFormato::Data;
                if (const auto data = LerDataIso(Trim(FValor), classe)) {
                    return TextoDaData(*data, classe);
                }
                return FValor;
            }
            case TTipoCelula::Numero: break;
        }
        std::string_view v = FValor;
        while (!v.empty() && EhBrancoOuControle(v.front())) v.remove_prefix(1);
        while (!v.empty() && EhBrancoOuControle(v.back())) v.remove_suffix(1);
        const bool formatoData = FEstilo < FClasses.size() && FClasses[FEstilo] != TClasseFormato::Numero;
        if (!formatoData) {
            // Most number cells are written as FloatToStr would write them:
            // no need to read the value.
            if (NumeroSimplesParaTexto(v, FFs, FTexto)) return FTexto;
        }
        double numero = 0;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), numero);
        if (res.ec != std::errc() || res.ptr != v.data() + v.size()) {
            throw Exception(fmt::format("Valor numérico inválido na célula {}: \"{}\"", Referencia(), FValor));
        }
        if (formatoData) {
            if (const auto data = SerialParaDateTime(numero, FData1904)) {
                return TextoDaData(*data, FClasses[FEstilo]);
            }
        }
        FTexto = NumeroParaTexto(v, numero, FFs);
        return FTexto;
    }

    // Dates repeat down a column and their text takes long to write: the
    // texts already written are kept (the settings do not change during a read).
    std::string_view TextoDaData(TDateTime data, TClasseFormato classe) {
        auto& textos = FTextosDeDatas[classe == TClasseFormato::Hora ? 1 : 0];
        uint64_t chave;
        static_assert(sizeof(chave) == sizeof(data));
        std::memcpy(&chave, &data, sizeof(chave));
        const auto it = textos.find(chave);
        if (it != textos.end()) return it->second;
        FTexto = DataHoraParaTexto(data, classe, FFs);
        if (textos.size() < kMaximoDatasGuardadas) textos.emplace(chave, FTexto);
        return FTexto;
    }

    // Rows in sheet order. A row that appears in several pieces becomes one:
    // the first piece's cells, each replaced by a later piece's cell that is
    // not empty. The pieces of a row are joined in one pass over their cells
    // (many pieces of a long row cost no more than their own cells), and only
    // the `largura` columns of the result are kept.
    void Ordenar(uint32_t largura) {
        std::stable_sort(FLinhas.begin(), FLinhas.end(),
                         [](const TLinhaLida& a, const TLinhaLida& b) { return a.Numero < b.Numero; });
        std::vector<TLinhaLida> unidas;
        unidas.reserve(FLinhas.size());
        // The texts of the row being joined; only its first `fim` are ever set.
        std::vector<std::string_view> textos;
        for (size_t i = 0; i < FLinhas.size();) {
            size_t j = i + 1;
            while (j < FLinhas.size() && FLinhas[j].Numero == FLinhas[i].Numero) ++j;
            if (j == i + 1) {
                unidas.push_back(std::move(FLinhas[i]));
                i = j;
                continue;
            }
            if (textos.empty()) textos.resize(largura);
            size_t fim = 0;
            for (size_t k = i; k < j; ++k) {
                const TLinhaLida& peca = FLinhas[k];
                // A piece begins at the first column known when it began, never left of the final one.
                for (size_t c = 0; c < peca.Celulas.Total(); ++c) {
                    const size_t coluna = peca.Base - FMinColuna + c;
                    if (coluna >= largura) break;
                    const std::string_view texto = peca.Celulas.Celula(c);
                    if (k == i || !texto.empty()) textos[coluna] = texto;
                    fim = std::max(fim, coluna + 1);
                }
            }
            TLinhaLida unida{FLinhas[i].Numero, FMinColuna, {}};
            for (size_t c = 0; c < fim; ++c) unida.Celulas.Definir(c, textos[c]);
            std::fill(textos.begin(), textos.begin() + static_cast<std::ptrdiff_t>(fim), std::string_view());
            unidas.push_back(std::move(unida));
            i = j;
        }
        FLinhas.swap(unidas);
    }

    const TTextosCompartilhados& FTextos;
    const std::vector<TClasseFormato>& FClasses;
    const bool FData1904;
    const TFormatSettings& FFs;
    const uint32_t FMaximoColunas;
    TOrcamento& FOrcamento;

    bool FEmDados = false, FEmCelula = false, FEmInline = false, FColetando = false;
    bool FTemV = false, FTemInline = false;
    int FFoneticos = 0;
    TTipoCelula FTipo = TTipoCelula::Numero;
    uint32_t FEstilo = 0;
    uint32_t FLinhaAtual = 0, FProximaColuna = 1, FCelLinha = 0, FCelColuna = 0;
    std::string FValor;
    std::string FTexto;
    static constexpr size_t kMaximoDatasGuardadas = 4096;
    std::unordered_map<uint64_t, std::string> FTextosDeDatas[2];  // dates; times of day

    std::vector<TLinhaLida> FLinhas;
    TLinhaLida FAtual{0, 0, {}};
    bool FTemAtual = false;
    bool FDesordenadas = false;
    TReceptorLinhas* FReceptor = nullptr;
    bool FEntregou = false;
    uint32_t FBaseEntregue = 0, FPrimeiraEntregue = 0, FProximaEntregue = 0;
    uint64_t FUsoAntesDaLinha = 0;
    uint32_t FMinLinha = UINT32_MAX, FMaxLinha = 0, FMinColuna = UINT32_MAX, FMaxColuna = 0;
};

// Reads the first worksheet into its handler and gives what `resultado` makes
// of it (the handler, the sheet's name).
// With a receptor, rows stream out to it as they are read; `resultado` learns
// whether they did, or whether the sheet had to be read whole after all.
template <class FResultado>
auto LerFolha(const std::string& caminho, const TFormatSettings& fs, const TOpcoesLeitura& opcoes,
              TReceptorLinhas* receptor, FResultado resultado) {
    const TPacote pacote(caminho);
    TOrcamento orcamento(opcoes.MaximoMemoria);

    // The workbook part: named by the package's relationships, usually xl/workbook.xml.
    std::string partePasta = "xl/workbook.xml";
    if (pacote.Existe("_rels/.rels")) {
        const TRelacoes raiz = LerRelacoes(pacote, "", orcamento);
        for (const auto& r : raiz.EmOrdem) {
            if (TipoTermina(r.Tipo, "/officeDocument")) {
                partePasta = r.Alvo;
                break;
            }
        }
    }
    if (!pacote.Existe(partePasta)) {
        throw Exception(
            fmt::format("O arquivo \"{}\" não é uma pasta de trabalho do Excel (.xlsx): falta a parte \"{}\"", caminho,
                        partePasta));
    }
    TManipuladorPasta pasta(orcamento);
    pacote.Parsear(partePasta, pasta);
    const TRelacoes relacoes = LerRelacoes(pacote, partePasta, orcamento);

    // The first worksheet by position: the order of <sheet> in the workbook,
    // not the part names. Chart sheets are no worksheets.
    const TFolha* folha = nullptr;
    std::string parteFolha;
    for (const auto& f : pasta.Folhas) {
        const auto it = relacoes.PorId.find(f.IdRelacao);
        if (it == relacoes.PorId.end()) {
            throw Exception(
                fmt::format("A planilha \"{}\" não tem a relação \"{}\" na pasta de trabalho", f.Nome, f.IdRelacao));
        }
        if (TipoTermina(it->second.Tipo, "/worksheet")) {
            folha = &f;
            parteFolha = it->second.Alvo;
            break;
        }
    }
    if (folha == nullptr) throw Exception("A pasta de trabalho não tem nenhuma planilha");

    // The two large parts, the shared strings and the worksheet, go to the
    // simple parser first; when it declines, a fresh handler reads them again
    // with expat, from what was spent before the first try.
    auto textos = std::make_unique<TManipuladorTextos>(orcamento);
    TManipuladorEstilos estilos(orcamento);
    std::string parteTextos, parteEstilos;
    for (const auto& r : relacoes.EmOrdem) {
        if (parteTextos.empty() && TipoTermina(r.Tipo, "/sharedStrings")) parteTextos = r.Alvo;
        if (parteEstilos.empty() && TipoTermina(r.Tipo, "/styles")) parteEstilos = r.Alvo;
    }
    const uint64_t antesDosTextos = orcamento.Usado();
    if (!parteTextos.empty() && pacote.Existe(parteTextos) && !pacote.ParsearSimples(parteTextos, *textos)) {
        textos = std::make_unique<TManipuladorTextos>(orcamento);
        orcamento.Restaurar(antesDosTextos);
        pacote.Parsear(parteTextos, *textos);
    }
    const uint64_t gastoTextos = orcamento.Usado() - antesDosTextos;
    if (!parteEstilos.empty() && pacote.Existe(parteEstilos)) pacote.Parsear(parteEstilos, estilos);

    const std::vector<TClasseFormato> classes = estilos.Classes();
    const uint32_t maximoColunas = std::max<uint32_t>(opcoes.MaximoColunas, 1);
    const uint64_t antesDaFolha = orcamento.Usado();
    auto lerFolha = [&](TReceptorLinhas* destino) {
        auto m =
            std::make_unique<TManipuladorFolha>(textos->Textos, classes, pasta.Data1904, fs, maximoColunas, orcamento);
        m->EmSequencia(destino);
        if (!pacote.ParsearSimples(parteFolha, *m)) {
            if (destino != nullptr && m->Entregou()) destino->Recomecar();
            m.reset();
            orcamento.Restaurar(antesDaFolha);
            m = std::make_unique<TManipuladorFolha>(textos->Textos, classes, pasta.Data1904, fs, maximoColunas,
                                                    orcamento);
            m->EmSequencia(destino);
            pacote.Parsear(parteFolha, *m);
        }
        return m;
    };
    std::unique_ptr<TManipuladorFolha> manipulador;
    bool emSequencia = receptor != nullptr;
    try {
        manipulador = lerFolha(receptor);
    } catch (const TRecomecar&) {
        if (receptor == nullptr) throw;  // never raised without one
        receptor->Recomecar();
        manipulador.reset();
        orcamento.Restaurar(antesDaFolha);
        emSequencia = false;
        manipulador = lerFolha(nullptr);
    }
    // The cells hold copies of the shared strings: their memory goes before
    // the result is built.
    textos->Textos.Liberar();
    orcamento.Restaurar(orcamento.Usado() - gastoTextos);
    try {
        return resultado(*manipulador, folha->Nome, emSequencia);
    } catch (const TParteCorrompida& e) {
        LancarCorrompida(parteFolha, e.what());
    }
}

}  // namespace

TPlanilhaTexto LerPrimeiraPlanilha(const std::string& caminho, const TFormatSettings& fs,
                                   const TOpcoesLeitura& opcoes) {
    return LerFolha(caminho, fs, opcoes, nullptr, [&opcoes](TManipuladorFolha& m, const std::string& nome, bool) {
        return m.Resultado(nome, opcoes.ExigirIntervalo);
    });
}

TPlanilhaLinhas LerPrimeiraPlanilhaEmLinhas(const std::string& caminho, const TFormatSettings& fs,
                                            const TOpcoesLeitura& opcoes) {
    return LerFolha(caminho, fs, opcoes, nullptr, [&opcoes](TManipuladorFolha& m, const std::string& nome, bool) {
        return m.ResultadoEmLinhas(nome, opcoes.ExigirIntervalo);
    });
}

TFormaPlanilha LerPrimeiraPlanilhaEmSequencia(const std::string& caminho, const TFormatSettings& fs,
                                              TReceptorLinhas& receptor, const TOpcoesLeitura& opcoes) {
    return LerFolha(caminho, fs, opcoes, &receptor,
                    [&](TManipuladorFolha& m, const std::string& nome, bool emSequencia) {
                        if (emSequencia) return m.ResultadoEmSequencia(nome, opcoes.ExigirIntervalo);
                        TPlanilhaLinhas linhas = m.ResultadoEmLinhas(nome, opcoes.ExigirIntervalo);
                        TFormaPlanilha r{linhas.Nome, linhas.PrimeiraLinha, linhas.PrimeiraColuna, linhas.TotalColunas,
                                         linhas.Linhas.size()};
                        for (size_t i = 0; i < linhas.Linhas.size(); ++i) {
                            receptor.Linha(i, linhas.Linhas[i]);
                            linhas.Linhas[i] = TLinhaTextos();
                        }
                        return r;
                    });
}

}  // namespace varelo::xlsx
