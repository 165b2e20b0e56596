#include "platform/xlsx/XlsxLeitor.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/xlsx/XlsxTexto.h"
#include "platform/xlsx/XlsxXml.h"

#include <expat.h>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

namespace varelo::xlsx {

namespace {

constexpr uint32_t kMaximoLinhas = 1048576;  // Excel's limits
constexpr uint32_t kMaximoColunas = 16384;
constexpr size_t kMaximoCaracteres = 32767;  // in a cell's text
// A text of kMaximoCaracteres characters takes at most 7 bytes a character
// before its "_xHHHH_" escapes are decoded: the bound while it streams in.
constexpr size_t kMaximoBytesTexto = 7 * kMaximoCaracteres;
// Expat's own memory for one part: its buffer, the names it has seen, the open
// elements. A real part needs well under 1 MB; a token or a nesting that needs
// more is hostile. Kept small also because expat scans an unfinished token
// again with every block that arrives: time grows with its square.
constexpr size_t kMemoriaXml = 16 << 20;
constexpr int kBloco = 256 * 1024;

// What makes a part corrupt, as handlers and checks find it; the package
// names the part when it reports it.
struct TParteCorrompida : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void LancarCorrompida(const std::string& parte, const std::string& motivo) {
    throw Exception(fmt::format("A parte \"{}\" da pasta de trabalho está corrompida: {}", parte, motivo));
}

// Excel counts a text's characters in UTF-16 units: one past U+FFFF counts two.
size_t CaracteresExcel(std::string_view texto) {
    size_t n = 0;
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        n += static_cast<size_t>((b & 0xC0) != 0x80) + static_cast<size_t>(b >= 0xF0);
    }
    return n;
}

// What the reader keeps of a workbook, in bytes, against TOpcoesLeitura's
// MaximoMemoria. Work that grows with what is kept (moving a row's texts when
// a cell is written twice) counts as well, so that neither memory nor time can
// be inflated past it.
class TOrcamento {
public:
    explicit TOrcamento(uint64_t limite) : FLimite(limite) {}
    void Gastar(uint64_t bytes) {
        FUsado += bytes;
        if (FUsado > FLimite) {
            throw TParteCorrompida(
                fmt::format("o conteúdo lido passa de {} MB na memória", (FLimite + (1u << 20) - 1) >> 20));
        }
    }
    uint64_t Usado() const { return FUsado; }
    void Restaurar(uint64_t usado) { FUsado = usado; }

private:
    const uint64_t FLimite;
    uint64_t FUsado = 0;
};

// ------------------------------------------------------------------ zip

struct FecharZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FecharArquivoZip {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct LiberarParser {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
using TParser = std::unique_ptr<std::remove_pointer_t<XML_Parser>, LiberarParser>;

// Expat's allocations for one part, held to kMemoriaXml: past it expat gets
// no memory and stops with its out-of-memory error, which the parse loop
// reports as a corrupt part. Expat's allocation functions take no context, so
// the parse in progress on this thread is found through tMemoriaXml; every
// block carries its owner for realloc and free.
struct TMemoriaXml {
    size_t Usada = 0;
    bool Recusou = false;
};
thread_local TMemoriaXml* tMemoriaXml = nullptr;

struct alignas(std::max_align_t) TCabecalhoBloco {
    size_t Tamanho;
    TMemoriaXml* Dona;
};

bool CabeNaMemoriaXml(TMemoriaXml* m, size_t liberados, size_t pedidos) {
    if (m == nullptr) return true;
    if (m->Usada - liberados + pedidos > kMemoriaXml) {
        m->Recusou = true;
        return false;
    }
    return true;
}

void* AlocarXml(size_t n) {
    TMemoriaXml* m = tMemoriaXml;
    if (n > kMemoriaXml || !CabeNaMemoriaXml(m, 0, n)) return nullptr;
    auto* c = static_cast<TCabecalhoBloco*>(std::malloc(sizeof(TCabecalhoBloco) + n));
    if (c == nullptr) return nullptr;
    c->Tamanho = n;
    c->Dona = m;
    if (m != nullptr) m->Usada += n;
    return c + 1;
}

void* RealocarXml(void* p, size_t n) {
    if (p == nullptr) return AlocarXml(n);
    auto* c = static_cast<TCabecalhoBloco*>(p) - 1;
    TMemoriaXml* m = c->Dona;
    if (n > kMemoriaXml || !CabeNaMemoriaXml(m, c->Tamanho, n)) return nullptr;
    auto* novo = static_cast<TCabecalhoBloco*>(std::realloc(c, sizeof(TCabecalhoBloco) + n));
    if (novo == nullptr) return nullptr;
    if (m != nullptr) m->Usada = m->Usada - novo->Tamanho + n;
    novo->Tamanho = n;
    return novo + 1;
}

void LiberarXml(void* p) {
    if (p == nullptr) return;
    auto* c = static_cast<TCabecalhoBloco*>(p) - 1;
    if (c->Dona != nullptr) c->Dona->Usada -= c->Tamanho;
    std::free(c);
}

const XML_Memory_Handling_Suite kSuiteMemoriaXml{&AlocarXml, &RealocarXml, &LiberarXml};

// The counter of a parse in progress on this thread.
class TUsandoMemoriaXml {
public:
    explicit TUsandoMemoriaXml(TMemoriaXml& m) : FAnterior(tMemoriaXml) { tMemoriaXml = &m; }
    ~TUsandoMemoriaXml() { tMemoriaXml = FAnterior; }
    TUsandoMemoriaXml(const TUsandoMemoriaXml&) = delete;
    TUsandoMemoriaXml& operator=(const TUsandoMemoriaXml&) = delete;

private:
    TMemoriaXml* FAnterior;
};

std::unique_ptr<zip_t, FecharZip> AbrirZip(const std::string& caminho) {
    std::error_code ec;
    const auto estado = std::filesystem::status(caminho, ec);
    if (caminho.empty() || !std::filesystem::exists(estado)) {
        throw Exception(fmt::format("O arquivo \"{}\" não foi encontrado", caminho));
    }
    if (std::filesystem::is_directory(estado)) {
        throw Exception(fmt::format("\"{}\" é uma pasta, não um arquivo", caminho));
    }
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (z == nullptr) {
        if (erro == ZIP_ER_NOZIP || erro == ZIP_ER_INCONS) {
            throw Exception(fmt::format(
                "O arquivo \"{}\" não é uma pasta de trabalho do Excel (.xlsx) válida: não é um arquivo zip íntegro",
                caminho));
        }
        zip_error_t ze;
        zip_error_init_with_code(&ze, erro);
        const std::string motivo = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw Exception(fmt::format("Não foi possível abrir o arquivo \"{}\": {}", caminho, motivo));
    }
    return std::unique_ptr<zip_t, FecharZip>(z);
}

// ------------------------------------------------------------------ XML

const char* NomeLocal(const char* nome) {
    const char* dois = std::strchr(nome, ':');
    return dois != nullptr ? dois + 1 : nome;
}

bool Igual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

const char* Atributo(const char** atts, const char* local) {
    for (; *atts != nullptr; atts += 2) {
        if (Igual(NomeLocal(atts[0]), local)) return atts[1];
    }
    return nullptr;
}

// A relationship id is the "id" attribute in the relationships namespace,
// whatever its prefix ("r:id"); an unprefixed "id" is something else.
const char* AtributoRelacao(const char** atts) {
    for (; *atts != nullptr; atts += 2) {
        const char* local = NomeLocal(atts[0]);
        if (local != atts[0] && Igual(local, "id")) return atts[1];
    }
    return nullptr;
}

bool LerNatural(std::string_view texto, uint32_t& valor) {
    while (!texto.empty() && EhBrancoOuControle(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && EhBrancoOuControle(texto.back())) texto.remove_suffix(1);
    if (texto.empty()) return false;
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return r.ec == std::errc() && r.ptr == texto.data() + texto.size();
}

// Handlers never let an exception cross expat: they keep it, stop the parser,
// and the parse loop raises it again.
struct TManipulador {
    XML_Parser Parser = nullptr;
    std::exception_ptr Erro;
    virtual ~TManipulador() = default;
    virtual void Inicio(const char* local, const char** atts) = 0;
    virtual void Fim(const char* local) = 0;
    virtual void Texto(const char*, int) {}

    void Parar() {
        if (!Erro) Erro = std::current_exception();
        XML_StopParser(Parser, XML_FALSE);
    }
    static void XMLCALL EmInicio(void* dados, const XML_Char* nome, const XML_Char** atts) {
        auto* m = static_cast<TManipulador*>(dados);
        try {
            m->Inicio(NomeLocal(nome), atts);
        } catch (...) {
            m->Parar();
        }
    }
    static void XMLCALL EmFim(void* dados, const XML_Char* nome) {
        auto* m = static_cast<TManipulador*>(dados);
        try {
            m->Fim(NomeLocal(nome));
        } catch (...) {
            m->Parar();
        }
    }
    static void XMLCALL EmTexto(void* dados, const XML_Char* s, int n) {
        auto* m = static_cast<TManipulador*>(dados);
        try {
            m->Texto(s, n);
        } catch (...) {
            m->Parar();
        }
    }
};

class TPacote {
public:
    explicit TPacote(const std::string& caminho) : FZip(AbrirZip(caminho)) {}

    bool Existe(const std::string& parte) const { return Localizar(parte) >= 0; }

    // Inflates the part block by block straight into expat's buffer.
    void Parsear(const std::string& parte, TManipulador& m) const {
        zip_uint64_t tamanho = 0;
        const auto arquivo = Abrir(parte, &tamanho);
        // A small part (relationships, workbook, styles) gets a buffer of its
        // size, not a whole block; a size that lies only costs more reads.
        const int bloco =
            tamanho < static_cast<zip_uint64_t>(kBloco) ? std::max(4096, static_cast<int>(tamanho) + 1) : kBloco;
        TMemoriaXml memoria;
        const TUsandoMemoriaXml usando(memoria);
        TParser parser(XML_ParserCreate_MM(nullptr, &kSuiteMemoriaXml, nullptr));
        if (!parser) throw std::bad_alloc();
        m.Parser = parser.get();
        XML_SetUserData(parser.get(), &m);
        XML_SetElementHandler(parser.get(), &TManipulador::EmInicio, &TManipulador::EmFim);
        XML_SetCharacterDataHandler(parser.get(), &TManipulador::EmTexto);
        const auto semMemoria = [&] {
            LancarCorrompida(parte, fmt::format("o XML pede mais de {} MB de memória para ser lido (uma marcação longa "
                                                "ou aninhada demais)",
                                                kMemoriaXml >> 20));
        };
        try {
            for (;;) {
                void* buffer = XML_GetBuffer(parser.get(), bloco);
                if (buffer == nullptr) {
                    if (memoria.Recusou) semMemoria();
                    throw std::bad_alloc();
                }
                const zip_int64_t lidos = zip_fread(arquivo.get(), buffer, static_cast<zip_uint64_t>(bloco));
                if (lidos < 0) {
                    throw Exception(fmt::format("Falha ao descompactar a parte \"{}\" da pasta de trabalho: {}", parte,
                                                zip_file_strerror(arquivo.get())));
                }
                if (XML_ParseBuffer(parser.get(), static_cast<int>(lidos), lidos == 0) == XML_STATUS_ERROR) {
                    if (m.Erro) std::rethrow_exception(m.Erro);
                    if (memoria.Recusou) semMemoria();
                    LancarCorrompida(
                        parte,
                        fmt::format("{} (linha {}, coluna {})", XML_ErrorString(XML_GetErrorCode(parser.get())),
                                    XML_GetCurrentLineNumber(parser.get()), XML_GetCurrentColumnNumber(parser.get())));
                }
                if (lidos == 0) break;
            }
            if (m.Erro) std::rethrow_exception(m.Erro);
        } catch (const TParteCorrompida& e) {
            LancarCorrompida(parte, e.what());
        }
    }

    // The part read by the simple parser, which does most parts in a fraction
    // of expat's time. False when it declined: whatever the handler built is
    // then to be thrown away and the part read again with Parsear.
    bool ParsearSimples(const std::string& parte, TManipulador& m) const {
        const auto arquivo = Abrir(parte);
        TPonte ponte(m);
        try {
            return ParsearXmlSimples(
                [&arquivo](char* destino, size_t tamanho) -> long long {
                    return zip_fread(arquivo.get(), destino, static_cast<zip_uint64_t>(tamanho));
                },
                ponte);
        } catch (const TParteCorrompida& e) {
            LancarCorrompida(parte, e.what());
        }
    }

private:
    // The simple parser's events reach the handler as expat's would.
    class TPonte final : public TEventosXml {
    public:
        explicit TPonte(TManipulador& m) : FM(m) {}
        void Inicio(const char*, const char* local, const char** atts) override { FM.Inicio(local, atts); }
        void Fim(const char*, const char* local) override { FM.Fim(local); }
        void Texto(const char* s, int n) override { FM.Texto(s, n); }

    private:
        TManipulador& FM;
    };

    zip_int64_t Localizar(const std::string& parte) const {
        // Part names of a package compare without regard to case.
        return zip_name_locate(FZip.get(), parte.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    }

    // The part opened for reading; in `tamanho`, when asked, the size it declares (0 if none).
    std::unique_ptr<zip_file_t, FecharArquivoZip> Abrir(const std::string& parte,
                                                        zip_uint64_t* tamanho = nullptr) const {
        const zip_int64_t indice = Localizar(parte);
        if (indice < 0) throw Exception(fmt::format("A pasta de trabalho não tem a parte \"{}\"", parte));
        // A package stores its parts or deflates them, nothing else. Other
        // methods would only open the door to decoders of their own, with
        // their own appetite for memory.
        zip_stat_t estado;
        zip_stat_init(&estado);
        if (zip_stat_index(FZip.get(), static_cast<zip_uint64_t>(indice), 0, &estado) != 0) estado.valid = 0;
        if ((estado.valid & ZIP_STAT_COMP_METHOD) != 0 && estado.comp_method != ZIP_CM_STORE &&
            estado.comp_method != ZIP_CM_DEFLATE) {
            LancarCorrompida(parte, fmt::format("foi compactada por um método que as pastas de trabalho não usam ({})",
                                                estado.comp_method));
        }
        if (tamanho != nullptr) *tamanho = (estado.valid & ZIP_STAT_SIZE) != 0 ? estado.size : 0;
        std::unique_ptr<zip_file_t, FecharArquivoZip> arquivo(
            zip_fopen_index(FZip.get(), static_cast<zip_uint64_t>(indice), 0));
        if (!arquivo) {
            throw Exception(fmt::format("Não foi possível abrir a parte \"{}\" da pasta de trabalho: {}", parte,
                                        zip_strerror(FZip.get())));
        }
        return arquivo;
    }

    std::unique_ptr<zip_t, FecharZip> FZip;
};

// ------------------------------------------------------------------ package relationships

struct TRelacao {
    std::string Tipo;
    std::string Alvo;  // resolved part name
};

bool TipoTermina(const std::string& tipo, std::string_view fim) {
    return tipo.size() >= fim.size() && tipo.compare(tipo.size() - fim.size(), fim.size(), fim) == 0;
}

std::string DecodificarPercentual(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            r += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

// A target relative to the source part's folder, or absolute from the package
// root ("/xl/worksheets/sheet1.xml"); "." and ".." resolved.
std::string ResolverAlvo(const std::string& pastaOrigem, const std::string& alvo) {
    std::string caminho = DecodificarPercentual(alvo);
    caminho = caminho.size() > 0 && caminho[0] == '/' ? caminho.substr(1) : pastaOrigem + caminho;
    std::vector<std::string> partes;
    size_t inicio = 0;
    while (inicio <= caminho.size()) {
        size_t fim = caminho.find('/', inicio);
        if (fim == std::string::npos) fim = caminho.size();
        const std::string parte = caminho.substr(inicio, fim - inicio);
        if (parte == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (!parte.empty() && parte != ".") {
            partes.push_back(parte);
        }
        inicio = fim + 1;
    }
    std::string r;
    for (const auto& p : partes) {
        if (!r.empty()) r += '/';
        r += p;
    }
    return r;
}

std::string PastaDe(const std::string& parte) {
    const size_t barra = parte.rfind('/');
    return barra == std::string::npos ? std::string() : parte.substr(0, barra + 1);
}

std::string ArquivoRelacoesDe(const std::string& parte) {
    const size_t barra = parte.rfind('/');
    const std::string nome = barra == std::string::npos ? parte : parte.substr(barra + 1);
    return PastaDe(parte) + "_rels/" + nome + ".rels";
}

struct TManipuladorRelacoes : TManipulador {
    explicit TManipuladorRelacoes(TOrcamento& orcamento) : Orcamento(&orcamento) {}
    TOrcamento* Orcamento;
    std::string Pasta;
    std::map<std::string, TRelacao> Relacoes;
    std::vector<TRelacao> EmOrdem;
    void Inicio(const char* local, const char** atts) override {
        if (!Igual(local, "Relationship")) return;
        const char* id = Atributo(atts, "Id");
        const char* tipo = Atributo(atts, "Type");
        const char* alvo = Atributo(atts, "Target");
        const char* modo = Atributo(atts, "TargetMode");
        if (id == nullptr || alvo == nullptr || (modo != nullptr && Igual(modo, "External"))) return;
        TRelacao r{tipo != nullptr ? tipo : "", ResolverAlvo(Pasta, alvo)};
        // Kept twice (by id and in order), with the map's and vector's own share.
        Orcamento->Gastar(2 * (sizeof(TRelacao) + r.Tipo.size() + r.Alvo.size()) + std::strlen(id) + 64);
        Relacoes.emplace(id, r);
        EmOrdem.push_back(r);
    }
    void Fim(const char*) override {}
};

TManipuladorRelacoes LerRelacoes(const TPacote& pacote, const std::string& parte, TOrcamento& orcamento) {
    TManipuladorRelacoes m(orcamento);
    m.Pasta = PastaDe(parte);
    const std::string arquivo = ArquivoRelacoesDe(parte);
    if (pacote.Existe(arquivo)) pacote.Parsear(arquivo, m);
    return m;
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

// Rich text runs are concatenated; phonetic runs (<rPh>) are left out.
struct TManipuladorTextos : TManipulador {
    explicit TManipuladorTextos(TOrcamento& orcamento) : Orcamento(&orcamento) {}
    TOrcamento* Orcamento;
    std::vector<std::string> Textos;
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
                    Orcamento->Gastar(uint64_t{reserva} * sizeof(std::string));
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
            Orcamento->Gastar(sizeof(std::string) + Atual.size());
            Textos.push_back(std::move(Atual));
            Atual = std::string();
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
    TManipuladorFolha(const std::vector<std::string>& textos, const std::vector<TClasseFormato>& classes, bool data1904,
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
        FOrcamento.Gastar(sizeof(TLinhaLida));
        FLinhas.push_back(
            TLinhaLida{FAtual.Numero, FAtual.Base, TLinhaTextos{FAtual.Celulas.Textos, FAtual.Celulas.Fins}});
        FTemAtual = false;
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

        const std::string_view texto = TextoDaCelula();
        if (FTipo != TTipoCelula::Compartilhado && texto.size() > kMaximoCaracteres &&
            CaracteresExcel(texto) > kMaximoCaracteres) {
            TextoLongo();
        }

        if (!FTemAtual || FAtual.Numero != FCelLinha) {
            if (FTemAtual && FCelLinha < FAtual.Numero) FDesordenadas = true;
            FecharLinha();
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

    const std::vector<std::string>& FTextos;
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
    uint32_t FMinLinha = UINT32_MAX, FMaxLinha = 0, FMinColuna = UINT32_MAX, FMaxColuna = 0;
};

// Reads the first worksheet into its handler and gives what `resultado` makes
// of it (the handler, the sheet's name).
template <class FResultado>
auto LerFolha(const std::string& caminho, const TFormatSettings& fs, const TOpcoesLeitura& opcoes,
              FResultado resultado) {
    const TPacote pacote(caminho);
    TOrcamento orcamento(opcoes.MaximoMemoria);

    // The workbook part: named by the package's relationships, usually xl/workbook.xml.
    std::string partePasta = "xl/workbook.xml";
    if (pacote.Existe("_rels/.rels")) {
        const TManipuladorRelacoes raiz = LerRelacoes(pacote, "", orcamento);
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
    const TManipuladorRelacoes relacoes = LerRelacoes(pacote, partePasta, orcamento);

    // The first worksheet by position: the order of <sheet> in the workbook,
    // not the part names. Chart sheets are no worksheets.
    const TFolha* folha = nullptr;
    std::string parteFolha;
    for (const auto& f : pasta.Folhas) {
        const auto it = relacoes.Relacoes.find(f.IdRelacao);
        if (it == relacoes.Relacoes.end()) {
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
    auto manipulador =
        std::make_unique<TManipuladorFolha>(textos->Textos, classes, pasta.Data1904, fs, maximoColunas, orcamento);
    if (!pacote.ParsearSimples(parteFolha, *manipulador)) {
        manipulador.reset();
        orcamento.Restaurar(antesDaFolha);
        manipulador =
            std::make_unique<TManipuladorFolha>(textos->Textos, classes, pasta.Data1904, fs, maximoColunas, orcamento);
        pacote.Parsear(parteFolha, *manipulador);
    }
    // The cells hold copies of the shared strings: their memory goes before
    // the result is built.
    std::vector<std::string>().swap(textos->Textos);
    orcamento.Restaurar(orcamento.Usado() - gastoTextos);
    try {
        return resultado(*manipulador, folha->Nome);
    } catch (const TParteCorrompida& e) {
        LancarCorrompida(parteFolha, e.what());
    }
}

}  // namespace

TPlanilhaTexto LerPrimeiraPlanilha(const std::string& caminho, const TFormatSettings& fs,
                                   const TOpcoesLeitura& opcoes) {
    return LerFolha(caminho, fs, opcoes, [&opcoes](TManipuladorFolha& m, const std::string& nome) {
        return m.Resultado(nome, opcoes.ExigirIntervalo);
    });
}

TPlanilhaLinhas LerPrimeiraPlanilhaEmLinhas(const std::string& caminho, const TFormatSettings& fs,
                                            const TOpcoesLeitura& opcoes) {
    return LerFolha(caminho, fs, opcoes, [&opcoes](TManipuladorFolha& m, const std::string& nome) {
        return m.ResultadoEmLinhas(nome, opcoes.ExigirIntervalo);
    });
}

}  // namespace varelo::xlsx
