/*
 * Opens a workbook's zip through libzip and streams a named part into a TManipulador, either
 * through expat or through the simple parser, and reads a part's relationships. TPacote::TZip
 * finds parts without regard to case and opens them, refusing any compression method other than
 * store and deflate. Parsear inflates blocks straight into expat's buffer. For the length of the
 * call, TUsandoMemoriaXml points a thread-local counter at that parse, which caps expat's own
 * allocations. A handler's exception is caught by TPonteExpat, which stops the parser, and it is
 * raised again once XML_ParseBuffer returns. TParteCorrompida, whether from a handler or from the
 * budget, is raised again as an Exception that names the part. LerRelacoes derives the .rels path
 * from the part, parses it when it exists and resolves each target to a part name.
 */
#include "platform/xlsx/XlsxPacote.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/xlsx/XlsxXml.h"

#include <expat.h>
#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>

namespace varelo::xlsx {

namespace {

// Expat's own memory for one part: its buffer, the names it has seen, the open
// elements. A real part needs well under 1 MB; a token or a nesting that needs
// more is hostile. Kept small also because expat scans an unfinished token
// again with every block that arrives: time grows with its square.
constexpr size_t kMemoriaXml = 16 << 20;
// Bytes asked of expat's buffer and read from the zip in each round of Parsear, for parts at least
// this large.
constexpr int kBloco = 256 * 1024;

// Deleters let unique_ptr release libzip and expat objects on every way out, throws included.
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
    // Bytes expat holds at this moment for the part, not counting block headers. Recusou records
    // that a request was refused for passing kMemoriaXml, so that a later failure can be told
    // apart from the system running out of memory.
    size_t Usada = 0;
    bool Recusou = false;
};
// While this is null, no parse is being counted and CabeNaMemoriaXml lets every request through.
thread_local TMemoriaXml* tMemoriaXml = nullptr;

// Sits just before each block handed to expat. alignas(max_align_t) keeps c + 1 as aligned as
// malloc's own result. Dona keeps track of the counter that paid for the block, so realloc and
// free adjust that counter even if tMemoriaXml has changed since.
struct alignas(std::max_align_t) TCabecalhoBloco {
    size_t Tamanho;
    TMemoriaXml* Dona;
};

// Example: Usada is 15 MB and a 1 MB block grows to 3 MB, so 15 - 1 + 3 = 17 MB, which is over 16
// MB and refused. liberados is always the size of a block already counted in Usada, so the
// subtraction cannot wrap.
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
    // Checking n against the cap before malloc also keeps sizeof(TCabecalhoBloco) + n from
    // overflowing.
    if (n > kMemoriaXml || !CabeNaMemoriaXml(m, 0, n)) return nullptr;
    auto* c = static_cast<TCabecalhoBloco*>(std::malloc(sizeof(TCabecalhoBloco) + n));
    if (c == nullptr) return nullptr;
    c->Tamanho = n;
    c->Dona = m;
    if (m != nullptr) m->Usada += n;
    return c + 1;
}

void* RealocarXml(void* p, size_t n) {
    // A null p acts as malloc, as the realloc contract requires.
    if (p == nullptr) return AlocarXml(n);
    auto* c = static_cast<TCabecalhoBloco*>(p) - 1;
    TMemoriaXml* m = c->Dona;
    // On refusal or failure the old block stays valid and still counted, as realloc callers
    // expect.
    if (n > kMemoriaXml || !CabeNaMemoriaXml(m, c->Tamanho, n)) return nullptr;
    auto* novo = static_cast<TCabecalhoBloco*>(std::realloc(c, sizeof(TCabecalhoBloco) + n));
    if (novo == nullptr) return nullptr;
    // realloc carried the header along with the data, so novo->Tamanho still holds the old size
    // here.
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

// Passed to XML_ParserCreate_MM, so every allocation of that parser, its own struct included, goes
// through these three functions.
const XML_Memory_Handling_Suite kSuiteMemoriaXml{&AlocarXml, &RealocarXml, &LiberarXml};

// The counter of a parse in progress on this thread.
class TUsandoMemoriaXml {
public:
    // Restores the previous pointer on destruction, exceptions included, so nested uses give the
    // outer counter back.
    explicit TUsandoMemoriaXml(TMemoriaXml& m) : FAnterior(tMemoriaXml) { tMemoriaXml = &m; }
    ~TUsandoMemoriaXml() { tMemoriaXml = FAnterior; }
    TUsandoMemoriaXml(const TUsandoMemoriaXml&) = delete;
    TUsandoMemoriaXml& operator=(const TUsandoMemoriaXml&) = delete;

private:
    TMemoriaXml* FAnterior;
};

std::unique_ptr<zip_t, FecharZip> AbrirZip(const std::string& caminho) {
    std::error_code ec;
    // libzip reads the name as UTF-8 on Windows too; the C++ library needs telling.
    const auto estado = std::filesystem::status(CaminhoDeUtf8(caminho), ec);
    // An empty path is reported as a missing file.
    if (caminho.empty() || !std::filesystem::exists(estado)) {
        throw Exception(fmt::format("O arquivo \"{}\" não foi encontrado", caminho));
    }
    if (std::filesystem::is_directory(estado)) {
        throw Exception(fmt::format("\"{}\" é uma pasta, não um arquivo", caminho));
    }
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (z == nullptr) {
        // These two libzip codes mean the bytes are not a sound zip, so the message calls the file
        // an invalid workbook; other codes carry libzip's own text.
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
// Handlers never let an exception cross expat: it is kept, the parser
// stopped, and the parse loop raises it again.
struct TPonteExpat {
    TManipulador& M;
    XML_Parser Parser;
    std::exception_ptr Erro;

    // Keeps only the first exception. It is called only inside a catch, so current_exception is
    // the one just caught. Stopping with XML_FALSE cannot be resumed, and XML_ParseBuffer then
    // returns an error, which Parsear checks against Erro first.
    void Parar() {
        if (!Erro) Erro = std::current_exception();
        XML_StopParser(Parser, XML_FALSE);
    }
    static void XMLCALL EmInicio(void* dados, const XML_Char* nome, const XML_Char** atts) {
        auto* p = static_cast<TPonteExpat*>(dados);
        try {
            // Handlers see only the local name, with any prefix removed.
            p->M.Inicio(NomeLocal(nome), atts);
        } catch (...) {
            p->Parar();
        }
    }
    static void XMLCALL EmFim(void* dados, const XML_Char* nome) {
        auto* p = static_cast<TPonteExpat*>(dados);
        try {
            p->M.Fim(NomeLocal(nome));
        } catch (...) {
            p->Parar();
        }
    }
    static void XMLCALL EmTexto(void* dados, const XML_Char* s, int n) {
        auto* p = static_cast<TPonteExpat*>(dados);
        try {
            p->M.Texto(s, n);
        } catch (...) {
            p->Parar();
        }
    }
};

// The simple parser's events reach the handler as expat's would.
class TPonteSimples final : public TEventosXml {
public:
    explicit TPonteSimples(TManipulador& m) : FM(m) {}
    // The qualified name is dropped; handlers work on local names only.
    void Inicio(const char*, const char* local, const char** atts) override { FM.Inicio(local, atts); }
    void Fim(const char*, const char* local) override { FM.Fim(local); }
    void Texto(const char* s, int n) override { FM.Texto(s, n); }

private:
    TManipulador& FM;
};

}  // namespace

[[noreturn]] void LancarCorrompida(const std::string& parte, const std::string& motivo) {
    throw Exception(fmt::format("A parte \"{}\" da pasta de trabalho está corrompida: {}", parte, motivo));
}

void TOrcamento::Estourou() const {
    // The limit is rounded up to whole MB: 1 MB plus one byte reads as 2 MB.
    throw TParteCorrompida(fmt::format("o conteúdo lido passa de {} MB na memória", (FLimite + (1u << 20) - 1) >> 20));
}

// ------------------------------------------------------------------ zip

class TPacote::TZip {
public:
    explicit TZip(const std::string& caminho) : FZip(AbrirZip(caminho)) {}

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
        // If stat fails, nothing counts as valid: the method check is skipped and the size reads
        // as 0.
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

private:
    std::unique_ptr<zip_t, FecharZip> FZip;
};

TPacote::TPacote(const std::string& caminho) : FZip(std::make_unique<TZip>(caminho)) {}

TPacote::~TPacote() = default;

bool TPacote::Existe(const std::string& parte) const { return FZip->Localizar(parte) >= 0; }

void TPacote::Parsear(const std::string& parte, TManipulador& m) const {
    zip_uint64_t tamanho = 0;
    // The declared size picks the buffer: 1000 bytes gives max(4096, 1001) = 4096, 100000 gives
    // 100001, and anything from kBloco up gives kBloco.
    const auto arquivo = FZip->Abrir(parte, &tamanho);
    // A small part (relationships, workbook, styles) gets a buffer of its
    // size, not a whole block; a size that lies only costs more reads.
    const int bloco =
        tamanho < static_cast<zip_uint64_t>(kBloco) ? std::max(4096, static_cast<int>(tamanho) + 1) : kBloco;
    // Declared before the parser so it is destroyed after it: LiberarXml still reaches memoria
    // through each block's Dona. The counter is installed before creation, so the parser's own
    // allocation is counted too.
    TMemoriaXml memoria;
    const TUsandoMemoriaXml usando(memoria);
    TParser parser(XML_ParserCreate_MM(nullptr, &kSuiteMemoriaXml, nullptr));
    // A null parser is reported as bad_alloc.
    if (!parser) throw std::bad_alloc();
    TPonteExpat ponte{m, parser.get(), nullptr};
    XML_SetUserData(parser.get(), &ponte);
    XML_SetElementHandler(parser.get(), &TPonteExpat::EmInicio, &TPonteExpat::EmFim);
    XML_SetCharacterDataHandler(parser.get(), &TPonteExpat::EmTexto);
    // Raises Exception directly, not TParteCorrompida, so the catch below does not wrap it a
    // second time.
    const auto semMemoria = [&] {
        LancarCorrompida(parte, fmt::format("o XML pede mais de {} MB de memória para ser lido (uma marcação longa "
                                            "ou aninhada demais)",
                                            kMemoriaXml >> 20));
    };
    try {
        for (;;) {
            void* buffer = XML_GetBuffer(parser.get(), bloco);
            // A null buffer is the cap when Recusou is set and real memory exhaustion otherwise.
            if (buffer == nullptr) {
                if (memoria.Recusou) semMemoria();
                throw std::bad_alloc();
            }
            const zip_int64_t lidos = zip_fread(arquivo.get(), buffer, static_cast<zip_uint64_t>(bloco));
            if (lidos < 0) {
                throw Exception(fmt::format("Falha ao descompactar a parte \"{}\" da pasta de trabalho: {}", parte,
                                            zip_file_strerror(arquivo.get())));
            }
            // The read that returns 0 makes the final call, so expat checks that the document is
            // complete. The order of checks matters: a stopped parser also reports an error, so a
            // kept handler exception goes first, then the cap, and only then a syntax error with
            // its position.
            if (XML_ParseBuffer(parser.get(), static_cast<int>(lidos), lidos == 0) == XML_STATUS_ERROR) {
                if (ponte.Erro) std::rethrow_exception(ponte.Erro);
                if (memoria.Recusou) semMemoria();
                LancarCorrompida(
                    parte,
                    fmt::format("{} (linha {}, coluna {})", XML_ErrorString(XML_GetErrorCode(parser.get())),
                                XML_GetCurrentLineNumber(parser.get()), XML_GetCurrentColumnNumber(parser.get())));
            }
            if (lidos == 0) break;
        }
        // A handler exception that is still pending after the last block is raised here.
        if (ponte.Erro) std::rethrow_exception(ponte.Erro);
    } catch (const TParteCorrompida& e) {
        // Corruption found by handlers or by the budget comes out as an Exception that names the
        // part.
        LancarCorrompida(parte, e.what());
    }
}

bool TPacote::ParsearSimples(const std::string& parte, TManipulador& m) const {
    // No expat, so no memory counter applies here. The reader callback hands ParsearXmlSimples
    // whatever zip_fread returns.
    const auto arquivo = FZip->Abrir(parte);
    TPonteSimples ponte(m);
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

// ------------------------------------------------------------------ relationships

namespace {

// Decodes "%" followed by two hex digits: "a%20b" becomes "a b", while "%zz" or a "%4" at the end
// is copied as it is. The i + 2 < size test lets "%41" at the very end, with size 3, decode to
// "A".
std::string DecodificarPercentual(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            r += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Acts only on Relationship elements and charges the budget before storing. With a duplicate Id,
// emplace keeps the first in PorId, while EmOrdem still receives both.
struct TManipuladorRelacoes : TManipulador {
    TManipuladorRelacoes(TOrcamento& orcamento, std::string pasta, TRelacoes& relacoes)
        : Orcamento(orcamento), Pasta(std::move(pasta)), Relacoes(relacoes) {}
    TOrcamento& Orcamento;
    const std::string Pasta;
    TRelacoes& Relacoes;
    void Inicio(const char* local, const char** atts) override {
        if (!Igual(local, "Relationship")) return;
        const char* id = Atributo(atts, "Id");
        const char* tipo = Atributo(atts, "Type");
        const char* alvo = Atributo(atts, "Target");
        const char* modo = Atributo(atts, "TargetMode");
        // External targets are skipped and a missing Type becomes "".
        if (id == nullptr || alvo == nullptr || (modo != nullptr && Igual(modo, "External"))) return;
        TRelacao r{tipo != nullptr ? tipo : "", ResolverAlvo(Pasta, alvo)};
        // Kept twice (by id and in order), with the map's and vector's own share.
        Orcamento.Gastar(2 * (sizeof(TRelacao) + r.Tipo.size() + r.Alvo.size()) + std::strlen(id) + 64);
        Relacoes.PorId.emplace(id, r);
        Relacoes.EmOrdem.push_back(r);
    }
    void Fim(const char*) override {}
};

}  // namespace

// Examples: from "xl/", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". From
// "xl/drawings/", "../media/a.png" becomes "xl/media/a.png". "/xl/x.xml" becomes "xl/x.xml". The
// loop runs while inicio <= size, so the last segment after the final "/" is always examined.
std::string ResolverAlvo(const std::string& pastaOrigem, const std::string& alvo) {
    std::string caminho = DecodificarPercentual(alvo);
    caminho = caminho.size() > 0 && caminho[0] == '/' ? caminho.substr(1) : pastaOrigem + caminho;
    std::vector<std::string> partes;
    size_t inicio = 0;
    while (inicio <= caminho.size()) {
        size_t fim = caminho.find('/', inicio);
        if (fim == std::string::npos) fim = caminho.size();
        const std::string parte = caminho.substr(inicio, fim - inicio);
        // A ".." at the root is dropped, so the result never climbs above the package.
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

// Empty when the relationships part does not exist; Parsear raises an error if that part is
// corrupt or too large.
TRelacoes LerRelacoes(const TPacote& pacote, const std::string& parte, TOrcamento& orcamento) {
    TRelacoes r;
    TManipuladorRelacoes m(orcamento, PastaDe(parte), r);
    const std::string arquivo = ArquivoRelacoesDe(parte);
    if (pacote.Existe(arquivo)) pacote.Parsear(arquivo, m);
    return r;
}

}  // namespace varelo::xlsx
