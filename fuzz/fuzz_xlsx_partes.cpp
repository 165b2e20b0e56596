// The workbook reader on its XML: the input is the worksheet, the shared
// strings and the styles, split at zero bytes, after one byte of options; they
// are stored, uncompressed, in a package whose other parts are fixed, so that
// every mutation reaches the XML rather than a deflate stream. Both forms of
// the result (a table, rows in one piece, and rows streamed one by one) must
// agree, and all must keep to Excel's limits and to the memory limit.
#include "ApoioFuzz.h"
#include "platform/Exceptions.h"
#include "platform/RegionalSettings.h"
#include "platform/xlsx/XlsxLeitor.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace varelo;

namespace {

// The streamed rows as the import's receiver keeps them.
struct TColetor : xlsx::TReceptorLinhas {
    // Rows arrive through Linha, and each index must equal the count so far, so a gap, a repeat or
    // a reordering in the streamed rows fails the run.
    std::vector<xlsx::TLinhaTextos> Linhas;
    void Linha(size_t indice, const xlsx::TLinhaTextos& celulas) override {
        fuzz::Exigir(indice == Linhas.size(), "as linhas em sequência chegam em ordem");
        Linhas.push_back(celulas);
    }
    // After Recomecar the rows are gathered again from index 0, so only the last pass is compared
    // with the other forms.
    void Recomecar() override { Linhas.clear(); }
};

const char* kTipos =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/></Types>";
const char* kRelacoes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char* kPasta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Plan1\" "
    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* kRelacoesPasta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";

// Excel's count of a text's characters: UTF-16 units.
size_t CaracteresExcel(std::string_view texto) {
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character and counts
    // one. A lead byte of 0xF0 or more starts a four-byte sequence, which takes a surrogate pair
    // in UTF-16 and so counts one more. Example: a two-byte letter counts 1 and a four-byte
    // character counts 2.
    size_t n = 0;
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        n += static_cast<size_t>((b & 0xC0) != 0x80) + static_cast<size_t>(b >= 0xF0);
    }
    return n;
}

// libzip does not free these buffers and reads them only when the archive is closed. Every view in
// partes must therefore stay valid until zip_close returns, which holds because the close happens
// inside this function.
void Gravar(const std::string& caminho, const std::vector<std::pair<const char*, std::string_view>>& partes) {
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (z == nullptr) fuzz::Falhar("zip_open");
    for (const auto& [nome, conteudo] : partes) {
        zip_source_t* fonte = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        const zip_int64_t indice = fonte != nullptr ? zip_file_add(z, nome, fonte, ZIP_FL_ENC_UTF_8) : -1;
        // Each part is stored uncompressed. A part that cannot be added or set to store ends the
        // run through Falhar.
        if (indice < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(indice), ZIP_CM_STORE, 0) != 0) {
            fuzz::Falhar(std::string("zip_file_add ") + nome);
        }
    }
    if (zip_close(z) != 0) fuzz::Falhar(std::string("zip_close: ") + zip_strerror(z));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    // An empty input has no options byte.
    if (tamanho == 0) return 0;
    // The options byte: the column limit, and whether an empty or one-cell sheet fails.
    xlsx::TOpcoesLeitura opcoes;
    // dados[0] % 80 uses the high bit too, so the two options are not independent. Example: 0x02
    // gives 3 columns with the range required, and 0x80 gives 49 columns without it.
    opcoes.MaximoColunas = 1 + dados[0] % 80;
    opcoes.ExigirIntervalo = (dados[0] & 0x80) == 0;
    // 64 MiB. A failure caused by this limit is recognised below by " na memória" in its message.
    opcoes.MaximoMemoria = uint64_t{64} << 20;
    const std::string_view entrada(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    std::string_view pedacos[3];
    size_t inicio = 0;
    // The first two pieces end at the next zero byte and the third takes the rest, zeros included.
    // Example: "A\0B" gives "A", "B" and "", and "A\0\0C" gives "A", "" and "C". When no zero is
    // left, inicio passes the end and the remaining pieces stay empty.
    for (int i = 0; i < 3 && inicio <= entrada.size(); ++i) {
        const size_t fim = i < 2 ? std::min(entrada.find('\0', inicio), entrada.size()) : entrada.size();
        pedacos[i] = entrada.substr(inicio, fim - inicio);
        inicio = fim + 1;
    }
    std::vector<std::pair<const char*, std::string_view>> partes = {
        {"[Content_Types].xml", kTipos},
        {"_rels/.rels", kRelacoes},
        {"xl/workbook.xml", kPasta},
        {"xl/_rels/workbook.xml.rels", kRelacoesPasta},
        {"xl/worksheets/sheet1.xml", pedacos[0]},
    };
    // An empty piece is left out of the package, although the workbook relationships still name
    // it. The worksheet is always added, even when empty.
    if (!pedacos[1].empty()) partes.emplace_back("xl/sharedStrings.xml", pedacos[1]);
    if (!pedacos[2].empty()) partes.emplace_back("xl/styles.xml", pedacos[2]);
    const std::string caminho = (fuzz::PastaDoProcesso() / "partes.xlsx").string();
    Gravar(caminho, partes);

    xlsx::TPlanilhaTexto tabela;
    xlsx::TPlanilhaLinhas linhas;
    std::string falhaTabela, falhaLinhas;
    // The three reads use the same file and the same options. Each failure is kept as its message,
    // so the forms are compared by what they report.
    try {
        tabela = xlsx::LerPrimeiraPlanilha(caminho, TFormatSettings::Brasileiro(), opcoes);
    } catch (const Exception& e) {
        falhaTabela = e.what();
    }
    try {
        linhas = xlsx::LerPrimeiraPlanilhaEmLinhas(caminho, TFormatSettings::Brasileiro(), opcoes);
    } catch (const Exception& e) {
        falhaLinhas = e.what();
    }
    TColetor coletor;
    xlsx::TFormaPlanilha forma;
    std::string falhaSequencia;
    try {
        forma = xlsx::LerPrimeiraPlanilhaEmSequencia(caminho, TFormatSettings::Brasileiro(), coletor, opcoes);
    } catch (const Exception& e) {
        falhaSequencia = e.what();
    }
    // The streamed rows must fail with exactly the message of the rows in one piece, except that
    // only the rows in one piece may run out of memory.
    if (falhaSequencia != falhaLinhas) {
        // Streamed rows are not kept, so only they may fit the memory limit.
        if (falhaSequencia.empty() && falhaLinhas.find(" na memória") != std::string::npos) return 0;
        fuzz::Falhar("as linhas em sequência falham de outro modo: " + falhaLinhas + " | " + falhaSequencia);
    }
    if (falhaSequencia.empty()) {
        // The shape reported by the stream must match the rows in one piece, and the receiver must
        // have been called once per row.
        fuzz::Exigir(forma.Nome == linhas.Nome && forma.PrimeiraLinha == linhas.PrimeiraLinha &&
                         forma.PrimeiraColuna == linhas.PrimeiraColuna && forma.TotalColunas == linhas.TotalColunas &&
                         forma.TotalLinhas == linhas.Linhas.size() && coletor.Linhas.size() == linhas.Linhas.size(),
                     "as linhas em sequência dão o mesmo intervalo");
        for (size_t r = 0; r < linhas.Linhas.size(); ++r)
            fuzz::Exigir(
                coletor.Linhas[r].Textos == linhas.Linhas[r].Textos && coletor.Linhas[r].Fins == linhas.Linhas[r].Fins,
                "as linhas em sequência são as mesmas");
    }
    // When the rows in one piece fail, the table must fail the same way.
    if (!falhaLinhas.empty()) {
        if (falhaTabela != falhaLinhas)
            fuzz::Falhar("as formas falham de outro modo: " + falhaTabela + " | " + falhaLinhas);
        return 0;
    }
    if (!falhaTabela.empty()) {
        // Only the table, as wide as the range in every row, may need more memory.
        if (falhaTabela.find(" na memória") == std::string::npos) fuzz::Falhar("só a tabela falha: " + falhaTabela);
        return 0;
    }

    fuzz::Exigir(linhas.Nome == tabela.Nome && linhas.PrimeiraLinha == tabela.PrimeiraLinha &&
                     linhas.PrimeiraColuna == tabela.PrimeiraColuna && linhas.TotalColunas == tabela.TotalColunas,
                 "as duas formas dão o mesmo intervalo");
    fuzz::Exigir(linhas.Linhas.size() == tabela.Celulas.size(), "as duas formas têm as mesmas linhas");
    // The width is taken from the first row, and every other row is checked against it below.
    const size_t largura = tabela.Celulas.empty() ? 0 : tabela.Celulas[0].size();
    fuzz::Exigir(largura <= opcoes.MaximoColunas, "no máximo o limite de colunas");
    // Example: a range of 100 columns with MaximoColunas 78 must give rows of 78 cells.
    fuzz::Exigir(tabela.Celulas.empty() || largura == std::min<size_t>(tabela.TotalColunas, opcoes.MaximoColunas),
                 "a largura é a do intervalo, até o limite");
    for (size_t r = 0; r < tabela.Celulas.size(); ++r) {
        const auto& esperada = tabela.Celulas[r];
        fuzz::Exigir(esperada.size() == largura, "a tabela é retangular");
        // A row in one piece may be shorter than the table. Its cells are still read through
        // Celula for every column up to the width, and each must equal the table's cell.
        fuzz::Exigir(linhas.Linhas[r].Total() <= largura, "uma linha inteira não passa da largura");
        for (size_t c = 0; c < largura; ++c) {
            // The count is in UTF-16 units, as CaracteresExcel counts them.
            fuzz::Exigir(CaracteresExcel(esperada[c]) <= 32767, "um texto de célula tem até 32.767 caracteres");
            if (linhas.Linhas[r].Celula(c) != esperada[c]) {
                fuzz::Falhar("linha " + std::to_string(r) + ", coluna " + std::to_string(c) + ": \"" +
                             std::string(linhas.Linhas[r].Celula(c)) + "\" e na tabela \"" + esperada[c] + "\"");
            }
        }
    }
    return 0;
}
