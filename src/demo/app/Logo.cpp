/*
 * Draws two images with Qt's QPainter on a QImage: a rounded-square icon saved as PNG and a store
 * logo saved as JPEG. Each function first ensures a QGuiApplication exists, because drawing text
 * needs one. Each returns false when saving fails.
 */
#include "demo/app/Logo.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>
#include <memory>

namespace varelo::demo {

namespace {
// Drawing text needs the GUI application, which needs no screen offscreen.
std::unique_ptr<QGuiApplication> Aplicacao() {
    // When an application already exists, nothing is created, so the caller's unique_ptr destroys
    // only an application made here.
    if (QGuiApplication::instance()) return nullptr;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QGuiApplication requires argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char nome[] = "varelo-demo";
    static char* argv[] = {nome, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}
}  // namespace

bool GravarIcone(const std::filesystem::path& arquivo) {
    const auto app = Aplicacao();
    QImage imagem(256, 256, QImage::Format_ARGB32);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(9, 21, 113));
    p.drawRoundedRect(QRect(8, 8, 240, 240), 40, 40);
    p.setPen(QColor(255, 255, 255));
    p.setFont(QFont("Roboto", 120, QFont::Bold));
    p.drawText(QRect(8, 8, 240, 240), Qt::AlignCenter, "V");
    // Painting must end before the image is saved.
    p.end();
    return imagem.save(QString::fromStdString(arquivo.string()), "PNG");
}

bool GravarLogo(const std::filesystem::path& arquivo, const std::string& texto) {
    const auto app = Aplicacao();
    QImage imagem(240, 240, QImage::Format_RGB32);
    imagem.fill(QColor(0, 102, 255));
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 95), 60, 60);
    p.setBrush(QColor(56, 176, 0));
    p.drawEllipse(QPoint(120, 95), 38, 38);
    p.setPen(QColor(255, 255, 255));
    QFont fonte("Roboto", 20, QFont::Bold);
    p.setFont(fonte);
    // The store name wraps within the bottom band, 165 to 225.
    p.drawText(QRect(0, 165, 240, 60), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(texto));
    p.end();
    // JPEG at quality 90.
    return imagem.save(QString::fromStdString(arquivo.string()), "JPG", 90);
}

}  // namespace varelo::demo
