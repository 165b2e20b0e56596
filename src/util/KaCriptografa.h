#pragma once
// The ERP's reversible text cipher: the text reversed, every character's low
// 8 bits combined by exclusive or with a byte of the key stream, written as
// upper-case hexadecimal digits. It must read what the ERP wrote.
//
// The component works on characters (code points): its texts are UTF-8 at
// the interface and code points inside.
#include <string>

namespace varelo {

class TKaCriptografa {
public:
    TKaCriptografa();
    virtual ~TKaCriptografa() = default;

    const std::string& Key() const { return FKey; }
    const std::string& Text() const { return FText; }
    const std::string& CriptoBin() const { return FCriptoBin; }
    const std::string& CriptoHex() const { return FCriptoHex; }
    // Each setter keeps the other texts consistent under the key; writing the
    // value already held does nothing.
    void SetKey(const std::string& valor);
    void SetText(const std::string& valor);
    void SetCriptoBin(const std::string& valor);
    void SetCriptoHex(const std::string& valor);

    // Raise Exception when the key is empty and the text is not.
    std::string TextToCriptoBin(const std::string& texto) const;
    std::string CriptoBinToText(const std::string& texto) const;
    std::string TextToCriptoHex(const std::string& texto) const;
    std::string CriptoHexToText(const std::string& texto) const;

    static constexpr const char* ChavePadrao = "KaCr";

private:
    std::u32string Combinar(std::u32string texto) const;
    static std::u32string InverterTexto(std::u32string texto);
    static std::string ByteParaHex(unsigned byte);
    static unsigned HexParaByte(char32_t c1, char32_t c2);

    std::string FKey;
    std::string FText;
    std::string FCriptoBin;
    std::string FCriptoHex;
};

}  // namespace varelo
