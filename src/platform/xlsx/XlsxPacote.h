#pragma once
// The package under a workbook: the zip, its parts read as XML (by the simple
// parser or by expat, each part within a memory bound), and the relationships
// that name one part from another. What the parts mean is the sheet reader's
// business (XlsxLeitor); here a part is only a name and a stream of elements.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varelo::xlsx {

// What makes a part corrupt, as handlers and checks find it; the package
// names the part when it reports it.
struct TParteCorrompida : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Raises Exception: "A parte "<parte>" da pasta de trabalho está corrompida: <motivo>".
[[noreturn]] void LancarCorrompida(const std::string& parte, const std::string& motivo);

// What the reader keeps of a workbook, in bytes, against TOpcoesLeitura's
// MaximoMemoria. Work that grows with what is kept (moving a row's texts when
// a cell is written twice) counts as well, so that neither memory nor time can
// be inflated past it. Past the limit it raises TParteCorrompida.
class TOrcamento {
public:
    explicit TOrcamento(uint64_t limite) : FLimite(limite) {}
    void Gastar(uint64_t bytes) {
        FUsado += bytes;
        if (FUsado > FLimite) Estourou();
    }
    uint64_t Usado() const { return FUsado; }
    void Restaurar(uint64_t usado) { FUsado = usado; }

private:
    [[noreturn]] void Estourou() const;

    const uint64_t FLimite;
    uint64_t FUsado = 0;
};

// ------------------------------------------------------------------ XML

// The part of an element's or attribute's name after its prefix.
inline const char* NomeLocal(const char* nome) {
    const char* dois = std::strchr(nome, ':');
    return dois != nullptr ? dois + 1 : nome;
}

inline bool Igual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The value of the attribute of that local name, whatever its prefix; nullptr
// when absent. atts: name, value, ..., nullptr.
inline const char* Atributo(const char** atts, const char* local) {
    for (; *atts != nullptr; atts += 2) {
        if (Igual(NomeLocal(atts[0]), local)) return atts[1];
    }
    return nullptr;
}

// A relationship id is the "id" attribute in the relationships namespace,
// whatever its prefix ("r:id"); an unprefixed "id" is something else.
inline const char* AtributoRelacao(const char** atts) {
    for (; *atts != nullptr; atts += 2) {
        const char* local = NomeLocal(atts[0]);
        if (local != atts[0] && Igual(local, "id")) return atts[1];
    }
    return nullptr;
}

// What a part's elements are handed to, by local name. A handler may throw:
// the parse stops and the package raises it again (TParteCorrompida as the
// part's corruption, anything else as it is).
class TManipulador {
public:
    virtual ~TManipulador() = default;
    virtual void Inicio(const char* local, const char** atts) = 0;
    virtual void Fim(const char* local) = 0;
    virtual void Texto(const char*, int) {}
};

// ------------------------------------------------------------------ zip

class TPacote {
public:
    // Raises Exception when the file is missing, a folder, not a zip or unreadable.
    explicit TPacote(const std::string& caminho);
    ~TPacote();
    TPacote(const TPacote&) = delete;
    TPacote& operator=(const TPacote&) = delete;

    // Part names compare without regard to case.
    bool Existe(const std::string& parte) const;

    // The part through expat, inflated block by block straight into its
    // buffer: the exact result, or the exact message of what is wrong.
    void Parsear(const std::string& parte, TManipulador& m) const;

    // The part read by the simple parser, which does most parts in a fraction
    // of expat's time. False when it declined: whatever the handler built is
    // then to be thrown away and the part read again with Parsear.
    bool ParsearSimples(const std::string& parte, TManipulador& m) const;

private:
    class TZip;
    std::unique_ptr<TZip> FZip;
};

// ------------------------------------------------------------------ relationships

struct TRelacao {
    std::string Tipo;
    std::string Alvo;  // resolved part name
};

inline bool TipoTermina(const std::string& tipo, std::string_view fim) {
    return tipo.size() >= fim.size() && tipo.compare(tipo.size() - fim.size(), fim.size(), fim) == 0;
}

// A target relative to the source part's folder (`pastaOrigem`, "" or ending
// in "/"), or absolute from the package root ("/xl/worksheets/sheet1.xml");
// %-escapes decoded, "." and ".." resolved (never above the root), empty
// segments dropped.
std::string ResolverAlvo(const std::string& pastaOrigem, const std::string& alvo);

// The folder of a part, with its final "/" ("" at the root).
std::string PastaDe(const std::string& parte);

// Where a part's relationships live: "xl/workbook.xml" → "xl/_rels/workbook.xml.rels";
// the package's own ("" as the part) in "_rels/.rels".
std::string ArquivoRelacoesDe(const std::string& parte);

struct TRelacoes {
    std::map<std::string, TRelacao> PorId;
    std::vector<TRelacao> EmOrdem;  // as the part lists them
};

// The internal relationships of a part ("" for the package's own); none when
// it has no relationships part. A relationship without an id or a target, or
// to an external target, is left out.
TRelacoes LerRelacoes(const TPacote& pacote, const std::string& parte, TOrcamento& orcamento);

}  // namespace varelo::xlsx
