#pragma once
// Text helpers. Inside the program text is UTF-8 in std::string; the few
// places that work on characters (the cipher) go through code points.
#include <string>
#include <string_view>

namespace varelo {

// UTF-8 to code points. A byte that does not start a valid sequence is taken
// as the character of the same code (Latin-1), so nothing is lost.
std::u32string Utf8ParaCodepoints(std::string_view texto);
std::string CodepointsParaUtf8(std::u32string_view texto);
void AcrescentarUtf8(std::string& destino, char32_t codepoint);

// Removes leading and trailing characters of code 32 or lower (not Unicode
// white space). UTF-8 continuation bytes are never <= 32, so bytes suffice.
std::string Trim(std::string_view texto);
inline bool EhBrancoOuControle(char c) { return static_cast<unsigned char>(c) <= 32; }

// Case changes of the ASCII letters A-Z / a-z only, as the standard run-time
// UpperCase/LowerCase do; other characters are left alone.
std::string MaiusculasAscii(std::string_view texto);
std::string MinusculasAscii(std::string_view texto);
bool IguaisSemCaixaAscii(std::string_view a, std::string_view b);

bool ComecaCom(std::string_view texto, std::string_view prefixo);

// Text as it may go to a terminal: a line break (CR LF, or a lone CR, which
// would make the next text print over the line before) becomes LF, and every
// other control character (C0 but tab, DEL, C1, a byte that is not UTF-8)
// becomes "?", so that bytes from a file or a server never drive the terminal.
std::string TextoParaTerminal(std::string_view texto);

}  // namespace varelo
