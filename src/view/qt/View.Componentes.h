#pragma once
// Small builders for the look of the windows: coloured panels, labels and
// flat buttons, as the ERP's other windows draw them.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <string>

namespace varelo {

inline const QColor CorNavy(0, 0, 128);
inline const QColor CorSombraBotao(160, 160, 160);  // the system's button-shadow colour
inline const QColor CorCinzaEscuro(56, 56, 56);
inline const QColor CorSilver(192, 192, 192);

QFont Fonte(const QString& familia, int pixels, bool negrito = false);
QFrame* NovoPainel(QWidget* pai, const char* nome, const QColor& cor);
QLabel* NovoRotulo(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte, const QColor& cor);
// Flat, never takes the focus, hand cursor.
QPushButton* NovoBotaoPlano(QWidget* pai, const char* nome, const QString& texto, const QFont& fonte,
                            const QColor& corTexto);
void DefinirCorFundo(QWidget* w, const QColor& cor);
// The wait cursor over the whole program, on or off (nested calls pair up).
void DefinirCursorDeEspera(bool espera);

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// A presenter's text into a label, an edit or a button (a label shows each
// CR, or CR LF, as a line break), and back.
void DefinirTextoDoControle(QWidget* controle, const std::string& texto);
std::string TextoDoControle(const QWidget* controle);

}  // namespace varelo
